#include "settlement/ust_bericht_leser.h"

#include "platform/text_decoding.h"
#include "settlement/amazon_namen.h"
#include "settlement/import_dateien.h"
#include "settlement/zellen.h"

#include <algorithm>
#include <array>

namespace {

// The scheme and the responsibility came in later years; without them the
// treatment follows from the countries and the buyer's VAT id.
enum Spalte {
    kTransaktionsart,
    kBestellNr,
    kAnkunftsland,
    kSatz,
    kPflichtspalten,
    kVerfahren = kPflichtspalten,
    kZustaendig,
    kZeitraum,
    kBerechnungsdatum,
    kAbschlussdatum,
    kSku,
    kAsin,
    kSteuerland,
    kAbgangsland,
    kUStIdKaeufer,
    kUStIdLand,
    kAusfuhr,
    kNetto,
    kUSt,
    kBrutto,
    kWaehrung,
    kSpalten
};

constexpr std::array<const char*, kSpalten> kSpaltennamen = {
    "TRANSACTION_TYPE",
    "TRANSACTION_EVENT_ID",
    "SALE_ARRIVAL_COUNTRY",
    "PRICE_OF_ITEMS_VAT_RATE_PERCENT",
    "TAX_REPORTING_SCHEME",
    "TAX_COLLECTION_RESPONSIBILITY",
    "ACTIVITY_PERIOD",
    "TAX_CALCULATION_DATE",
    "TRANSACTION_COMPLETE_DATE",
    "SELLER_SKU",
    "ASIN",
    "TAXABLE_JURISDICTION",
    "SALE_DEPART_COUNTRY",
    "BUYER_VAT_NUMBER",
    "BUYER_VAT_NUMBER_COUNTRY",
    "EXPORT_OUTSIDE_EU",
    "TOTAL_ACTIVITY_VALUE_AMT_VAT_EXCL",
    "TOTAL_ACTIVITY_VALUE_VAT_AMT",
    "TOTAL_ACTIVITY_VALUE_AMT_VAT_INCL",
    "TRANSACTION_CURRENCY_CODE",
};

using zellen::Gekuerzt;
using zellen::Getrimmt;
using zellen::IstRand;
using zellen::IstZiffer;

// Amazon's values are ASCII: compared as such, without Qt's case folding of
// every character, which 100,000 rows would feel.
bool Gleich(QStringView text, const char* name) {
    return amazonnamen::Gleich(text, QLatin1String(name));
}

// Cuts the text into rows of cells, CSV style, in one pass.
class Zerleger {
public:
    Zerleger() = default;
    Zerleger(QStringView text, QChar trenner) : m_text(text), m_trenner(trenner) {}

    // The next row's cells in cells (index = column), false at the end.
    // zeile is the line the row starts on. A quote left open is an error.
    bool Naechste(std::vector<QStringView>& cells, int& zeile, bool& offen) {
        cells.clear();
        offen = false;
        if (m_pos > m_text.size())
            return false;
        zeile = m_zeile;
        const QChar* const data = m_text.data();
        const qsizetype size = m_text.size();
        while (true) {
            qsizetype start = m_pos;
            QStringView cell;
            if (start < size && data[start] == u'"') {
                // Quoted: up to the quote that is not doubled.
                qsizetype i = start + 1;
                while (true) {
                    if (i >= size) {
                        offen = true;
                        m_pos = size + 1;
                        return true;
                    }
                    const QChar c = data[i];
                    if (c == u'\n')
                        ++m_zeile;
                    if (c == u'"') {
                        if (i + 1 < size && data[i + 1] == u'"') {
                            i += 2;
                            continue;
                        }
                        break;
                    }
                    ++i;
                }
                cell = QStringView(data + start + 1, i - start - 1);
                // Whatever follows the closing quote up to the separator
                // belongs to the cell's end (blanks, a CR).
                start = i + 1;
                qsizetype j = start;
                while (j < size && data[j] != m_trenner && data[j] != u'\n')
                    ++j;
                m_pos = j;
            } else {
                qsizetype j = start;
                while (j < size && data[j] != m_trenner && data[j] != u'\n')
                    ++j;
                cell = QStringView(data + start, j - start);
                if (cell.endsWith(u'\r') && (j >= size || data[j] == u'\n'))
                    cell.chop(1);
                m_pos = j;
            }
            cells.push_back(Getrimmt(cell));
            if (m_pos >= size) {
                m_pos = size + 1;
                return true;
            }
            if (data[m_pos] == u'\n') {
                ++m_pos;
                ++m_zeile;
                return true;
            }
            ++m_pos; // the separator
        }
    }

private:
    QStringView m_text;
    QChar m_trenner = u',';
    qsizetype m_pos = 0;
    int m_zeile = 1;
};

// The separator the column-name line uses most.
QChar Trenner(QStringView kopf) {
    int komma = 0, tab = 0, semikolon = 0;
    bool inQuotes = false;
    for (QChar c : kopf) {
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (inQuotes)
            continue;
        else if (c == u',')
            ++komma;
        else if (c == u'\t')
            ++tab;
        else if (c == u';')
            ++semikolon;
        else if (c == u'\n')
            break;
    }
    if (tab >= komma && tab >= semikolon && tab > 0)
        return u'\t';
    if (semikolon > komma)
        return u';';
    return u',';
}

CUStBerichtsEintrag::Verfahren VerfahrenAus(QStringView text) {
    using V = CUStBerichtsEintrag::Verfahren;
    if (Gleich(text, "REGULAR"))
        return V::Regulaer;
    if (Gleich(text, "UNION-OSS") || Gleich(text, "UNION_OSS"))
        return V::UnionOSS;
    if (text.startsWith(QLatin1String("DEEMED_RESELLER"), Qt::CaseInsensitive))
        return V::DeemedReseller;
    return V::Sonstiges;
}

CUStBerichtsEintrag::Zustaendig ZustaendigAus(QStringView text) {
    using Z = CUStBerichtsEintrag::Zustaendig;
    if (Gleich(text, "SELLER"))
        return Z::Verkaeufer;
    if (Gleich(text, "MARKETPLACE"))
        return Z::Marktplatz;
    return Z::Unbekannt;
}

// Sale or refund; nullopt for every other kind of row.
std::optional<CUStBerichtsEintrag::Vorgang> VorgangAus(QStringView text) {
    using V = CUStBerichtsEintrag::Vorgang;
    if (Gleich(text, "SALE") || Gleich(text, "LIQUIDATION_SALE"))
        return V::Verkauf;
    if (Gleich(text, "REFUND") || Gleich(text, "LIQUIDATION_REFUND"))
        return V::Erstattung;
    return std::nullopt;
}

// Digits with one optional decimal mark, as a whole number of millionths.
// nullopt when it is no such number; zuGross when it is one with more than
// twelve whole digits (the value is then meaningless).
std::optional<qint64> Millionstel(QStringView text, bool& negativ, bool& zuGross) {
    QStringView rest = text;
    negativ = false;
    zuGross = false;
    if (rest.startsWith(u'-') || rest.startsWith(u'+')) {
        negativ = rest.front() == u'-';
        rest = rest.sliced(1);
    }
    if (rest.isEmpty())
        return std::nullopt;
    qint64 ganz = 0;
    qint64 bruch = 0;
    int stellen = 0;
    int ziffern = 0;
    int nachkomma = 0;
    bool komma = false;
    for (QChar c : rest) {
        if (c == u'.' || c == u',') {
            if (komma)
                return std::nullopt;
            komma = true;
            continue;
        }
        if (!IstZiffer(c))
            return std::nullopt;
        const int ziffer = c.unicode() - u'0';
        if (!komma) {
            if (++ziffern > 12)
                zuGross = true;
            else
                ganz = ganz * 10 + ziffer;
        } else {
            ++nachkomma;
            if (stellen < 6) {
                bruch = bruch * 10 + ziffer;
                ++stellen;
            } else if (ziffer != 0) {
                return std::nullopt; // beyond millionths
            }
        }
    }
    if (ziffern == 0 || (komma && nachkomma == 0))
        return std::nullopt;
    for (; stellen < 6; ++stellen)
        bruch *= 10;
    return ganz * 1'000'000 + bruch;
}

} // namespace

zellen::Betrag CUStBerichtLeser::BetragLesen(QStringView text) {
    using Lage = zellen::Betrag::Lage;
    text = Getrimmt(text);
    if (text.isEmpty())
        return zellen::Betrag::Cent(0);
    bool negativ = false;
    bool zuGross = false;
    const std::optional<qint64> m = Millionstel(text, negativ, zuGross);
    if (!m)
        return zellen::Betrag::Fehler(Lage::KeineZahl);
    // Amazon writes up to four decimals ("11.0466"); the settlement books
    // cents, so the report's figure is rounded half away from zero.
    const qint64 cent = (*m + 5'000) / 10'000;
    if (zuGross || cent > zellen::kGroessterBetragCent)
        return zellen::Betrag::Fehler(Lage::ZuGross);
    return zellen::Betrag::Cent(negativ ? -cent : cent);
}

std::optional<qint64> CUStBerichtLeser::BetragInCent(QStringView text) {
    const zellen::Betrag betrag = BetragLesen(text);
    if (!betrag.Gelesen())
        return std::nullopt;
    return betrag.m_nCent;
}

std::optional<int> CUStBerichtLeser::SatzInHundertstel(QStringView text) {
    text = Getrimmt(text);
    if (text.isEmpty())
        return -1;
    if (text.endsWith(u'%'))
        text = Getrimmt(text.chopped(1));
    bool negativ = false;
    bool zuGross = false;
    const std::optional<qint64> m = Millionstel(text, negativ, zuGross);
    if (!m || negativ || zuGross)
        return std::nullopt;
    // A fraction up to 0.5 (50 %), above that percent: no rate is 0.5 % or 50 %.
    const qint64 hundertstel = *m <= 500'000 ? (*m + 50) / 100 : (*m + 5'000) / 10'000;
    if (hundertstel >= 10'000)
        return std::nullopt; // 100 % and more is no VAT rate
    return static_cast<int>(hundertstel);
}

namespace {

// Digits only, as a number; -1 when the text holds anything else.
int Zahl(QStringView text) {
    if (text.isEmpty())
        return -1;
    int zahl = 0;
    for (QChar c : text) {
        if (!IstZiffer(c))
            return -1;
        zahl = zahl * 10 + (c.unicode() - u'0');
    }
    return zahl;
}

} // namespace

QDate CUStBerichtLeser::Monat(QStringView text) {
    static const char* const kMonate[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    text = Getrimmt(text);
    if ((text.size() != 8 && text.size() != 7) || text[4] != u'-')
        return QDate();
    const int jahr = Zahl(text.first(4));
    if (jahr < 0)
        return QDate();
    if (text.size() == 7) { // "2026-12"
        const int monat = Zahl(text.sliced(5));
        return monat >= 1 && monat <= 12 ? QDate(jahr, monat, 1) : QDate();
    }
    for (int m = 0; m < 12; ++m)
        if (Gleich(text.sliced(5), kMonate[m]))
            return QDate(jahr, m + 1, 1);
    return QDate();
}

QDate CUStBerichtLeser::Datum(QStringView text) {
    text = Getrimmt(text);
    if (text.size() > 10 && (text[10] == u' ' || text[10] == u'T'))
        text = text.first(10); // a time after the day
    if (text.size() != 10)
        return QDate();
    if (text[4] == u'-' && text[7] == u'-') // "2020-01-30"
        return QDate(Zahl(text.first(4)), Zahl(text.sliced(5, 2)), Zahl(text.sliced(8, 2)));
    const QChar trenner = text[2];
    if ((trenner == u'-' || trenner == u'.' || trenner == u'/') && text[5] == trenner)
        return QDate(Zahl(text.sliced(6, 4)), Zahl(text.sliced(3, 2)), Zahl(text.first(2)));
    return QDate();
}

namespace {

// What the steps of one reading hand on to each other. Every view points into
// the report's decoded text.
struct Lesevorgang {
    explicit Lesevorgang(CUStBericht& bericht) : b(bericht) {}

    CUStBericht& b;
    Zerleger zerleger;
    int leereZeilen = 0; // before the column names, which the lines of the Zerleger leave out
    std::vector<QStringView> cells; // the cells of the current row
    int zeile = 0;                  // the line the current row starts on, in the file
    bool offen = false;             // the current row ends in an open quote
    zellen::Spaltenplan plan{kSpaltennamen, kPflichtspalten};
    std::array<QStringView, kSpalten> z; // the current row's cells by column
    std::vector<QDate> monate;
    QStringView letzterZeitraum;

    bool NaechsteZeile() {
        const bool weiter = zerleger.Naechste(cells, zeile, offen);
        zeile += leereZeilen;
        return weiter;
    }
    QString InZeile() const {
        return QStringLiteral("Zeile %1 des Umsatzsteuerberichts").arg(zeile);
    }
};

using Fehlermeldung = std::optional<QString>;

QString OffenesFeld(const Lesevorgang& l) {
    return QStringLiteral("In Zeile %1 des Umsatzsteuerberichts endet ein Feld in "
                          "Anführungszeichen nicht.")
        .arg(l.zeile);
}

// Step 1: the column names, on the first line that is not empty; their
// separator is the one the whole report uses.
Fehlermeldung KopfLesen(Lesevorgang& l) {
    const QStringView text(l.b.m_strText);
    qsizetype kopfAnfang = 0;
    while (kopfAnfang < text.size() && IstRand(text[kopfAnfang]))
        ++kopfAnfang;
    if (kopfAnfang >= text.size())
        return QStringLiteral("Die Datei ist leer.");
    l.leereZeilen = static_cast<int>(text.first(kopfAnfang).count(u'\n'));
    const QStringView rest = text.sliced(kopfAnfang);
    l.zerleger = Zerleger(rest, Trenner(rest));
    l.NaechsteZeile();
    if (l.offen)
        return OffenesFeld(l);
    return std::nullopt;
}

// Step 2: which column is which.
Fehlermeldung SpaltenZuordnen(Lesevorgang& l) {
    l.plan.Zuordnen(l.cells);
    const QString fehlende = l.plan.Fehlende(
        QStringLiteral("Die Datei ist kein Umsatzsteuer-Transaktionsbericht von Amazon: "),
        QStringLiteral("Die Spalten des Berichts sind durch Kommas, Semikolons oder Tabulatoren "
                       "getrennt; diese Datei hat in der ersten Zeile keines davon."));
    if (!fehlende.isEmpty())
        return fehlende;
    return std::nullopt;
}

// The current row's cells into their columns; false for a row without any text.
bool ZellenVerteilen(Lesevorgang& l) {
    l.z.fill(QStringView());
    const std::vector<int>& spalteDerZelle = l.plan.SpalteDerZelle();
    bool leer = true;
    const std::size_t n = std::min(l.cells.size(), spalteDerZelle.size());
    for (std::size_t i = 0; i < n; ++i) {
        leer = leer && l.cells[i].isEmpty();
        if (spalteDerZelle[i] >= 0)
            l.z[static_cast<std::size_t>(spalteDerZelle[i])] = l.cells[i];
    }
    for (std::size_t i = n; leer && i < l.cells.size(); ++i)
        leer = l.cells[i].isEmpty();
    return !leer;
}

// A report without ACTIVITY_PERIOD gives its months by the day of the tax
// ("30-01-2020" or "2020-01-30"); a date that is none is passed over, as the
// month only tells whether the report covers the settlement.
void MonatAusDatum(Lesevorgang& l) {
    const QStringView datum =
        l.z[kBerechnungsdatum].isEmpty() ? l.z[kAbschlussdatum] : l.z[kBerechnungsdatum];
    if (datum.isEmpty() || datum == l.letzterZeitraum)
        return;
    const QDate tag = CUStBerichtLeser::Datum(datum);
    if (!tag.isValid())
        return;
    const QDate monat(tag.year(), tag.month(), 1);
    if (l.monate.empty() || l.monate.back() != monat)
        l.monate.push_back(monat);
    l.letzterZeitraum = datum;
}

// The row's month; the month is the same in row after row, so a period is
// read only when it differs from the last.
Fehlermeldung ZeitraumLesen(Lesevorgang& l) {
    const QStringView zeitraum = l.z[kZeitraum];
    if (zeitraum.isEmpty()) {
        MonatAusDatum(l);
        return std::nullopt;
    }
    if (zeitraum == l.letzterZeitraum)
        return std::nullopt;
    const QDate monat = CUStBerichtLeser::Monat(zeitraum);
    if (!monat.isValid())
        return QStringLiteral("Der Zeitraum '%1' in Zeile %2 des Umsatzsteuerberichts "
                              "('ACTIVITY_PERIOD') ist kein Monat wie '2026-DEC'.")
            .arg(Gekuerzt(zeitraum), QString::number(l.zeile));
    if (l.monate.empty() || l.monate.back() != monat)
        l.monate.push_back(monat);
    l.letzterZeitraum = zeitraum;
    return std::nullopt;
}

// The texts of the entry, as views into the report.
void TexteUebernehmen(const Lesevorgang& l, CUStBerichtsEintrag& e) {
    const auto& z = l.z;
    e.m_strBestellNr = z[kBestellNr];
    e.m_strSku = z[kSku];
    e.m_strAsin = z[kAsin];
    e.m_strSteuerland = z[kSteuerland];
    e.m_strAbgangsland = z[kAbgangsland];
    e.m_strAnkunftsland = z[kAnkunftsland];
    e.m_strUStIdKaeufer = z[kUStIdKaeufer];
    e.m_strUStIdLand = z[kUStIdLand];
    e.m_strVerfahren = z[kVerfahren];
    e.m_strWaehrung = z[kWaehrung];
}

// The rate and the three amounts of the entry.
Fehlermeldung ZahlenLesen(const Lesevorgang& l, CUStBerichtsEintrag& e) {
    const std::optional<int> satz = CUStBerichtLeser::SatzInHundertstel(l.z[kSatz]);
    if (!satz)
        return QStringLiteral("Der Steuersatz '%1' in Zeile %2 des Umsatzsteuerberichts "
                              "('PRICE_OF_ITEMS_VAT_RATE_PERCENT') ist keine gültige Zahl.")
            .arg(Gekuerzt(l.z[kSatz]), QString::number(l.zeile));
    e.m_nSatz = *satz;
    for (const auto& [spalte, ziel] :
         {std::pair{kNetto, &e.m_nNettoCent}, std::pair{kUSt, &e.m_nUStCent},
          std::pair{kBrutto, &e.m_nBruttoCent}}) {
        const QStringView text = l.z[static_cast<std::size_t>(spalte)];
        const zellen::Betrag betrag = CUStBerichtLeser::BetragLesen(text);
        if (!betrag.Gelesen())
            return zellen::Betragsfehler(betrag.m_lage, text, l.InZeile(), l.plan.Name(spalte));
        *ziel = betrag.m_nCent;
    }
    return std::nullopt;
}

// A row of a sale or refund as an entry.
Fehlermeldung EintragLesen(Lesevorgang& l, CUStBerichtsEintrag::Vorgang vorgang) {
    if (Fehlermeldung fehler = ZeitraumLesen(l))
        return fehler;
    CUStBerichtsEintrag e;
    e.m_nZeile = l.zeile;
    e.m_vorgang = vorgang;
    TexteUebernehmen(l, e);
    e.m_verfahren = VerfahrenAus(l.z[kVerfahren]);
    e.m_zustaendig = ZustaendigAus(l.z[kZustaendig]);
    e.m_bAusfuhr = Gleich(l.z[kAusfuhr], "YES");
    if (Fehlermeldung fehler = ZahlenLesen(l, e))
        return fehler;
    l.b.m_arrEintraege.push_back(e);
    return std::nullopt;
}

// Step 3: the rows: sales and refunds kept, the rest counted.
Fehlermeldung ZeilenLesen(Lesevorgang& l) {
    // A row is rarely shorter than 100 characters.
    l.b.m_arrEintraege.reserve(static_cast<std::size_t>(l.b.m_strText.size() / 100));
    while (l.NaechsteZeile()) {
        if (l.offen)
            return OffenesFeld(l);
        if (!ZellenVerteilen(l))
            continue;
        const std::optional<CUStBerichtsEintrag::Vorgang> vorgang =
            VorgangAus(l.z[kTransaktionsart]);
        if (!vorgang) {
            ++l.b.m_nUebergangen;
            if (Gleich(l.z[kTransaktionsart], "FC_TRANSFER"))
                ++l.b.m_nUmlagerungen;
            else if (Gleich(l.z[kTransaktionsart], "RETURN"))
                ++l.b.m_nRuecksendungen;
            continue;
        }
        if (Fehlermeldung fehler = EintragLesen(l, *vorgang))
            return fehler;
    }
    return std::nullopt;
}

// Step 4: the months in order, and the index for Finden.
Fehlermeldung Abschliessen(Lesevorgang& l) {
    std::sort(l.monate.begin(), l.monate.end());
    l.monate.erase(std::unique(l.monate.begin(), l.monate.end()), l.monate.end());
    l.b.m_arrMonate = std::move(l.monate);
    l.b.Indizieren();
    return std::nullopt;
}

CUStBerichtLeser::Ergebnis Fehlschlag(QString text) {
    CUStBerichtLeser::Ergebnis ergebnis;
    ergebnis.m_strFehler = std::move(text);
    return ergebnis;
}

} // namespace

CUStBerichtLeser::Ergebnis CUStBerichtLeser::Lesen(const QByteArray& bytes) {
    using Schritt = Fehlermeldung (*)(Lesevorgang&);
    // The steps in their order; the first that fails ends the reading.
    static constexpr Schritt kSchritte[] = {KopfLesen, SpaltenZuordnen, ZeilenLesen, Abschliessen};
    Ergebnis ergebnis;
    ergebnis.m_bericht.m_strText = platform::DecodeFileText(bytes);
    Lesevorgang lauf(ergebnis.m_bericht);
    for (Schritt schritt : kSchritte)
        if (Fehlermeldung fehler = schritt(lauf))
            return Fehlschlag(std::move(*fehler));
    ergebnis.m_bGelesen = true;
    return ergebnis;
}

CUStBerichtLeser::Ergebnis CUStBerichtLeser::LesenDatei(const QString& path) {
    CImportDateien::Inhalt datei = CImportDateien::Lesen(path, CImportDateien::Art::UStBericht);
    if (!datei.m_bGelesen)
        return Fehlschlag(std::move(datei.m_strFehler));
    return Lesen(datei.m_bytes);
}
