#include "settlement/ust_bericht.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Two entries that agree on everything the treatment of a sale is made of.
bool GleicheBehandlung(const CUStBerichtsEintrag& a, const CUStBerichtsEintrag& b) {
    return a.m_verfahren == b.m_verfahren && a.m_zustaendig == b.m_zustaendig &&
           a.m_bAusfuhr == b.m_bAusfuhr && a.m_nSatz == b.m_nSatz &&
           a.m_strSteuerland == b.m_strSteuerland && a.m_strAbgangsland == b.m_strAbgangsland &&
           a.m_strAnkunftsland == b.m_strAnkunftsland &&
           a.m_strUStIdKaeufer.isEmpty() == b.m_strUStIdKaeufer.isEmpty() &&
           a.m_strUStIdLand == b.m_strUStIdLand;
}

// The prefixes of the member states' VAT ids other than Germany's, and
// Northern Ireland's.
bool IstUStIdPraefix(QStringView praefix) {
    static constexpr std::array<char16_t[3], 27> kPraefixe = {
        u"AT", u"BE", u"BG", u"CY", u"CZ", u"DK", u"EE", u"EL", u"ES",
        u"FI", u"FR", u"HR", u"HU", u"IE", u"IT", u"LT", u"LU", u"LV",
        u"MT", u"NL", u"PL", u"PT", u"RO", u"SE", u"SI", u"SK", u"XI"};
    return std::any_of(kPraefixe.begin(), kPraefixe.end(),
                       [praefix](const char16_t* p) { return praefix == QStringView(p, 2); });
}

bool IstBuchstabe(QChar c) {
    return c >= u'A' && c <= u'Z';
}

} // namespace

QString CUStBerichtsEintrag::UStIdDesKaeufers() const {
    QString nummer;
    nummer.reserve(m_strUStIdKaeufer.size() + 2);
    for (const QChar c : m_strUStIdKaeufer) {
        if (c == u' ' || c == u'.' || c == u'-' || c == QChar(0xA0))
            continue;
        nummer += c.toUpper();
    }
    if (nummer.isEmpty())
        return {};
    if (nummer.size() < 2 || !IstBuchstabe(nummer[0]) || !IstBuchstabe(nummer[1]) ||
        (!IstUStIdPraefix(QStringView(nummer).first(2)) && !nummer.startsWith(u"GR"))) {
        // The number alone (Austria's starts with "U"): the country column names it.
        const QString land = m_strUStIdLand.trimmed().toString().toUpper();
        nummer.prepend(land == u"GR" ? QStringLiteral("EL") : land);
    }
    if (nummer.startsWith(u"GR"))
        nummer.replace(0, 2, QStringLiteral("EL"));
    // Seven to fourteen characters with the prefix, as the ZM takes them.
    const QStringView rest = QStringView(nummer).mid(2);
    const bool formOk =
        IstUStIdPraefix(QStringView(nummer).first(std::min<qsizetype>(2, nummer.size()))) &&
        rest.size() >= 5 && rest.size() <= 12 && std::all_of(rest.begin(), rest.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || IstBuchstabe(c) || c == u'+' || c == u'*';
        });
    return formOk ? nummer : QString();
}

void CUStBericht::Indizieren() {
    m_arrGruppen.clear();
    m_bestellung.clear();
    m_sku.clear();
    m_betrag.clear();
    m_bestellung.reserve(static_cast<qsizetype>(m_arrEintraege.size()));
    // The entries of each order as a chain: the next entry of the same order, -1 at the end.
    std::vector<int> naechster(m_arrEintraege.size(), -1);
    for (std::size_t i = 0; i < m_arrEintraege.size(); ++i) {
        const CUStBerichtsEintrag& e = m_arrEintraege[i];
        const int eintrag = static_cast<int>(i);
        // One hash per entry: a new key gets the group's index + 1, 0 is new.
        int& gruppe = m_bestellung[Schluessel{e.m_vorgang, e.m_strBestellNr}];
        if (gruppe == 0) {
            m_arrGruppen.push_back(Gruppe{eintrag, eintrag});
            gruppe = static_cast<int>(m_arrGruppen.size());
            continue;
        }
        Gruppe& g = m_arrGruppen[static_cast<std::size_t>(gruppe - 1)];
        naechster[static_cast<std::size_t>(g.m_nLetzter)] = eintrag;
        g.m_nLetzter = eintrag;
        g.m_bMehrere = true;
        g.m_bGleich = g.m_bGleich &&
                      GleicheBehandlung(m_arrEintraege[static_cast<std::size_t>(g.m_nErster)], e);
    }
    // An order of one entry is its own answer; only orders of several need more.
    const int bestellungen = static_cast<int>(m_arrGruppen.size());
    for (int g = 0; g < bestellungen; ++g) {
        if (!m_arrGruppen[static_cast<std::size_t>(g)].m_bMehrere)
            continue;
        NachSkuIndizieren(g, naechster);
        NachBetragIndizieren(g, naechster);
    }
}

void CUStBericht::NachSkuIndizieren(int bestellung, const std::vector<int>& naechster) {
    for (int i = m_arrGruppen[static_cast<std::size_t>(bestellung)].m_nErster; i >= 0;
         i = naechster[static_cast<std::size_t>(i)]) {
        const CUStBerichtsEintrag& e = m_arrEintraege[static_cast<std::size_t>(i)];
        if (e.m_strSku.isEmpty())
            continue;
        int& gruppe = m_sku[SkuSchluessel{e.m_vorgang, e.m_strBestellNr, e.m_strSku}];
        if (gruppe == 0) {
            m_arrGruppen.push_back(Gruppe{i, i});
            gruppe = static_cast<int>(m_arrGruppen.size());
            continue;
        }
        Gruppe& g = m_arrGruppen[static_cast<std::size_t>(gruppe - 1)];
        g.m_bMehrere = true;
        g.m_bGleich = g.m_bGleich &&
                      GleicheBehandlung(m_arrEintraege[static_cast<std::size_t>(g.m_nErster)], e);
    }
}

// For the groups of an order whose treatments differ: the entries by their
// net amount in EUR. An amount in another currency says nothing about a net
// in EUR, and is left out.
void CUStBericht::NachBetragIndizieren(int bestellung, const std::vector<int>& naechster) {
    auto eintragen = [this](int gruppe, int i) {
        const CUStBerichtsEintrag& e = m_arrEintraege[static_cast<std::size_t>(i)];
        const BetragsSchluessel key{gruppe, std::llabs(e.m_nNettoCent)};
        const auto it = m_betrag.find(key);
        if (it == m_betrag.end()) {
            m_betrag.insert(key, Treffer{i, true});
            return;
        }
        it->m_bEindeutig =
            it->m_bEindeutig &&
            GleicheBehandlung(m_arrEintraege[static_cast<std::size_t>(it->m_nEintrag)], e);
        it->m_nEintrag = i;
    };
    const bool ganzeBestellung = !m_arrGruppen[static_cast<std::size_t>(bestellung)].m_bGleich;
    for (int i = m_arrGruppen[static_cast<std::size_t>(bestellung)].m_nErster; i >= 0;
         i = naechster[static_cast<std::size_t>(i)]) {
        const CUStBerichtsEintrag& e = m_arrEintraege[static_cast<std::size_t>(i)];
        if (!e.m_strWaehrung.isEmpty() && e.m_strWaehrung.compare(u"EUR", Qt::CaseInsensitive) != 0)
            continue;
        if (ganzeBestellung)
            eintragen(bestellung, i);
        if (e.m_strSku.isEmpty())
            continue;
        const int sku = m_sku.value(SkuSchluessel{e.m_vorgang, e.m_strBestellNr, e.m_strSku}) - 1;
        if (!m_arrGruppen[static_cast<std::size_t>(sku)].m_bGleich)
            eintragen(sku, i);
    }
}

CUStBericht::Fund CUStBericht::Finden(CUStBerichtsEintrag::Vorgang vorgang, QStringView bestellNr,
                                      QStringView sku, qint64 nettoCent) const {
    if (bestellNr.isEmpty())
        return {};
    int gruppe = m_bestellung.value(Schluessel{vorgang, bestellNr}) - 1;
    if (gruppe < 0)
        return {};
    // Narrowed to the item's sku when it is known and the report names it.
    if (!sku.isEmpty() && m_arrGruppen[static_cast<std::size_t>(gruppe)].m_bMehrere) {
        if (const int s = m_sku.value(SkuSchluessel{vorgang, bestellNr, sku}) - 1; s >= 0)
            gruppe = s;
    }
    const Gruppe& g = m_arrGruppen[static_cast<std::size_t>(gruppe)];
    if (g.m_bGleich)
        return Fund{Suche::Gefunden, &m_arrEintraege[static_cast<std::size_t>(g.m_nErster)]};

    // The treatments differ: the one treatment of the entries with the item's
    // net amount (a refund may be written with either sign).
    const auto it = m_betrag.constFind(BetragsSchluessel{gruppe, std::llabs(nettoCent)});
    if (it != m_betrag.cend() && it->m_bEindeutig)
        return Fund{Suche::Gefunden, &m_arrEintraege[static_cast<std::size_t>(it->m_nEintrag)]};
    return Fund{Suche::Mehrdeutig, nullptr};
}

bool CUStBericht::Umfasst(QDate von, QDate bis) const {
    if (!von.isValid() || !bis.isValid() || bis < von)
        return false;
    QDate monat(von.year(), von.month(), 1);
    const QDate letzter(bis.year(), bis.month(), 1);
    for (; monat <= letzter; monat = monat.addMonths(1))
        if (!std::binary_search(m_arrMonate.begin(), m_arrMonate.end(), monat))
            return false;
    return true;
}
