#include "datev_export.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace fibulon {
namespace {

constexpr int kColumnCount = 125;
constexpr int kHeaderFieldCount = 31;
constexpr int kBuchungstextLength = 60;
constexpr int kBelegfeldLength = 36;

// Column positions (from 0) of the fields a row fills.
enum Column { kUmsatz = 0, kSollHaben = 1, kWkzUmsatz = 2, kKonto = 6, kGegenkonto = 7,
              kBelegdatum = 9, kBelegfeld1 = 10, kBuchungstext = 13 };

// A text field: no line breaks or other control characters, cut to its
// length (in Windows-1252 characters), inner quotes doubled.
QString Quoted(QString text, int maxLength = -1) {
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    if (maxLength >= 0) {
        // A character outside the BMP becomes one '?', so it counts once.
        qsizetype cut = 0;
        for (int counted = 0; cut < text.size() && counted < maxLength; ++counted)
            cut += text.at(cut).isHighSurrogate() && cut + 1 < text.size() ? 2 : 1;
        text.truncate(cut);
    }
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Amount without sign, decimal comma, no thousands points.
QString Umsatz(qint64 cents) {
    const quint64 magnitude = cents < 0 ? -static_cast<quint64>(cents) : cents;
    return QStringLiteral("%1,%2").arg(magnitude / 100).arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

bool IsBelegfeldCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           QStringView(u"$&%*+-/").contains(c);
}

// Circle and number in the characters DATEV allows there; when too long,
// the end with the number is kept.
QString Belegfeld1(const BatchBooking& booking) {
    QString circle;
    for (QChar c : booking.documentCircle) {
        if (IsBelegfeldCharacter(c))
            circle += c;
    }
    QString field = QString::number(booking.documentNumber);
    if (!circle.isEmpty())
        field = circle + u'-' + field;
    return field.right(kBelegfeldLength);
}

int Digits(qint64 number) {
    return static_cast<int>(QString::number(number).size());
}

// Windows-1252 bytes 0x80 to 0x9F; the others are Latin-1. 0 = unassigned.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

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

DatevExport::DatevExport(const DatevSettings& settings, int accountLength, QDate from, QDate to,
                         QDateTime created)
    : m_settings(settings), m_accountLength(accountLength), m_from(from), m_to(to),
      m_created(std::move(created)) {}

const QStringList& DatevExport::ColumnNames() {
    static const QStringList names = [] {
        QStringList list = {
            QStringLiteral("Umsatz (ohne Soll/Haben-Kz)"), QStringLiteral("Soll/Haben-Kennzeichen"),
            QStringLiteral("WKZ Umsatz"), QStringLiteral("Kurs"), QStringLiteral("Basisumsatz"),
            QStringLiteral("WKZ Basisumsatz"), QStringLiteral("Konto"),
            QStringLiteral("Gegenkonto (ohne BU-Schlüssel)"), QStringLiteral("BU-Schlüssel"),
            QStringLiteral("Belegdatum"), QStringLiteral("Belegfeld 1"), QStringLiteral("Belegfeld 2"),
            QStringLiteral("Skonto"), QStringLiteral("Buchungstext"), QStringLiteral("Postensperre"),
            QStringLiteral("Diverse Adressnummer"), QStringLiteral("Geschäftspartnerbank"),
            QStringLiteral("Sachverhalt"), QStringLiteral("Zinssperre"), QStringLiteral("Beleglink")};
        for (int i = 1; i <= 8; ++i)
            list << QStringLiteral("Beleginfo – Art %1").arg(i)
                 << QStringLiteral("Beleginfo – Inhalt %1").arg(i);
        list << QStringLiteral("KOST1 – Kostenstelle") << QStringLiteral("KOST2 – Kostenstelle")
             << QStringLiteral("Kost Menge") << QStringLiteral("EU-Land u. USt-IdNr.")
             << QStringLiteral("EU-Steuersatz") << QStringLiteral("Abw. Versteuerungsart")
             << QStringLiteral("Sachverhalt L+L") << QStringLiteral("Funktionsergänzung L+L")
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
             << QStringLiteral("EU-Mitgliedstaat u. UStID (Ursprung)")
             << QStringLiteral("EU-Steuersatz (Ursprung)") << QStringLiteral("Abw. Skontokonto");
        Q_ASSERT(list.size() == kColumnCount);
        return list;
    }();
    return names;
}

QByteArray DatevExport::ToWindows1252(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one character, one '?'
        bytes += Windows1252Byte(c.unicode());
    }
    return bytes;
}

int DatevExport::AccountLength(const QList<Account>& accounts,
                               const QList<BatchBooking>& bookings) {
    int length = 4;
    for (const Account& account : accounts)
        length = std::max(length, Digits(account.number));
    for (const BatchBooking& booking : bookings) {
        length = std::max(length, Digits(booking.moneyAccount));
        for (const BatchLine& line : booking.lines)
            length = std::max(length, Digits(line.account));
    }
    return length;
}

QString DatevExport::HeaderLine() const {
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
    fields[13] = QString::number(m_accountLength);
    fields[14] = m_from.toString(QStringLiteral("yyyyMMdd"));
    fields[15] = m_to.toString(QStringLiteral("yyyyMMdd"));
    fields[16] = Quoted(QStringLiteral("Buchungsstapel %1").arg(m_from.year()), 30);
    fields[17] = QStringLiteral("\"\""); // Diktatkürzel
    fields[18] = QStringLiteral("1");    // Buchungstyp: Finanzbuchführung
    fields[19] = QStringLiteral("0");    // Rechnungslegungszweck: unabhängig
    fields[20] = QStringLiteral("0");    // Festschreibung: nein
    fields[21] = QStringLiteral("\"EUR\"");
    fields[23] = QStringLiteral("\"\""); // Derivatskennzeichen
    fields[26] = QStringLiteral("\"03\""); // Sachkontenrahmen
    fields[29] = QStringLiteral("\"\"");
    fields[30] = QStringLiteral("\"\""); // Anwendungsinformation
    return fields.join(u';');
}

QString DatevExport::Row(const BatchBooking& booking, const BatchLine& line) const {
    QStringList fields(kColumnCount);
    fields[kUmsatz] = Umsatz(line.amountCents);
    // A positive line is revenue: the money account receives it.
    fields[kSollHaben] = line.amountCents > 0 ? QStringLiteral("\"S\"") : QStringLiteral("\"H\"");
    fields[kWkzUmsatz] = QStringLiteral("\"EUR\"");
    fields[kKonto] = QString::number(booking.moneyAccount);
    fields[kGegenkonto] = QString::number(line.account);
    fields[kBelegdatum] = booking.bookingDate.toString(QStringLiteral("ddMM"));
    fields[kBelegfeld1] = Quoted(Belegfeld1(booking));
    fields[kBuchungstext] = Quoted(line.text, kBuchungstextLength);
    return fields.join(u';');
}

QByteArray DatevExport::Build(const QList<BatchBooking>& bookings, int* rowCount) const {
    QString text = HeaderLine() + QStringLiteral("\r\n") + ColumnNames().join(u';') +
                   QStringLiteral("\r\n");
    int rows = 0;
    for (const BatchBooking& booking : bookings) {
        if (booking.bookingDate < m_from || booking.bookingDate > m_to)
            continue;
        for (const BatchLine& line : booking.lines) {
            if (line.amountCents == 0)
                continue;
            text += Row(booking, line) + QStringLiteral("\r\n");
            ++rows;
        }
    }
    if (rowCount)
        *rowCount = rows;
    return ToWindows1252(text);
}

} // namespace fibulon
