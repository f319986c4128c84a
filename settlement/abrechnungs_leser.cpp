#include "settlement/abrechnungs_leser.h"

#include "money/ldstring.h"
#include "platform/text_decoding.h"

#include <QHash>

#include <array>
#include <cstdlib>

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
    kSpalten
};

constexpr std::array<const char*, kSpalten> kSpaltennamen = {
    "settlement-id",  "total-amount",       "currency",           "transaction-type",
    "order-id",       "amount-type",        "amount-description", "amount",
    "deposit-date",   "settlement-start-date", "settlement-end-date", "order-item-code",
    "sku"};

using Spaltenplan = std::array<int, kSpalten>; // column index per Spalte, -1 when absent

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

inline bool IstRand(QChar c) {
    return c.unicode() <= u' ' || (c.unicode() >= 0x80 && c.isSpace());
}

// A cell without white space at its ends, the common case, is taken as it
// is: trimming every cell of a large report costs more than splitting it.
inline QStringView Getrimmt(QStringView cell) {
    if (cell.isEmpty() || (!IstRand(cell.front()) && !IstRand(cell.back())))
        return cell;
    return cell.trimmed();
}

// The cells of one line, trimmed, with one pair of enclosing double quotes
// removed (a report saved again by a spreadsheet program may have them).
// One pass over the characters: most cells are short or empty, where a
// search call per cell costs more than looking at each character.
void Zellen(QStringView line, std::vector<QStringView>& cells) {
    cells.clear();
    const QChar* const data = line.data();
    const qsizetype size = line.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && data[i] != u'\t')
            continue;
        QStringView cell = Getrimmt(QStringView(data + start, i - start));
        if (cell.size() >= 2 && cell.front() == u'"' && cell.back() == u'"')
            cell = Getrimmt(cell.sliced(1, cell.size() - 2));
        cells.push_back(cell);
        start = i + 1;
    }
}

QStringView Zelle(const std::vector<QStringView>& cells, const Spaltenplan& plan, Spalte spalte) {
    const int index = plan[spalte];
    return index >= 0 && static_cast<std::size_t>(index) < cells.size() ? cells[index]
                                                                        : QStringView();
}

bool IstLeer(const std::vector<QStringView>& cells) {
    for (QStringView cell : cells)
        if (!cell.isEmpty())
            return false;
    return true;
}

std::optional<QString> Spaltenplan_(const std::vector<QStringView>& header, Spaltenplan& plan) {
    plan.fill(-1);
    for (std::size_t i = 0; i < header.size(); ++i) {
        for (int s = 0; s < kSpalten; ++s) {
            if (plan[s] < 0 &&
                header[i].compare(QLatin1String(kSpaltennamen[s]), Qt::CaseInsensitive) == 0) {
                plan[s] = static_cast<int>(i);
                break;
            }
        }
    }
    QStringList missing;
    for (int s = 0; s < kPflichtspalten; ++s)
        if (plan[s] < 0)
            missing << QStringLiteral("'%1'").arg(QLatin1String(kSpaltennamen[s]));
    if (missing.isEmpty())
        return std::nullopt;
    QString text = Fehler("Die Datei ist keine Amazon-Abrechnung im Format \"Flatfile V2\": ");
    if (missing.size() == 1)
        text += QStringLiteral("Es fehlt die Spalte %1.").arg(missing.first());
    else
        text += QStringLiteral("Es fehlen die Spalten %1.").arg(missing.join(QStringLiteral(", ")));
    if (header.size() <= 1)
        text += Fehler("\n\nDie Spalten einer Abrechnung sind durch Tabulatoren getrennt; "
                       "diese Datei hat in der ersten Zeile keinen Tabulator.");
    return text;
}

// A cell as a message quotes it: a long one is cut, so that a box stays readable.
QString Gekuerzt(QStringView cell) {
    constexpr qsizetype kLength = 60;
    return cell.size() <= kLength ? cell.toString() : cell.first(kLength).toString() + u'…';
}

// Every row names its currency; the exact spelling is tried before Qt folds the case.
bool IstEuro(QStringView currency) {
    return currency == u"EUR" || currency.compare(u"EUR", Qt::CaseInsensitive) == 0;
}

bool IstZiffer(QChar c) {
    return c >= u'0' && c <= u'9';
}

QString BetragFehler(QStringView text, int zeile, const char* spalte) {
    if (text.isEmpty())
        return QStringLiteral("In Zeile %1 fehlt der Betrag ('%2').")
            .arg(QString::number(zeile), QLatin1String(spalte));
    return QStringLiteral("Der Betrag '%1' in Zeile %2 ('%3') ist keine gültige Zahl.")
        .arg(Gekuerzt(text), QString::number(zeile), QLatin1String(spalte));
}

} // namespace

std::optional<qint64> CAbrechnungsLeser::BetragInCent(QStringView text, CZahlenstil stil) {
    const QChar decimal = stil == CZahlenstil::Europaeisch ? u',' : u'.';
    const QChar grouping = stil == CZahlenstil::Europaeisch ? u'.' : u',';
    QStringView rest = Getrimmt(text);
    bool negative = false;
    if (rest.startsWith(u'-')) {
        negative = true;
        rest = rest.sliced(1);
    }
    const qsizetype point = rest.indexOf(decimal);
    QStringView whole = point < 0 ? rest : rest.first(point);
    const QStringView fraction = point < 0 ? QStringView() : rest.sliced(point + 1);
    if (whole.isEmpty() || (point >= 0 && (fraction.isEmpty() || fraction.size() > 2)))
        return std::nullopt;

    // Grouping marks only between groups of exactly three digits.
    qint64 euros = 0;
    int digits = 0;
    int sinceMark = -1; // digits since the last grouping mark; -1 before the first
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QChar c = whole[i];
        if (c == grouping) {
            if (i == 0 || (sinceMark >= 0 && sinceMark != 3) || (sinceMark < 0 && digits > 3))
                return std::nullopt;
            sinceMark = 0;
            continue;
        }
        if (!IstZiffer(c))
            return std::nullopt;
        if (++digits > 12)
            return std::nullopt;
        euros = euros * 10 + (c.unicode() - u'0');
        if (sinceMark >= 0)
            ++sinceMark;
    }
    if (sinceMark >= 0 && sinceMark != 3)
        return std::nullopt;

    qint64 cents = 0;
    for (qsizetype i = 0; i < 2; ++i) {
        cents *= 10;
        if (i < fraction.size()) {
            if (!IstZiffer(fraction[i]))
                return std::nullopt;
            cents += fraction[i].unicode() - u'0';
        }
    }
    const qint64 value = euros * 100 + cents;
    if (value > kGroessterBetragCent)
        return std::nullopt;
    return negative ? -value : value;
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
        const qsizetype wanted = stil == CZahlenstil::Europaeisch ? (i == 2 ? 4 : 2) : (i == 0 ? 4 : 2);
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

CAbrechnungsLeser::Ergebnis CAbrechnungsLeser::Lesen(const QByteArray& bytes) {
    Ergebnis ergebnis;
    auto fehler = [&ergebnis](QString text) {
        ergebnis.m_bGelesen = false;
        ergebnis.m_abrechnung = CAbrechnung();
        ergebnis.m_strFehler = std::move(text);
        return std::move(ergebnis);
    };

    CAbrechnung& a = ergebnis.m_abrechnung;
    a.m_strText = platform::DecodeSettingsText(bytes);
    Zeilen zeilen(a.m_strText);
    std::vector<QStringView> cells;
    QStringView line;
    int number = 0;

    // Column names: the first line that is not empty.
    bool hasHeader = false;
    while (zeilen.Naechste(line, number)) {
        if (!line.trimmed().isEmpty()) {
            hasHeader = true;
            break;
        }
    }
    if (!hasHeader)
        return fehler(Fehler("Die Datei ist leer."));
    Zellen(line, cells);
    Spaltenplan plan;
    if (std::optional<QString> missing = Spaltenplan_(cells, plan))
        return fehler(*missing);

    // Summary: the first row after the column names.
    bool hasSummary = false;
    while (zeilen.Naechste(line, number)) {
        Zellen(line, cells);
        if (!IstLeer(cells)) {
            hasSummary = true;
            break;
        }
    }
    if (!hasSummary)
        return fehler(Fehler("Die Abrechnung enthält nach den Spaltenüberschriften keine Zeilen."));
    const int summaryLine = number;
    a.m_strAbrechnungsId = Zelle(cells, plan, kAbrechnungsId).toString();
    if (a.m_strAbrechnungsId.isEmpty())
        return fehler(QStringLiteral("In der Zusammenfassung der Abrechnung (Zeile %1) fehlt die "
                                     "Abrechnungsnummer ('settlement-id').")
                          .arg(summaryLine));
    a.m_strWaehrung = Zelle(cells, plan, kWaehrung).toString();
    if (!IstEuro(a.m_strWaehrung)) {
        if (a.m_strWaehrung.isEmpty())
            return fehler(QStringLiteral("In der Zusammenfassung der Abrechnung (Zeile %1) fehlt "
                                         "die Währung ('currency'). Gebucht wird in EUR.")
                              .arg(summaryLine));
        return fehler(QStringLiteral("Die Abrechnung lautet auf die Währung '%1'. Gebucht wird "
                                     "in EUR; Abrechnungen in anderen Währungen kann Saldino nicht "
                                     "einlesen.")
                          .arg(Gekuerzt(a.m_strWaehrung)));
    }
    const QStringView totalText = Zelle(cells, plan, kGesamtbetrag);
    const QStringView summaryAmount = Zelle(cells, plan, kBetrag);
    std::optional<CZahlenstil> stil;
    for (Spalte s : {kEinzahlung, kBeginn, kEnde}) {
        const QStringView date = Zelle(cells, plan, s);
        if (!stil && !date.isEmpty())
            stil = StilDesDatums(date);
    }
    const QStringView depositText = Zelle(cells, plan, kEinzahlung);

    // The rows with amounts; their amounts are read once the style is known.
    std::vector<QStringView> amountTexts;
    auto addRow = [&](int lineNumber) {
        CAbrechnungsZeile zeile;
        zeile.m_nZeile = lineNumber;
        zeile.m_strTransaktionsart = Zelle(cells, plan, kTransaktionsart);
        zeile.m_strBestellNr = Zelle(cells, plan, kBestellNr);
        zeile.m_strArtikel = Zelle(cells, plan, kArtikelCode);
        if (zeile.m_strArtikel.isEmpty())
            zeile.m_strArtikel = Zelle(cells, plan, kSku);
        zeile.m_strBetragsart = Zelle(cells, plan, kBetragsart);
        zeile.m_strBeschreibung = Zelle(cells, plan, kBeschreibung);
        a.m_arrZeilen.push_back(zeile);
        amountTexts.push_back(Zelle(cells, plan, kBetrag));
    };
    // A summary that carries an amount of its own is a row as well.
    if (!summaryAmount.isEmpty())
        addRow(summaryLine);
    while (zeilen.Naechste(line, number)) {
        Zellen(line, cells);
        if (IstLeer(cells))
            continue;
        const QStringView currency = Zelle(cells, plan, kWaehrung);
        if (!currency.isEmpty() && !IstEuro(currency))
            return fehler(QStringLiteral("Zeile %1 der Abrechnung lautet auf die Währung '%2'. "
                                         "Gebucht wird in EUR; Abrechnungen in anderen Währungen "
                                         "kann Saldino nicht einlesen.")
                              .arg(QString::number(number), Gekuerzt(currency)));
        addRow(number);
    }
    if (a.m_arrZeilen.empty())
        return fehler(Fehler("Die Abrechnung enthält keine Zeilen mit Beträgen."));

    if (!stil)
        stil = StilDesBetrags(totalText);
    for (std::size_t i = 0; !stil && i < amountTexts.size(); ++i)
        stil = StilDesBetrags(amountTexts[i]);
    a.m_nStil = stil.value_or(CZahlenstil::Europaeisch);

    const std::optional<qint64> total = BetragInCent(totalText, a.m_nStil);
    if (!total)
        return fehler(BetragFehler(totalText, summaryLine, "total-amount"));
    a.m_nGesamtbetragCent = *total;
    if (!depositText.isEmpty()) {
        a.m_dateEinzahlung = Datum(depositText, a.m_nStil);
        if (!a.m_dateEinzahlung.isValid())
            return fehler(QStringLiteral("Das Datum '%1' in Zeile %2 ('deposit-date') ist kein "
                                         "gültiges Datum.")
                              .arg(Gekuerzt(depositText), QString::number(summaryLine)));
    }

    // Their magnitudes stay below the limit together, so that no sum of any
    // of them can lose a cent on its way through a double.
    qint64 magnitudes = std::abs(a.m_nGesamtbetragCent);
    for (std::size_t i = 0; i < a.m_arrZeilen.size(); ++i) {
        CAbrechnungsZeile& zeile = a.m_arrZeilen[i];
        const std::optional<qint64> cents = BetragInCent(amountTexts[i], a.m_nStil);
        if (!cents)
            return fehler(BetragFehler(amountTexts[i], zeile.m_nZeile, "amount"));
        zeile.m_nBetragCent = *cents;
        magnitudes += std::abs(*cents);
        if (magnitudes > kGroessterBetragCent)
            return fehler(QStringLiteral("Die Beträge der Abrechnung sind zusammen zu groß, um "
                                         "sie auf den Cent genau zu buchen (ab Zeile %1).")
                              .arg(zeile.m_nZeile));
    }
    ergebnis.m_bGelesen = true;
    return ergebnis;
}
