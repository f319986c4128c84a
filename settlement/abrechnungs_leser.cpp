#include "settlement/abrechnungs_leser.h"

#include "platform/text_decoding.h"
#include "settlement/import_dateien.h"
#include "settlement/zellen.h"

#include <QStringDecoder>

#include <array>
#include <cstdlib>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The columns the reader looks at. The first eight are required.
enum Spalte {
    kAbrechnungsId,
    kGesamtbetrag,
    kWaehrung,
    kTransaktionsart,
    kBestellNr,
    kBetragsart,
    kBeschreibung,
    kBetrag,
    kPflichtspalten,
    kEinzahlung = kPflichtspalten,
    kBeginn,
    kEnde,
    kArtikelCode,
    kSku,
    kMarktplatz,
    kGebuchtAm,
    kSpalten
};

constexpr std::array<const char*, kSpalten> kSpaltennamen = {"settlement-id",
                                                             "total-amount",
                                                             "currency",
                                                             "transaction-type",
                                                             "order-id",
                                                             "amount-type",
                                                             "amount-description",
                                                             "amount",
                                                             "deposit-date",
                                                             "settlement-start-date",
                                                             "settlement-end-date",
                                                             "order-item-code",
                                                             "sku",
                                                             "marketplace-name",
                                                             "posted-date"};

QString Fehler(const char* text) {
    return QString::fromUtf8(text);
}

// Yields the lines of the text with their numbers; a CR before the LF belongs
// to the line end.
class Zeilen {
public:
    explicit Zeilen(QStringView text) : m_text(text) {}
    bool Naechste(QStringView& line, int& number) {
        if (m_done)
            return false;
        qsizetype end = m_text.indexOf(u'\n', m_pos);
        if (end < 0) {
            end = m_text.size();
            m_done = true;
        }
        line = m_text.sliced(m_pos, end - m_pos);
        if (line.endsWith(u'\r'))
            line.chop(1);
        m_pos = end + 1;
        number = ++m_number;
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
    int m_number = 0;
    bool m_done = false;
};

using zellen::Gekuerzt;
using zellen::Getrimmt;
using zellen::IstZiffer;

// A cell as the reader keeps it: trimmed, with one pair of enclosing double
// quotes removed (a report saved again by a spreadsheet program may have them).
// Inlined: it runs for every cell of a report of 100,000 rows.
Q_ALWAYS_INLINE QStringView Zellinhalt(QStringView cell) {
    cell = Getrimmt(cell);
    if (cell.size() >= 2 && cell.front() == u'"' && cell.back() == u'"')
        cell = Getrimmt(cell.sliced(1, cell.size() - 2));
    return cell;
}

// The cells of a line, as they stand: cell k runs from after tab k - 1 to
// tab k (or the line's end). A report of 100,000 rows has millions of cells,
// most of them short or empty, where a search call per cell or a branch per
// tab costs more than the cell: the tabs are found eight characters at a time
// where the processor can (SSE2 is part of every x86-64), their positions
// written without a branch per tab; elsewhere one character at a time.
class Tabulatoren {
public:
    void Finden(QStringView line) {
        m_line = line;
        const qsizetype size = line.size();
        // At most one tab per character, and up to eight written beyond.
        if (static_cast<qsizetype>(m_pos.size()) < size + 16)
            m_pos.resize(static_cast<std::size_t>(size + 16));
        qsizetype* const pos = m_pos.data();
        const char16_t* const data = line.utf16();
        qsizetype n = 0;
        qsizetype i = 0;
#ifdef __SSE2__
        const __m128i tabs = _mm_set1_epi16(u'\t');
        for (; i + 8 <= size; i += 8) {
            const __m128i acht = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i gleich = _mm_cmpeq_epi16(acht, tabs);
            // One bit per character that is a tab.
            unsigned bits = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_packs_epi16(gleich, _mm_setzero_si128())));
            const int anzahl = kBitsGesetzt[bits];
            for (int k = 0; k < 4; ++k, bits &= bits - 1)
                pos[n + k] = i + __builtin_ctz(bits | 0x100u);
            if (anzahl > 4)
                for (int k = 4; k < 8; ++k, bits &= bits - 1)
                    pos[n + k] = i + __builtin_ctz(bits | 0x100u);
            n += anzahl;
        }
#endif
        for (; i < size; ++i)
            if (data[i] == u'\t')
                pos[n++] = i;
        m_nTabs = n;
    }

    qsizetype Anzahl() const {
        return m_nTabs + 1;
    }
    QStringView Zelle(qsizetype k) const {
        const qsizetype start = k == 0 ? 0 : m_pos[static_cast<std::size_t>(k - 1)] + 1;
        const qsizetype end = k < m_nTabs ? m_pos[static_cast<std::size_t>(k)] : m_line.size();
        return m_line.sliced(start, end - start);
    }

private:
    static constexpr std::array<unsigned char, 256> kBitsGesetzt = [] {
        std::array<unsigned char, 256> bits{};
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned rest = b; rest != 0; rest &= rest - 1)
                ++bits[b];
        return bits;
    }();

    QStringView m_line;
    std::vector<qsizetype> m_pos; // of the tabs
    qsizetype m_nTabs = 0;
};

// Every cell of the line (the column names).
void Zellen(QStringView line, Tabulatoren& tabs, std::vector<QStringView>& cells) {
    tabs.Finden(line);
    cells.clear();
    for (qsizetype k = 0; k < tabs.Anzahl(); ++k)
        cells.push_back(Zellinhalt(tabs.Zelle(k)));
}

using Zeilenzellen = std::array<QStringView, kSpalten>;

// The cells of a row that the reader looks at, by column; false for a line
// without any text. The other cells are looked at only when those are empty.
bool ZeileZerlegen(QStringView line, const zellen::Spaltenplan& plan, Tabulatoren& tabs,
                   Zeilenzellen& z) {
    tabs.Finden(line);
    bool leer = true;
    for (int s = 0; s < kSpalten; ++s) {
        const int index = plan.Index(s);
        z[static_cast<std::size_t>(s)] =
            index >= 0 && index < tabs.Anzahl() ? Zellinhalt(tabs.Zelle(index)) : QStringView();
        leer = leer && z[static_cast<std::size_t>(s)].isEmpty();
    }
    for (qsizetype k = 0; leer && k < tabs.Anzahl(); ++k)
        leer = Zellinhalt(tabs.Zelle(k)).isEmpty();
    return !leer;
}

// An ISO 4217 code, as Amazon writes them (EUR, GBP, PLN, SEK); any case.
bool IstWaehrungscode(QStringView currency) {
    if (currency.size() != 3)
        return false;
    for (const QChar c : currency)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

// Every row names its currency, the summary's; the exact spelling is tried
// before Qt folds the case.
bool GleicheWaehrung(QStringView currency, const QString& summary) {
    return currency == summary || currency.compare(summary, Qt::CaseInsensitive) == 0;
}

// The summary's currency, upper case; a message when it is no currency code.
std::optional<QString> WaehrungsFehler(QStringView currency, int summaryLine) {
    if (currency.isEmpty())
        return QStringLiteral("In der Zusammenfassung der Abrechnung (Zeile %1) fehlt "
                              "die Währung ('currency').")
            .arg(summaryLine);
    if (!IstWaehrungscode(currency))
        return QStringLiteral("Die Abrechnung nennt als Währung '%1' (Zeile %2). Saldino "
                              "erwartet einen Währungscode aus drei Buchstaben wie EUR, GBP, "
                              "PLN oder SEK.")
            .arg(Gekuerzt(currency), QString::number(summaryLine));
    return std::nullopt;
}

// A row in another currency than the summary: two reports in one file, or
// one Saldino cannot book as a whole.
QString GemischteWaehrungen(int zeile, QStringView currency, const QString& summary) {
    return QStringLiteral("Zeile %1 der Abrechnung lautet auf die Währung '%2', die Abrechnung "
                          "auf '%3'. Eine Abrechnung in mehreren Währungen kann Saldino nicht "
                          "einlesen.")
        .arg(QString::number(zeile), Gekuerzt(currency), summary);
}

QString BetragFehler(const zellen::Betrag& betrag, QStringView text, int zeile,
                     const char* spalte) {
    if (text.isEmpty())
        return QStringLiteral("In Zeile %1 fehlt der Betrag ('%2').")
            .arg(QString::number(zeile), QLatin1String(spalte));
    return zellen::Betragsfehler(betrag.m_lage, text, QStringLiteral("Zeile %1").arg(zeile),
                                 QLatin1StringView(spalte));
}

} // namespace

zellen::Betrag CAbrechnungsLeser::BetragLesen(QStringView text, CZahlenstil stil) {
    using Lage = zellen::Betrag::Lage;
    const QChar decimal = stil == CZahlenstil::Europaeisch ? u',' : u'.';
    const QChar grouping = stil == CZahlenstil::Europaeisch ? u'.' : u',';
    const zellen::Betrag keineZahl = zellen::Betrag::Fehler(Lage::KeineZahl);
    QStringView rest = Getrimmt(text);
    const bool negative = rest.startsWith(u'-');
    if (negative)
        rest = rest.sliced(1);

    // The whole euros up to the decimal separator, in one pass (a report has
    // as many amounts as rows). Grouping marks only between groups of exactly
    // three digits. Digits beyond what the bound allows are still read, so
    // that a number too large is told apart from text that is no number.
    constexpr qint64 kGroessteEuro = zellen::kGroessterBetragCent / 100;
    qint64 euros = 0;
    bool zuGross = false;
    int digits = 0;
    int sinceMark = -1; // digits since the last grouping mark; -1 before the first
    qsizetype i = 0;
    for (; i < rest.size() && rest[i] != decimal; ++i) {
        const QChar c = rest[i];
        if (c == grouping) {
            if (i == 0 || (sinceMark >= 0 && sinceMark != 3) || (sinceMark < 0 && digits > 3))
                return keineZahl;
            sinceMark = 0;
            continue;
        }
        if (!IstZiffer(c))
            return keineZahl;
        ++digits;
        if (!zuGross)
            euros = euros * 10 + (c.unicode() - u'0');
        zuGross = zuGross || euros > kGroessteEuro;
        if (sinceMark >= 0)
            ++sinceMark;
    }
    if (i == 0 || (sinceMark >= 0 && sinceMark != 3))
        return keineZahl;

    // One or two decimals after the separator, if there is one.
    const QStringView fraction = i < rest.size() ? rest.sliced(i + 1) : QStringView();
    if (i < rest.size() && (fraction.isEmpty() || fraction.size() > 2))
        return keineZahl;
    qint64 cents = 0;
    for (qsizetype k = 0; k < 2; ++k) {
        cents *= 10;
        if (k < fraction.size()) {
            if (!IstZiffer(fraction[k]))
                return keineZahl;
            cents += fraction[k].unicode() - u'0';
        }
    }
    if (zuGross || euros * 100 + cents > zellen::kGroessterBetragCent)
        return zellen::Betrag::Fehler(Lage::ZuGross);
    const qint64 value = euros * 100 + cents;
    return zellen::Betrag::Cent(negative ? -value : value);
}

std::optional<qint64> CAbrechnungsLeser::BetragInCent(QStringView text, CZahlenstil stil) {
    const zellen::Betrag betrag = BetragLesen(text, stil);
    if (!betrag.Gelesen())
        return std::nullopt;
    return betrag.m_nCent;
}

std::optional<CZahlenstil> CAbrechnungsLeser::StilDesDatums(QStringView text) {
    text = text.trimmed();
    if (Datum(text, CZahlenstil::Europaeisch).isValid())
        return CZahlenstil::Europaeisch;
    if (Datum(text, CZahlenstil::Amerikanisch).isValid())
        return CZahlenstil::Amerikanisch;
    return std::nullopt;
}

QDate CAbrechnungsLeser::Datum(QStringView text, CZahlenstil stil) {
    text = text.trimmed();
    // The date is everything before the time ("08:00:00 UTC" or "T08:00:00+00:00").
    qsizetype end = 0;
    while (end < text.size() && text[end] != u' ' && text[end] != u'T')
        ++end;
    const QStringView date = text.first(end);
    const QChar mark = stil == CZahlenstil::Europaeisch ? u'.' : u'-';
    const QList<QStringView> parts = date.split(mark);
    if (parts.size() != 3)
        return QDate();
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QStringView part = parts[i];
        const qsizetype wanted =
            stil == CZahlenstil::Europaeisch ? (i == 2 ? 4 : 2) : (i == 0 ? 4 : 2);
        if (part.isEmpty() || part.size() > wanted || (wanted == 4 && part.size() != 4))
            return QDate();
        for (QChar c : part)
            if (!IstZiffer(c))
                return QDate();
        numbers[i] = part.toInt();
    }
    return stil == CZahlenstil::Europaeisch ? QDate(numbers[2], numbers[1], numbers[0])
                                            : QDate(numbers[0], numbers[1], numbers[2]);
}

std::optional<CZahlenstil> CAbrechnungsLeser::StilDesBetrags(QStringView text) {
    text = text.trimmed();
    // The last separator with one or two digits after it is the decimal one.
    for (qsizetype digits = 1; digits <= 2; ++digits) {
        if (text.size() <= digits)
            break;
        const QChar mark = text[text.size() - 1 - digits];
        bool allDigits = true;
        for (QChar c : text.last(digits))
            allDigits = allDigits && IstZiffer(c);
        if (!allDigits)
            break;
        if (mark == u',')
            return CZahlenstil::Europaeisch;
        if (mark == u'.')
            return CZahlenstil::Amerikanisch;
    }
    return std::nullopt;
}

namespace {

// What the steps of one reading hand on to each other. Every view points into
// the report's decoded text.
struct Lesevorgang {
    explicit Lesevorgang(CAbrechnung& abrechnung) : a(abrechnung), zeilen(abrechnung.m_strText) {}

    CAbrechnung& a;
    Zeilen zeilen;
    Tabulatoren tabs;               // of the current line
    std::vector<QStringView> cells; // the cells of the column-name line
    Zeilenzellen z;                 // the cells of the current row, by column
    QStringView line;
    int number = 0; // the current line's number
    zellen::Spaltenplan plan{kSpaltennamen, kPflichtspalten};
    int summaryLine = 0;
    QStringView totalText;
    QStringView depositText;
    std::optional<CZahlenstil> stil;
    std::vector<QStringView> amountTexts; // one per row, read once the style is known
    std::vector<QStringView> postedTexts; // posted-date of each row, likewise
    QStringView beginText;
    QStringView endText;

    QStringView Zelle(Spalte spalte) const { return z[spalte]; }
    // The current line's cells; false for a line without text.
    bool Zerlegen() { return ZeileZerlegen(line, plan, tabs, z); }
};

// The month of a row's posted-date (16.12.2026 or 2026-12-16, a time may
// follow) as yyyy * 100 + month, 0 when it is no date. Only the month
// counts, but a report of 100,000 rows has as many dates: the digits are read
// in place, and the whole date is checked only where the day looks odd.
int MonatDesDatums(QStringView text, CZahlenstil stil) {
    auto zahl = [&](qsizetype von, qsizetype laenge) {
        int n = 0;
        for (qsizetype i = von; i < von + laenge; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    if (text.size() < 10)
        return 0;
    const bool eu = stil == CZahlenstil::Europaeisch;
    const QChar trenner = eu ? u'.' : u'-';
    if (text[eu ? 2 : 4] != trenner || text[eu ? 5 : 7] != trenner)
        return 0;
    const int jahr = eu ? zahl(6, 4) : zahl(0, 4);
    const int monat = eu ? zahl(3, 2) : zahl(5, 2);
    const int tag = eu ? zahl(0, 2) : zahl(8, 2);
    if (jahr < 1 || monat < 1 || monat > 12 || tag < 1 ||
        (tag > 28 && !QDate(jahr, monat, tag).isValid()))
        return 0;
    return jahr * 100 + monat;
}

using Fehlermeldung = std::optional<QString>;

// Step 2: the column names, on the first line that is not empty.
Fehlermeldung KopfLesen(Lesevorgang& l) {
    bool hasHeader = false;
    while (l.zeilen.Naechste(l.line, l.number)) {
        if (!l.line.trimmed().isEmpty()) {
            hasHeader = true;
            break;
        }
    }
    if (!hasHeader)
        return Fehler("Die Datei ist leer.");
    Zellen(l.line, l.tabs, l.cells);
    l.plan.Zuordnen(l.cells);
    const QString fehlende = l.plan.Fehlende(
        Fehler("Die Datei ist keine Amazon-Abrechnung im Format \"Flatfile V2\": "),
        Fehler("Die Spalten einer Abrechnung sind durch Tabulatoren getrennt; diese Datei hat in "
               "der ersten Zeile keinen Tabulator."));
    if (!fehlende.isEmpty())
        return fehlende;
    return std::nullopt;
}

void ZeileAufnehmen(Lesevorgang& l, int lineNumber) {
    CAbrechnungsZeile& zeile = l.a.m_arrZeilen.emplace_back();
    zeile.m_nZeile = lineNumber;
    zeile.m_strTransaktionsart = l.Zelle(kTransaktionsart);
    zeile.m_strBestellNr = l.Zelle(kBestellNr);
    zeile.m_strArtikel = l.Zelle(kArtikelCode);
    if (zeile.m_strArtikel.isEmpty())
        zeile.m_strArtikel = l.Zelle(kSku);
    zeile.m_strBetragsart = l.Zelle(kBetragsart);
    zeile.m_strBeschreibung = l.Zelle(kBeschreibung);
    zeile.m_strMarktplatz = l.Zelle(kMarktplatz);
    zeile.m_strSku = l.Zelle(kSku);
    l.amountTexts.push_back(l.Zelle(kBetrag));
    l.postedTexts.push_back(l.Zelle(kGebuchtAm));
}

// Step 3: the summary, the first row after the column names: settlement-id,
// currency, payout and deposit date as texts, and the style its dates show.
Fehlermeldung ZusammenfassungLesen(Lesevorgang& l) {
    bool hasSummary = false;
    while (l.zeilen.Naechste(l.line, l.number)) {
        if (l.Zerlegen()) {
            hasSummary = true;
            break;
        }
    }
    if (!hasSummary)
        return Fehler("Die Abrechnung enthält nach den Spaltenüberschriften keine Zeilen.");
    CAbrechnung& a = l.a;
    l.summaryLine = l.number;
    a.m_strAbrechnungsId = l.Zelle(kAbrechnungsId).toString();
    if (a.m_strAbrechnungsId.isEmpty())
        return QStringLiteral("In der Zusammenfassung der Abrechnung (Zeile %1) fehlt die "
                              "Abrechnungsnummer ('settlement-id').")
            .arg(l.summaryLine);
    if (std::optional<QString> fehler = WaehrungsFehler(l.Zelle(kWaehrung), l.summaryLine))
        return fehler;
    a.m_strWaehrung = l.Zelle(kWaehrung).toString().toUpper();
    l.totalText = l.Zelle(kGesamtbetrag);
    for (Spalte s : {kEinzahlung, kBeginn, kEnde}) {
        const QStringView date = l.Zelle(s);
        if (!l.stil && !date.isEmpty())
            l.stil = CAbrechnungsLeser::StilDesDatums(date);
    }
    l.depositText = l.Zelle(kEinzahlung);
    l.beginText = l.Zelle(kBeginn);
    l.endText = l.Zelle(kEnde);
    // A summary that carries an amount of its own is a row as well.
    if (!l.Zelle(kBetrag).isEmpty())
        ZeileAufnehmen(l, l.summaryLine);
    return std::nullopt;
}

// Step 4: the rows with amounts, each with its line number; their amounts
// stay texts until the style is known.
Fehlermeldung ZeilenLesen(Lesevorgang& l) {
    // A row of Amazon's 24 columns is rarely shorter than 100 characters.
    const std::size_t geschaetzt = static_cast<std::size_t>(l.a.m_strText.size() / 100);
    l.a.m_arrZeilen.reserve(geschaetzt);
    l.amountTexts.reserve(geschaetzt);
    l.postedTexts.reserve(geschaetzt);
    while (l.zeilen.Naechste(l.line, l.number)) {
        if (!l.Zerlegen())
            continue;
        // Two reports pasted into one file, or a header copied twice.
        const QStringView id = l.Zelle(kAbrechnungsId);
        if (id.size() == 13 && !id.front().isDigit() &&
            id.compare(QLatin1String(kSpaltennamen[kAbrechnungsId]), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Zeile %1 wiederholt die Spaltenüberschriften der Abrechnung "
                                  "('settlement-id', 'currency', ...). Enthält die Datei zwei "
                                  "Abrechnungen? Bitte jede Abrechnung als eigene Datei einlesen.")
                .arg(l.number);
        const QStringView currency = l.Zelle(kWaehrung);
        if (!currency.isEmpty() && !GleicheWaehrung(currency, l.a.m_strWaehrung))
            return GemischteWaehrungen(l.number, currency, l.a.m_strWaehrung);
        ZeileAufnehmen(l, l.number);
    }
    if (l.a.m_arrZeilen.empty())
        return Fehler("Die Abrechnung enthält keine Zeilen mit Beträgen.");
    return std::nullopt;
}

// Step 5: the number style, when the summary's dates did not show it: from
// the payout, else from the first amount that shows its decimal separator.
Fehlermeldung StilBestimmen(Lesevorgang& l) {
    if (!l.stil)
        l.stil = CAbrechnungsLeser::StilDesBetrags(l.totalText);
    for (std::size_t i = 0; !l.stil && i < l.amountTexts.size(); ++i)
        l.stil = CAbrechnungsLeser::StilDesBetrags(l.amountTexts[i]);
    l.a.m_nStil = l.stil.value_or(CZahlenstil::Europaeisch);
    return std::nullopt;
}

// Step 6: the summary's payout and deposit date in that style.
Fehlermeldung ZusammenfassungUmrechnen(Lesevorgang& l) {
    CAbrechnung& a = l.a;
    const zellen::Betrag total = CAbrechnungsLeser::BetragLesen(l.totalText, a.m_nStil);
    if (!total.Gelesen())
        return BetragFehler(total, l.totalText, l.summaryLine, "total-amount");
    a.m_nGesamtbetragCent = total.m_nCent;
    const std::pair<QStringView, QDate*> daten[] = {{l.depositText, &a.m_dateEinzahlung},
                                                    {l.beginText, &a.m_dateBeginn},
                                                    {l.endText, &a.m_dateEnde}};
    const char* namen[] = {"deposit-date", "settlement-start-date", "settlement-end-date"};
    for (std::size_t i = 0; i < std::size(daten); ++i) {
        const auto& [text, datum] = daten[i];
        if (text.isEmpty())
            continue;
        *datum = CAbrechnungsLeser::Datum(text, a.m_nStil);
        if (!datum->isValid())
            return QStringLiteral("Das Datum '%1' in Zeile %2 ('%3') ist kein gültiges Datum.")
                .arg(Gekuerzt(text), QString::number(l.summaryLine), QLatin1String(namen[i]));
    }
    return std::nullopt;
}

// Step 7: every row's amount in that style. Their magnitudes stay below the
// limit together with the payout's, so that no sum of any of them can lose a
// cent on its way through a double.
Fehlermeldung BetraegeUmrechnen(Lesevorgang& l) {
    CAbrechnung& a = l.a;
    qint64 magnitudes = std::abs(a.m_nGesamtbetragCent);
    for (std::size_t i = 0; i < a.m_arrZeilen.size(); ++i) {
        CAbrechnungsZeile& zeile = a.m_arrZeilen[i];
        const zellen::Betrag cents = CAbrechnungsLeser::BetragLesen(l.amountTexts[i], a.m_nStil);
        if (!cents.Gelesen())
            return BetragFehler(cents, l.amountTexts[i], zeile.m_nZeile, "amount");
        zeile.m_nBetragCent = cents.m_nCent;
        if (!l.postedTexts[i].isEmpty()) {
            zeile.m_nMonat = MonatDesDatums(l.postedTexts[i], a.m_nStil);
            if (zeile.m_nMonat == 0)
                return QStringLiteral(
                           "Das Datum '%1' in Zeile %2 ('posted-date') ist kein gültiges Datum.")
                    .arg(Gekuerzt(l.postedTexts[i]), QString::number(zeile.m_nZeile));
        }
        magnitudes += std::abs(cents.m_nCent);
        if (magnitudes > zellen::kGroessterBetragCent)
            return QStringLiteral("Die Beträge der Abrechnung sind zusammen zu groß, um "
                                  "sie auf den Cent genau zu buchen (ab Zeile %1).")
                .arg(zeile.m_nZeile);
    }
    return std::nullopt;
}

// The length of the valid UTF-8 sequence of two bytes or more at b (rest
// bytes left), or 0. Exactly the decoder's rule: no overlong forms, no
// surrogates, nothing above U+10FFFF; a looser test would find no stray byte
// where the decoder found one.
int LaengeDerUtf8Folge(const unsigned char* b, qsizetype rest) {
    const unsigned char c = b[0];
    int laenge = 0;
    unsigned char zweitesVon = 0x80, zweitesBis = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        laenge = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        laenge = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        laenge = 4;
    else
        return 0;
    if (c == 0xE0)
        zweitesVon = 0xA0;
    else if (c == 0xED)
        zweitesBis = 0x9F;
    else if (c == 0xF0)
        zweitesVon = 0x90;
    else if (c == 0xF4)
        zweitesBis = 0x8F;
    if (rest < laenge || b[1] < zweitesVon || b[1] > zweitesBis)
        return 0;
    for (int k = 2; k < laenge; ++k)
        if ((b[k] & 0xC0) != 0x80)
            return 0;
    return laenge;
}

// Step 1. A report that is UTF-8 but for a stray byte (a line pasted from
// elsewhere) stays UTF-8: read as Windows-1252 every umlaut of it would be
// garbled. The byte becomes a replacement character and the warning names
// its line. A file without any UTF-8 sequence is another code page.
QString TextDerDatei(const QByteArray& bytes, QString& warnung) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
        bytes.startsWith("\xEF\xBB\xBF"))
        return platform::DecodeFileText(bytes);
    // The common case in one pass: valid UTF-8 (ASCII included).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    qsizetype folgen = 0; // valid sequences of two bytes or more
    qsizetype ersteUngueltige = -1;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (b[i] < 0x80) {
            ++i;
            continue;
        }
        if (const int laenge = LaengeDerUtf8Folge(b + i, n - i); laenge > 0) {
            ++folgen;
            i += laenge;
            continue;
        }
        if (ersteUngueltige < 0)
            ersteUngueltige = i;
        ++i;
    }
    if (folgen == 0 || ersteUngueltige < 0)
        return platform::DecodeFileText(bytes);
    const qsizetype zeile = QByteArrayView(bytes).first(ersteUngueltige).count('\n') + 1;
    warnung =
        QStringLiteral("Die Datei ist in UTF-8 geschrieben, enthält aber in Zeile %1 ein Zeichen, "
                       "das kein gültiges UTF-8 ist. Es wurde durch '\uFFFD' ersetzt; bitte prüfen "
                       "Sie den Text dieser Zeile.")
            .arg(zeile);
    return text;
}

CAbrechnungsLeser::Ergebnis Fehlschlag(QString text) {
    CAbrechnungsLeser::Ergebnis ergebnis;
    ergebnis.m_strFehler = std::move(text);
    return ergebnis;
}

} // namespace

CAbrechnungsLeser::Ergebnis CAbrechnungsLeser::Lesen(const QByteArray& bytes) {
    using Schritt = Fehlermeldung (*)(Lesevorgang&);
    // The pipeline of the header comment; the first step that fails ends it.
    static constexpr Schritt kSchritte[] = {
        KopfLesen,     ZusammenfassungLesen,     ZeilenLesen,
        StilBestimmen, ZusammenfassungUmrechnen, BetraegeUmrechnen};
    Ergebnis ergebnis;
    ergebnis.m_abrechnung.m_strText = TextDerDatei(bytes, ergebnis.m_strWarnung); // step 1
    Lesevorgang lauf(ergebnis.m_abrechnung);
    for (Schritt schritt : kSchritte)
        if (Fehlermeldung fehler = schritt(lauf))
            return Fehlschlag(std::move(*fehler));
    ergebnis.m_bGelesen = true;
    return ergebnis;
}

CAbrechnungsLeser::Ergebnis CAbrechnungsLeser::LesenDatei(const QString& path) {
    CImportDateien::Inhalt datei = CImportDateien::Lesen(path, CImportDateien::Art::Abrechnung);
    if (!datei.m_bGelesen)
        return Fehlschlag(std::move(datei.m_strFehler));
    return Lesen(datei.m_bytes);
}
