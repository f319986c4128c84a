#include "settlement/umrechnungs_angaben.h"

#include "kurse/kurse.h"
#include "sales/sale_numbering.h"
#include "settlement/abrechnung.h"
#include "settlement/abrechnungs_uebernahme.h"
#include "settlement/abrechnungs_umrechnung.h"

#include <QStringList>

namespace {

// The amounts of a sale, which the conversion changed; everything else of
// it the user may change without touching what it books in the currency.
bool GleicheBetraege(const CVerkaufData& a, const CVerkaufData& b) {
    return a.m_strVerkaufspreis == b.m_strVerkaufspreis &&
           a.m_strVersandkosten == b.m_strVersandkosten &&
           a.m_strGebuehrenAbrechnung == b.m_strGebuehrenAbrechnung &&
           a.m_bGebuehrenAusAbrechnung == b.m_bGebuehrenAusAbrechnung &&
           a.m_strAbschlussgebuehr == b.m_strAbschlussgebuehr &&
           a.m_strProvision == b.m_strProvision &&
           a.m_bOhneAbschlussgebuehr == b.m_bOhneAbschlussgebuehr && a.m_strMonat == b.m_strMonat;
}

void BetraegeUebernehmen(CVerkaufData& ziel, const CVerkaufData& quelle) {
    ziel.m_strVerkaufspreis = quelle.m_strVerkaufspreis;
    ziel.m_strVersandkosten = quelle.m_strVersandkosten;
    ziel.m_strGebuehrenAbrechnung = quelle.m_strGebuehrenAbrechnung;
}

} // namespace

CUmrechnungsAngaben CUmrechnungsAngaben::Aus(CAbrechnung& abrechnung, const CImportKonten& konten,
                                             const CUStBericht* ustBericht,
                                             const QList<CVerkaufData>& umgerechnet) {
    CUmrechnungsAngaben angaben;
    if (!abrechnung.IstUmgerechnet())
        return angaben;
    angaben.m_strWaehrung = abrechnung.m_strWaehrung;
    angaben.m_arrKurse = abrechnung.m_arrKurse;
    angaben.m_arrUmgerechnet = umgerechnet;
    CAbrechnungsUmrechnung::BetraegeTauschen(abrechnung);
    const CAbrechnungsUebernahme original =
        CAbrechnungsUebernahme::Aus(abrechnung, konten, ustBericht);
    CAbrechnungsUmrechnung::BetraegeTauschen(abrechnung);
    angaben.m_arrOriginal = original.m_arrVerkaeufe;
    angaben.m_nDifferenzOriginalCent = original.DifferenzCent();
    return angaben;
}

void CUmrechnungsAngaben::DifferenzAnhaengen(const CVerkaufData& euro,
                                             const CVerkaufData& original) {
    if (!IstFremdwaehrung())
        return;
    m_arrUmgerechnet.append(euro);
    m_arrOriginal.append(original);
}

std::optional<QList<CVerkaufData>>
CUmrechnungsAngaben::Originale(const QList<CVerkaufData>& liste) const {
    if (liste.size() != m_arrUmgerechnet.size() || m_arrOriginal.size() != m_arrUmgerechnet.size())
        return std::nullopt;
    QList<CVerkaufData> originale = liste;
    for (qsizetype i = 0; i < liste.size(); ++i) {
        if (!GleicheBetraege(liste[i], m_arrUmgerechnet[i]))
            return std::nullopt;
        BetraegeUebernehmen(originale[i], m_arrOriginal[i]);
    }
    return originale;
}

QString CUmrechnungsAngaben::KurseText() const {
    QStringList teile;
    for (const auto& [monat, kurs] : m_arrKurse)
        teile << CKurse::MonatsText(monat) + u'=' + kurs.Text();
    return teile.join(u';');
}

std::optional<std::vector<std::pair<int, CKurs>>>
CUmrechnungsAngaben::KurseAusText(const QString& text) {
    std::vector<std::pair<int, CKurs>> kurse;
    if (text.isEmpty())
        return kurse;
    for (const QString& teil : text.split(u';')) {
        const qsizetype gleich = teil.indexOf(u'=');
        if (gleich < 0)
            return std::nullopt;
        const int monat = CKurse::MonatAusText(QStringView(teil).left(gleich));
        const std::optional<CKurs> kurs = CKurs::AusText(QStringView(teil).mid(gleich + 1), u',');
        if (monat == 0 || !kurs)
            return std::nullopt;
        kurse.emplace_back(monat, *kurs);
    }
    return kurse;
}
