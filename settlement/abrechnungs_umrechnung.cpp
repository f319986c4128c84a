#include "settlement/abrechnungs_umrechnung.h"

#include <QStringList>

#include <algorithm>

namespace {

// The month a row is converted in: its own, else the deposit date's (the
// settlement's end date when it has none).
int MonatDerZeile(const CAbrechnungsZeile& zeile, int ersatz) {
    return zeile.m_nMonat != 0 ? zeile.m_nMonat : ersatz;
}

int ErsatzMonat(const CAbrechnung& a) {
    const QDate datum = a.m_dateEinzahlung.isValid() ? a.m_dateEinzahlung : a.m_dateEnde;
    return datum.isValid() ? datum.year() * 100 + datum.month() : 0;
}

// The months of the rows in order; 0 stands for a row without any date.
QList<int> MonateDerZeilen(const CAbrechnung& a, int ersatz) {
    QList<int> monate;
    for (const CAbrechnungsZeile& zeile : a.m_arrZeilen) {
        const int monat = MonatDerZeile(zeile, ersatz);
        if (!monate.contains(monat))
            monate.push_back(monat);
    }
    if (!monate.contains(ersatz))
        monate.push_back(ersatz); // the payout's remainder, if any
    std::sort(monate.begin(), monate.end());
    return monate;
}

const CKurs* KursDesMonats(const std::vector<std::pair<int, CKurs>>& kurse, int monat) {
    for (const auto& [m, kurs] : kurse)
        if (m == monat)
            return &kurs;
    return nullptr;
}

QString ZuGross(const CAbrechnung& a, int zeile) {
    return QStringLiteral("Die Abrechnung %1 ist in Euro umgerechnet zu groß, um sie auf den Cent "
                          "genau zu buchen (Zeile %2).")
        .arg(a.m_strAbrechnungsId)
        .arg(zeile);
}

// Every row in euros; the first row whose euros are out of range ends it.
QString ZeilenUmrechnen(CAbrechnung& a, int ersatz, qint64& summe) {
    summe = 0;
    for (std::size_t i = 0; i < a.m_arrZeilen.size(); ++i) {
        CAbrechnungsZeile& zeile = a.m_arrZeilen[i];
        const CKurs* kurs = KursDesMonats(a.m_arrKurse, MonatDerZeile(zeile, ersatz));
        const CCentErgebnis euro = kurs->InEuro(CCentBetrag(a.m_arrOriginalCent[i]));
        if (!euro.Ok())
            return ZuGross(a, zeile.m_nZeile);
        zeile.m_nBetragCent = euro.betrag.Cent();
        summe += zeile.m_nBetragCent;
        if (std::abs(summe) > CCentBetrag::kGroesster)
            return ZuGross(a, zeile.m_nZeile);
    }
    return QString();
}

} // namespace

CAbrechnungsUmrechnung::Ergebnis CAbrechnungsUmrechnung::Umrechnen(CAbrechnung& a,
                                                                   const CKurse& kurse) {
    Ergebnis ergebnis;
    if (a.IstInEuro()) {
        ergebnis.m_bUmgerechnet = true;
        return ergebnis;
    }
    const int ersatz = ErsatzMonat(a);
    std::vector<std::pair<int, CKurs>> gefunden;
    ergebnis.m_arrMonate = MonateDerZeilen(a, ersatz);
    for (const int monat : std::as_const(ergebnis.m_arrMonate)) {
        if (const std::optional<CKurs> kurs = kurse.Monatskurs(a.m_strWaehrung, monat))
            gefunden.emplace_back(monat, *kurs);
        else
            ergebnis.m_arrFehlendeMonate.push_back(monat);
    }
    if (!ergebnis.m_arrFehlendeMonate.isEmpty()) {
        ergebnis.m_strFehler = FehlenderKursMeldung(a.m_strAbrechnungsId, a.m_strWaehrung,
                                                    ergebnis.m_arrFehlendeMonate);
        return ergebnis;
    }
    if (!a.IstUmgerechnet()) {
        a.m_arrOriginalCent.reserve(a.m_arrZeilen.size());
        for (const CAbrechnungsZeile& zeile : a.m_arrZeilen)
            a.m_arrOriginalCent.push_back(zeile.m_nBetragCent);
        a.m_nGesamtbetragOriginalCent = a.m_nGesamtbetragCent;
    }
    a.m_arrKurse = std::move(gefunden);
    qint64 summe = 0;
    if (QString fehler = ZeilenUmrechnen(a, ersatz, summe); !fehler.isEmpty()) {
        ergebnis.m_strFehler = std::move(fehler);
        return ergebnis;
    }
    // A payout that differs from its rows keeps that difference, converted
    // in the deposit month: the import still says the report is incomplete.
    qint64 rest = a.m_nGesamtbetragOriginalCent;
    for (const qint64 original : a.m_arrOriginalCent)
        rest -= original;
    const CCentErgebnis restEuro = KursDesMonats(a.m_arrKurse, ersatz)->InEuro(CCentBetrag(rest));
    if (!restEuro.Ok()) {
        ergebnis.m_strFehler = ZuGross(a, 0);
        return ergebnis;
    }
    a.m_nGesamtbetragCent = summe + restEuro.betrag.Cent();
    ergebnis.m_bUmgerechnet = true;
    return ergebnis;
}

void CAbrechnungsUmrechnung::BetraegeTauschen(CAbrechnung& a) {
    if (!a.IstUmgerechnet())
        return;
    for (std::size_t i = 0; i < a.m_arrZeilen.size(); ++i)
        std::swap(a.m_arrZeilen[i].m_nBetragCent, a.m_arrOriginalCent[i]);
    std::swap(a.m_nGesamtbetragCent, a.m_nGesamtbetragOriginalCent);
}

QString CAbrechnungsUmrechnung::FehlenderKursMeldung(const QString& abrechnungsId,
                                                     const QString& waehrung,
                                                     const QList<int>& monate) {
    QStringList texte;
    for (const int monat : monate)
        texte.push_back(
            monat == 0
                ? QStringLiteral("die Zeilen ohne Datum")
                : QStringLiteral("%1/%2").arg(monat % 100, 2, 10, QChar(u'0')).arg(monat / 100));
    return QStringLiteral("Die Abrechnung %1 lautet auf %2. Für %3 fehlt der Monatskurs "
                          "(Umsatzsteuer-Umrechnungskurs: ein Euro in %2). Bitte tragen Sie ihn "
                          "unter \"Kurse…\" ein; bis dahin kann die Abrechnung nicht gebucht "
                          "werden.")
        .arg(abrechnungsId, waehrung, texte.join(QStringLiteral(", ")));
}
