#include "datev_export.h"

#include "booking_store.h"
#include "booking_text.h"

#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <utility>

namespace fibulon {
namespace {

constexpr int kColumnCount = 125;
constexpr int kHeaderFieldCount = 31;
constexpr int kBuchungstextLength = 60;
constexpr int kBelegfeldLength = 36;

// Column positions (from 0) of the fields a row fills.
enum Column {
    kUmsatz = 0,
    kSollHaben = 1,
    kWkzUmsatz = 2,
    kKonto = 6,
    kGegenkonto = 7,
    kBuSchluessel = 8,
    kBelegdatum = 9,
    kBelegfeld1 = 10,
    kBuchungstext = 13,
    kEuLand = 39,
    kEuSteuersatz = 40,
    kEuLandUrsprung = 122
};

// DATEV's Umsatz has at most 10 digits before the comma.
constexpr qint64 kLargestUmsatzCents = 9999999999LL * 100 + 99;
// Its Kurs at most 5 (the format checker's Z 5,6; DATEV's own rate table
// takes as many).
constexpr int kLargestKursDigits = 5;

bool IsBelegfeldCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           QStringView(u"$&*+-/").contains(c);
}

// The tax key DATEV needs on a line of an account without automatic
// function that carries tax; empty when none is known. The one- and
// two-digit keys (USt 19 % 3, 7 % 2; VSt 19 % 9, 7 % 8; § 13b 19 % 94,
// 7 % 91) as in Lexware's table of DATEV-Steuerschlüssel (FAQ 000002619,
// column from 01.01.2021) and DATEV's own list of tax keys (help document
// 9247333: the two-digit keys stay valid beside the three-digit ones). An
// OSS line takes the books' key: 10 by default, the key DATEV's SKR03 names
// for its accounts 8320 to 8329, which have no automatic function ("Diese
// Konten können mit BU-Schlüssel 10 bebucht werden. Das EU-Land und der
// ausländische Steuersatz werden über das EU-Fenster eingegeben.").
QByteArray BuSchluessel(const Account& account, const DatevSettings& settings) {
    const int rate = account.presetTaxRate;
    switch (account.taxKind) {
    case TaxKind::OutputVat:
        return rate == 19 ? "3" : rate == 7 ? "2" : "";
    case TaxKind::InputVat:
        return rate == 19 ? "9" : rate == 7 ? "8" : "";
    case TaxKind::ReverseChargeEu:
    case TaxKind::ReverseChargeOther:
        return rate == 19 ? "94" : rate == 7 ? "91" : "";
    case TaxKind::Oss:
        return settings.ossSchluessel;
    default:
        return "";
    }
}

// DATEV writes Greece as EL, as the EU does.
QString DatevCountry(const QString& country) {
    return country == QLatin1String("GR") ? QStringLiteral("EL") : country;
}

QString AmountDate(QDate date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Digits of a rate before its comma.
int KursDigits(const LineForeign& foreign) {
    qint64 units = foreign.rateDigits;
    for (int i = 0; i < foreign.rateDecimals; ++i)
        units /= 10;
    int digits = 1;
    for (units /= 10; units != 0; units /= 10)
        ++digits;
    return digits;
}

// The rate as the line wrote it, with at least the two decimals DATEV's
// Kurs asks for: "0,8500", "11,00".
QByteArray DatevKurs(const LineForeign& foreign) {
    QByteArray text = foreign.RateText().toLatin1();
    if (foreign.rateDecimals == 0)
        text += ",00";
    else if (foreign.rateDecimals == 1)
        text += '0';
    return text;
}

// Windows-1252 bytes 0x80 to 0x9F; the others are Latin-1. 0 = unassigned.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char Windows1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] != 0 && kWindows1252High[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

DatevExport::DatevExport(const DatevSettings& settings, QString currency, QDate from, QDate to,
                         QDateTime created, const Books* books)
    : m_settings(settings), m_currency(std::move(currency)), m_from(from), m_to(to),
      m_created(std::move(created)), m_books(books),
      m_currencyField('"' + m_currency.toLatin1() + '"') {}

const QStringList& DatevExport::ColumnNames() {
    static const QStringList names = [] {
        QStringList list = {QStringLiteral("Umsatz (ohne Soll/Haben-Kz)"),
                            QStringLiteral("Soll/Haben-Kennzeichen"),
                            QStringLiteral("WKZ Umsatz"),
                            QStringLiteral("Kurs"),
                            QStringLiteral("Basis-Umsatz"),
                            QStringLiteral("WKZ Basis-Umsatz"),
                            QStringLiteral("Konto"),
                            QStringLiteral("Gegenkonto (ohne BU-Schlüssel)"),
                            QStringLiteral("BU-Schlüssel"),
                            QStringLiteral("Belegdatum"),
                            QStringLiteral("Belegfeld 1"),
                            QStringLiteral("Belegfeld 2"),
                            QStringLiteral("Skonto"),
                            QStringLiteral("Buchungstext"),
                            QStringLiteral("Postensperre"),
                            QStringLiteral("Diverse Adressnummer"),
                            QStringLiteral("Geschäftspartnerbank"),
                            QStringLiteral("Sachverhalt"),
                            QStringLiteral("Zinssperre"),
                            QStringLiteral("Beleglink")};
        for (int i = 1; i <= 8; ++i)
            list << QStringLiteral("Beleginfo – Art %1").arg(i)
                 << QStringLiteral("Beleginfo – Inhalt %1").arg(i);
        list << QStringLiteral("KOST1 – Kostenstelle") << QStringLiteral("KOST2 – Kostenstelle")
             << QStringLiteral("Kost Menge") << QStringLiteral("EU-Land u. UStID (Bestimmung)")
             << QStringLiteral("EU-Steuersatz (Bestimmung)")
             << QStringLiteral("Abw. Versteuerungsart") << QStringLiteral("Sachverhalt L+L")
             << QStringLiteral("Funktionsergänzung L+L")
             << QStringLiteral("BU 49 Hauptfunktionstyp")
             << QStringLiteral("BU 49 Hauptfunktionsnummer")
             << QStringLiteral("BU 49 Funktionsergänzung");
        for (int i = 1; i <= 20; ++i)
            list << QStringLiteral("Zusatzinformation – Art %1").arg(i)
                 << QStringLiteral("Zusatzinformation – Inhalt %1").arg(i);
        list << QStringLiteral("Stück") << QStringLiteral("Gewicht") << QStringLiteral("Zahlweise")
             << QStringLiteral("Forderungsart") << QStringLiteral("Veranlagungsjahr")
             << QStringLiteral("Zugeordnete Fälligkeit") << QStringLiteral("Skontotyp")
             << QStringLiteral("Auftragsnummer") << QStringLiteral("Buchungstyp")
             << QStringLiteral("USt-Schlüssel (Anzahlungen)")
             << QStringLiteral("EU-Mitgliedstaat (Anzahlungen)")
             << QStringLiteral("Sachverhalt L+L (Anzahlungen)")
             << QStringLiteral("EU-Steuersatz (Anzahlungen)")
             << QStringLiteral("Erlöskonto (Anzahlungen)") << QStringLiteral("Herkunft-Kz")
             << QStringLiteral("Leerfeld") << QStringLiteral("KOST-Datum")
             << QStringLiteral("SEPA-Mandatsreferenz") << QStringLiteral("Skontosperre")
             << QStringLiteral("Gesellschaftername") << QStringLiteral("Beteiligtennummer")
             << QStringLiteral("Identifikationsnummer") << QStringLiteral("Zeichnernummer")
             << QStringLiteral("Postensperre bis") << QStringLiteral("Bezeichnung")
             << QStringLiteral("Kennzeichen") << QStringLiteral("Festschreibung")
             << QStringLiteral("Leistungsdatum") << QStringLiteral("Datum Zuord.")
             << QStringLiteral("Fälligkeit") << QStringLiteral("Generalumkehr")
             << QStringLiteral("Steuersatz") << QStringLiteral("Land")
             << QStringLiteral("Abrechnungsreferent") << QStringLiteral("BVV-Position")
             << QStringLiteral("EU-Land u. UStID (Ursprung)")
             << QStringLiteral("EU-Steuersatz (Ursprung)") << QStringLiteral("Abw. Skontokonto");
        Q_ASSERT(list.size() == kColumnCount);
        return list;
    }();
    return names;
}

QByteArray DatevExport::ToWindows1252(const QString& text, bool* changed) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one character, one '?'
        const char byte = Windows1252Byte(c.unicode());
        if (byte == '?' && c != u'?' && changed)
            *changed = true;
        bytes += byte;
    }
    return bytes;
}

QString DatevExport::Belegfeld1(const QString& circle, qint64 number) {
    // Characters DATEV does not take there are written as %HH of their
    // UTF-8 bytes, '%' itself too: no two circles share a key.
    QString field;
    for (QChar c : circle.normalized(QString::NormalizationForm_C)) {
        if (IsBelegfeldCharacter(c)) {
            field += c;
            continue;
        }
        for (const char byte : QString(c).toUtf8())
            field += QStringLiteral("%%1")
                         .arg(static_cast<uchar>(byte), 2, 16, QLatin1Char('0'))
                         .toUpper();
    }
    const QString numberText = QString::number(number);
    return field.isEmpty() ? numberText : field + u'-' + numberText;
}

void DatevExport::AppendText(QByteArray& out, const QString& text, int maxLength,
                             int* changedTexts) const {
    QString normal = text.normalized(QString::NormalizationForm_C);
    bool changed = false;
    for (QChar& c : normal) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            c = u' ';
            changed = true;
        }
    }
    if (maxLength >= 0) {
        // A character outside the BMP becomes one '?', so it counts once.
        qsizetype cut = 0;
        for (int counted = 0; cut < normal.size() && counted < maxLength; ++counted)
            cut += normal.at(cut).isHighSurrogate() && cut + 1 < normal.size() ? 2 : 1;
        if (cut < normal.size()) {
            normal.truncate(cut);
            changed = true;
        }
    }
    out += '"';
    out += ToWindows1252(normal.replace(u'"', QStringLiteral("\"\"")), &changed);
    out += '"';
    if (changed)
        ++*changedTexts;
}

QByteArray DatevExport::HeaderLine() const {
    QStringList fields(kHeaderFieldCount);
    fields[0] = QStringLiteral("\"EXTF\"");
    fields[1] = QStringLiteral("700");
    fields[2] = QStringLiteral("21");
    fields[3] = QStringLiteral("\"Buchungsstapel\"");
    fields[4] = QStringLiteral("13");
    fields[5] = m_created.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    // 7: imported (left to DATEV)
    fields[7] = QStringLiteral("\"FB\""); // origin: fibulon
    fields[8] = QStringLiteral("\"fibulon\"");
    fields[9] = QStringLiteral("\"\"");
    fields[10] = QString::number(m_settings.beraternummer);
    fields[11] = QString::number(m_settings.mandantennummer);
    fields[12] = QDate(m_from.year(), 1, 1).toString(QStringLiteral("yyyyMMdd"));
    fields[13] = QString::number(m_settings.sachkontenlaenge);
    fields[14] = m_from.toString(QStringLiteral("yyyyMMdd"));
    fields[15] = m_to.toString(QStringLiteral("yyyyMMdd"));
    fields[16] = QStringLiteral("\"Buchungsstapel %1\"").arg(m_from.year());
    fields[17] = QStringLiteral("\"\""); // Diktatkürzel
    fields[18] = QStringLiteral("1");    // Buchungstyp: Finanzbuchführung
    fields[19] = QStringLiteral("0");    // Rechnungslegungszweck: unabhängig
    fields[20] = m_festschreibung ? QStringLiteral("1") : QStringLiteral("0");
    fields[21] = u'"' + m_currency + u'"';
    fields[23] = QStringLiteral("\"\"");   // Derivatskennzeichen
    fields[26] = QStringLiteral("\"03\""); // Sachkontenrahmen
    fields[29] = QStringLiteral("\"\"");
    fields[30] = QStringLiteral("\"\""); // Anwendungsinformation
    return ToWindows1252(fields.join(u';'));
}

QString DatevExport::Where(const BatchBooking& booking) const {
    return QStringLiteral("Buchung %1 (Beleg %2, %3)")
        .arg(QString::number(booking.id),
             Belegfeld1(booking.documentCircle, booking.documentNumber),
             AmountDate(booking.bookingDate));
}

QString DatevExport::TooLongAccount(const BatchBooking& booking, qint32 account) const {
    const int longest = m_settings.sachkontenlaenge + 1;
    int digits = 1;
    for (qint32 rest = account / 10; rest != 0; rest /= 10)
        ++digits;
    if (digits <= longest)
        return {};
    return QStringLiteral("%1: Das Konto %2 hat mehr als %3 Stellen; die Sachkontenlänge "
                          "der Buchhaltung ist %4 (Personenkonten eine Stelle mehr).")
        .arg(Where(booking), QString::number(account), QString::number(longest),
             QString::number(m_settings.sachkontenlaenge));
}

QString DatevExport::CheckBooking(const BatchBooking& booking) const {
    if (const QString problem = TooLongAccount(booking, booking.moneyAccount); !problem.isEmpty())
        return problem;
    if (booking.currency != m_currency)
        return QStringLiteral("%1: Die Buchung ist in %2, der Buchungsstapel in %3.")
            .arg(Where(booking), booking.currency, m_currency);
    if (Belegfeld1(booking.documentCircle, booking.documentNumber).size() > kBelegfeldLength)
        return QStringLiteral("%1: Belegkreis und Belegnummer ergeben mehr als %2 Zeichen für "
                              "Belegfeld 1; bitte einen kürzeren Belegkreis verwenden.")
            .arg(Where(booking), QString::number(kBelegfeldLength));
    return {};
}

QString DatevExport::CheckLine(const BatchBooking& booking, qint32 accountNumber, qint64 cents,
                               const LineForeign& foreign, const Account* account) const {
    if (const QString problem = TooLongAccount(booking, accountNumber); !problem.isEmpty())
        return problem;
    if (cents > kLargestUmsatzCents || cents < -kLargestUmsatzCents)
        return QStringLiteral("%1: Der Betrag %2 hat mehr als 10 Stellen vor dem Komma; DATEV "
                              "nimmt ihn nicht an.")
            .arg(Where(booking), FormatCents(cents));
    if (foreign.IsSet() && (foreign.originalCents > kLargestUmsatzCents ||
                            foreign.originalCents < -kLargestUmsatzCents))
        return QStringLiteral("%1: Der Betrag %2 %3 hat mehr als 10 Stellen vor dem Komma; DATEV "
                              "nimmt ihn nicht an.")
            .arg(Where(booking), FormatCents(foreign.originalCents), foreign.currency);
    if (foreign.IsSet() && KursDigits(foreign) > kLargestKursDigits)
        return QStringLiteral("%1: Der Kurs %2 für %3 hat mehr als %4 Stellen vor dem Komma; "
                              "DATEV nimmt ihn nicht an.")
            .arg(Where(booking), foreign.RateText(), foreign.currency,
                 QString::number(kLargestKursDigits));
    if (account && account->automaticFunction == 0 && IsTaxable(account->taxKind) &&
        BuSchluessel(*account, m_settings).isEmpty())
        return QStringLiteral("%1: Für Konto %2 (ohne Automatikfunktion, %3 %) kennt fibulon "
                              "keinen BU-Schlüssel.")
            .arg(Where(booking), QString::number(account->number),
                 QString::number(account->presetTaxRate));
    return {};
}

// Fields 1 to 6, each with the ';' after it. A line converted from another
// currency goes as DATEV describes a Umsatz in a foreign currency: the
// original and its currency first, then the rate (units per euro, as the
// line has it) and the booked euros as Basis-Umsatz in the book's currency.
// Its sign is the euros' (the check made sure the original has the same).
void DatevExport::AppendUmsatzFields(Row& row, qint64 cents, const LineForeign& foreign) const {
    const auto put = [&row](QByteArrayView bytes) { row.append(bytes.data(), bytes.size()); };
    AppendCents(row, foreign.IsSet() ? foreign.originalCents : cents);
    // A positive line is revenue: the money account receives it.
    put(cents > 0 ? ";\"S\";" : ";\"H\";");
    if (!foreign.IsSet()) {
        put(m_currencyField);
        put(";;;;");
        return;
    }
    row.append('"');
    put(foreign.currency.toLatin1());
    put("\";");
    put(DatevKurs(foreign));
    row.append(';');
    AppendCents(row, cents);
    row.append(';');
    put(m_currencyField);
    row.append(';');
}

// "1234,56" without sign.
void DatevExport::AppendCents(Row& row, qint64 cents) {
    const quint64 magnitude = cents < 0 ? -static_cast<quint64>(cents) : cents;
    char number[24];
    const char* end = std::to_chars(number, number + sizeof number, magnitude / 100).ptr;
    row.append(number, end - number);
    const char hundredths[3] = {',', static_cast<char>('0' + magnitude % 100 / 10),
                                static_cast<char>('0' + magnitude % 10)};
    row.append(hundredths, 3);
}

void DatevExport::AppendRow(QByteArray& out, const BatchBooking& booking, qint32 accountNumber,
                            qint64 cents, QByteArrayView utf8Text, const LineTax& tax,
                            const LineForeign& foreign, const Account* account,
                            const QByteArray& bookingFields, int* changedTexts) const {
    // The row is put together on the stack and appended to the file's bytes
    // at once: a million rows of 125 fields each.
    Row row;
    const auto put = [&row](QByteArrayView bytes) { row.append(bytes.data(), bytes.size()); };
    char number[24];
    const auto putNumber = [&](quint64 value) {
        put(QByteArrayView(number, std::to_chars(number, number + sizeof number, value).ptr));
    };
    AppendUmsatzFields(row, cents, foreign);
    putNumber(static_cast<quint32>(booking.moneyAccount));
    row.append(';');
    putNumber(static_cast<quint32>(accountNumber));
    row.append(';');
    // The tax key only where DATEV cannot take it from an automatic account.
    if (account && account->automaticFunction == 0 && IsTaxable(account->taxKind))
        put(BuSchluessel(*account, m_settings));
    row.append(';');
    put(bookingFields); // Belegdatum;Belegfeld 1
    put(";;;");
    if (!AppendPlainText(row, utf8Text, kBuchungstextLength)) {
        QByteArray text;
        AppendText(text, QString::fromUtf8(utf8Text), kBuchungstextLength, changedTexts);
        put(text);
    }
    // Fields 15 to 39 are empty, those after the EU-Steuersatz up to the
    // country of origin, and the last two.
    static const QByteArray emptyBeforeEuLand(kEuLand - kBuchungstext, ';');
    static const QByteArray emptyBeforeUrsprung(kEuLandUrsprung - kEuSteuersatz, ';');
    static const QByteArray emptyAfterUrsprung(kColumnCount - 1 - kEuLandUrsprung, ';');
    put(emptyBeforeEuLand);
    if (tax.IsOss()) {
        row.append('"');
        put(DatevCountry(tax.country).toLatin1());
        put("\";");
        put(FormatRate(tax.rateHundredths).toLatin1());
        if (tax.rateHundredths % 100 == 0)
            put(",00");
        else if (tax.rateHundredths % 10 == 0)
            row.append('0');
    } else if (!tax.buyerVatId.isEmpty()) {
        // An intra-EU business buyer: DATEV's column names its VAT id here.
        row.append('"');
        put(tax.buyerVatId.toLatin1());
        put("\";");
    } else {
        row.append(';');
    }
    put(emptyBeforeUrsprung);
    // DATEV asks for the sender's country beside destination and rate.
    if (tax.IsOss()) {
        const QByteArray origin =
            tax.origin.isEmpty() ? QByteArray("DE") : DatevCountry(tax.origin).toLatin1();
        row.append('"');
        put(origin);
        row.append('"');
    }
    put(emptyAfterUrsprung);
    put("\r\n");
    out.append(row.constData(), row.size());
}

// Most texts are short and in Latin-1 without quotes or control characters:
// such a text is already NFC (no combining mark follows) and its Windows-1252
// bytes are its code points, so it is copied from the UTF-8 bytes without a
// string of its own. False, writing nothing, for any other text.
bool DatevExport::AppendPlainText(Row& out, QByteArrayView utf8, int maxLength) {
    const qsizetype start = out.size();
    out.append('"');
    int characters = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<uchar>(utf8[i]);
        char latin1 = 0;
        if (byte >= 0x20 && byte < 0x7f && byte != '"') {
            latin1 = static_cast<char>(byte);
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size()) {
            const auto next = static_cast<uchar>(utf8[i + 1]);
            const uint code = ((byte & 0x1F) << 6) | (next & 0x3F);
            if ((next & 0xC0) != 0x80 || code < 0xA0) {
                out.resize(start);
                return false;
            }
            latin1 = static_cast<char>(code);
            ++i;
        } else {
            out.resize(start);
            return false;
        }
        if (++characters > maxLength) {
            out.resize(start);
            return false;
        }
        out.append(latin1);
    }
    out.append('"');
    return true;
}

QByteArray DatevExport::Start(QString* error) const {
    if (m_currency.size() != 3 || !std::all_of(m_currency.cbegin(), m_currency.cend(),
                                               [](QChar c) { return c >= u'A' && c <= u'Z'; })) {
        *error = QStringLiteral("Die Währung '%1' der Buchhaltung ist kein ISO-Währungscode aus "
                                "drei Großbuchstaben; DATEV nimmt sie nicht an.")
                     .arg(m_currency);
        return {};
    }
    return HeaderLine() + "\r\n" + ToWindows1252(ColumnNames().join(u';')) + "\r\n";
}

bool DatevExport::AppendLine(QByteArray& out, const BatchBooking& booking,
                             QByteArray& bookingFields, qint32 accountNumber, qint64 cents,
                             QByteArrayView utf8Text, const LineTax& tax,
                             const LineForeign& foreign, Result& counts, QString* error) const {
    if (cents == 0)
        return true;
    if (bookingFields.isEmpty()) {
        // The first row of a booking: what holds for all its rows.
        if (const QString problem = CheckBooking(booking); !problem.isEmpty()) {
            *error = problem;
            return false;
        }
        const QDate date = booking.bookingDate;
        bookingFields += static_cast<char>('0' + date.day() / 10);
        bookingFields += static_cast<char>('0' + date.day() % 10);
        bookingFields += static_cast<char>('0' + date.month() / 10);
        bookingFields += static_cast<char>('0' + date.month() % 10);
        bookingFields +=
            ";\"" + Belegfeld1(booking.documentCircle, booking.documentNumber).toLatin1() + '"';
    }
    const Account* account = m_books ? m_books->FindAccount(accountNumber) : nullptr;
    if (const QString problem = CheckLine(booking, accountNumber, cents, foreign, account);
        !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    AppendRow(out, booking, accountNumber, cents, utf8Text, tax, foreign, account, bookingFields,
              &counts.changedTexts);
    ++counts.rows;
    return true;
}

std::optional<QByteArray> DatevExport::Build(const QList<BatchBooking>& bookings, Result* result,
                                             QString* error) const {
    QByteArray out = Start(error);
    if (out.isEmpty())
        return std::nullopt;
    Result counts;
    for (const BatchBooking& booking : bookings) {
        if (booking.bookingDate < m_from || booking.bookingDate > m_to)
            continue;
        QByteArray bookingFields;
        for (const BatchLine& line : booking.lines) {
            if (!AppendLine(out, booking, bookingFields, line.account, line.amountCents,
                            line.text.toUtf8(), line.tax, line.foreign, counts, error))
                return std::nullopt;
        }
    }
    if (result)
        *result = counts;
    return out;
}

std::optional<QByteArray> DatevExport::Build(BookingStore& store,
                                             const QList<BatchBooking>& headers, Result* result,
                                             QString* error, QIODevice* sink) const {
    // A million rows make a file of a few hundred megabytes: handed on in
    // pieces, it is never held whole, nor copied as it grows.
    constexpr qsizetype kPiece = 1 << 20;
    QByteArray out = Start(error);
    if (out.isEmpty())
        return std::nullopt;
    Result counts;
    qsizetype current = 0;
    QByteArray bookingFields;
    bool ok = true;
    const bool read = store.ForEachLine(m_from, m_to, [&](const BookingStore::LineRow& row) {
        if (current < headers.size() && headers.at(current).id != row.bookingId) {
            while (current < headers.size() && headers.at(current).id < row.bookingId)
                ++current;
            bookingFields.clear();
        }
        if (current >= headers.size() || headers.at(current).id != row.bookingId) {
            *error = QStringLiteral("Der Buchungsstapel enthält Zeilen ohne ihre Buchung %1.")
                         .arg(row.bookingId);
            return ok = false;
        }
        ok = AppendLine(out, headers.at(current), bookingFields, row.account, row.amountCents,
                        row.text, row.tax, row.foreign, counts, error);
        if (ok && sink && out.size() >= kPiece) {
            if (sink->write(out) != out.size()) {
                error->clear();
                return ok = false;
            }
            out.resize(0); // keeps its memory for the next piece
        }
        return ok;
    });
    if (!ok)
        return std::nullopt;
    if (!read) {
        *error = QStringLiteral("Der Buchungsstapel ist nicht lesbar.");
        return std::nullopt;
    }
    if (result)
        *result = counts;
    return out;
}

} // namespace fibulon
