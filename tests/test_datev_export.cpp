// fibulon --export-datev FILE: the stored bookings of one booking year as a
// DATEV Buchungsstapel (EXTF 700, category 21, format version 13). Checked
// byte for byte where the format fixes the bytes (header, column line,
// Windows-1252, CRLF), row by row for the bookings, and with hledger's CSV
// reader, whose per-account totals must equal the batch.
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "support/accounting_tools.h"
#include "support/private_bus.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Line {
    qint32 account;
    QString amount;
    QString text;
};

struct Booking {
    QString date;
    QString circle;
    qint64 number;
    qint32 moneyAccount;
    QString payout;
    QList<Line> lines;

    QString Text() const {
        QStringList text = {
            QStringLiteral("%1;16.03.2010;%2;%3;\"Auszahlung\";%4;%5;0;0;\"\";\"\";\"EUR\"")
                .arg(date, QuotedField(circle), QString::number(number), payout,
                     QString::number(moneyAccount))};
        for (const Line& line : lines)
            text << QStringLiteral(";;\"\";;%1;%2;;%3;0;\"\";\"\";\"EUR\"")
                        .arg(QuotedField(line.text), line.amount, QString::number(line.account));
        return text.join(u'\n');
    }
};

const QString kLongText =
    QStringLiteral("Sammelbuchung für die Bestellungen 302-1234567-1234567 und "
                   "302-7654321-7654321");

const QList<Booking> kBookings = {
    {QStringLiteral("15.03.2010"),
     QStringLiteral("AZ"),
     17,
     1200,
     QStringLiteral("27,90"),
     {{8400, QStringLiteral("23,00"), QStringLiteral("Bestellung 1")},
      {8400, QStringLiteral("15,49"), QStringLiteral("Bestellung 2")},
      {3100, QStringLiteral("-10,59"), QStringLiteral("Gebühren Amazon")}}},
    {QStringLiteral("31.12.2010"),
     QStringLiteral("Ü-Kasse 1"),
     5,
     1000,
     QStringLiteral("1.230,00"),
     {{8400, QStringLiteral("1.234,56"), QStringLiteral("Bestellung \"Sommer\"; 1\nZeile 2")},
      {8401, QStringLiteral("0,00"), QStringLiteral("null")},
      {4971, QStringLiteral("-4,56"), kLongText}}},
    {QStringLiteral("01.01.2010"),
     QStringLiteral("BANK"),
     1,
     1200,
     QStringLiteral("6,00"),
     {{8300, QStringLiteral("7,00"), QStringLiteral("€ 5 für Łódź 😀")},
      {3100, QStringLiteral("-1,00"), QString()}}},
};

// One row as the file must hold it (after decoding from Windows-1252).
struct ExpectedRow {
    const char* umsatz;
    const char* sollHaben;
    qint32 konto;
    qint32 gegenkonto;
    const char* belegdatum;
    const char* belegfeld1;
    QString buchungstext;
};

const QList<ExpectedRow> kRows = {
    {"23,00", "S", 1200, 8400, "1503", "AZ-17", QStringLiteral("Bestellung 1")},
    {"15,49", "S", 1200, 8400, "1503", "AZ-17", QStringLiteral("Bestellung 2")},
    {"10,59", "H", 1200, 3100, "1503", "AZ-17", QStringLiteral("Gebühren Amazon")},
    {"1234,56", "S", 1000, 8400, "3112", "%C3%9C-Kasse%201-5",
     QStringLiteral("Bestellung \"Sommer\"; 1 Zeile 2")},
    // the 0,00 line has no row
    {"4,56", "H", 1000, 4971, "3112", "%C3%9C-Kasse%201-5", kLongText.left(60)},
    {"7,00", "S", 1200, 8300, "0101", "BANK-1", QStringLiteral("€ 5 für ?ód? ?")},
    {"1,00", "H", 1200, 3100, "0101", "BANK-1", QString()},
};

// Splits one line of the file: ';' between fields, '"' around texts, ""
// inside for one '"'.
QStringList SplitFields(const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    return fields << field;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Cents of "1246,91" or "-10,59" (hledger's CSV balance output).
qint64 Cents(QString text) {
    text.remove(u'.').remove(QStringLiteral("EUR")).remove(u' ');
    const bool negative = text.startsWith(u'-');
    const QStringList parts = text.mid(negative ? 1 : 0).split(u',');
    const qint64 cents =
        parts.at(0).toLongLong() * 100 + parts.value(1).leftJustified(2, u'0').toLongLong();
    return negative ? -cents : cents;
}

class DatevExport : public ::testing::Test {
protected:
    void SetUp() override {
        PrivateBusOptions options;
        options.books.documentCircles << std::pair{QStringLiteral("Ü-Kasse 1"), 5};
        options.books.accounts.append({10000, QStringLiteral("Debitor Amazon"), 2, 0, 0, 0});
        options.books.extraIni =
            QStringLiteral("\n[DATEV]\nBeraternummer=29098\nMandantennummer=55003\n");
        ASSERT_TRUE(m_bus.Start(options));
        ASSERT_TRUE(m_document.AttachRunning());
        ASSERT_TRUE(m_booking.AttachDispatch(m_document, m_document.GetBookingInterface()));
        for (const Booking& booking : kBookings)
            ASSERT_EQ(m_booking.PostBookingText(booking.Text()), 0) << booking.Text().toStdString();
        ASSERT_TRUE(m_bus.KillHost());
    }

    ToolRun Export(const QString& file, const QStringList& extra = {}, bool withBooks = true) {
        QStringList arguments = {QStringLiteral("--data"), m_bus.DataFolder(),
                                 QStringLiteral("--export-datev"), file};
        if (withBooks)
            arguments << QStringLiteral("--books") << m_bus.BooksPath();
        return RunTool(QStringLiteral(FIBULON_EXE), arguments + extra);
    }
    QString Path(const char* name) const { return m_bus.TempPath() + u'/' + QLatin1String(name); }
    // The file as UTF-8, decoded by iconv.
    QString Decoded(const QString& path) {
        const ToolRun iconv =
            RunTool(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"),
                                              QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
        EXPECT_EQ(iconv.exitCode, 0) << iconv.err.toStdString();
        return iconv.out;
    }

    PrivateBus m_bus;
    HostDocument m_document;
    HostBookingInterface m_booking;
};

TEST_F(DatevExport, HeaderColumnsAndRowsOfTheBookingYear) {
    const QString file = Path("EXTF_Buchungsstapel.csv");
    const ToolRun run = Export(file);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("7 Buchungszeilen, 01.01.2010 bis 31.12.2010")))
        << run.out.toStdString();

    QStringList lines = Decoded(file).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.takeLast(), QString()) << "every line ends with CRLF";
    ASSERT_EQ(lines.size(), 2 + kRows.size());

    // Line 1: the header.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"EXTF\";700;21;\"Buchungsstapel\";13;")));
    const QStringList header = SplitFields(lines[0]);
    ASSERT_EQ(header.size(), 31);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{17}$")).match(header[5]).hasMatch())
        << header[5].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{2}$")).match(header[7]).hasMatch())
        << header[7].toStdString();
    const std::pair<int, const char*> fixed[] = {
        {6, ""},   {10, "29098"},    {11, "55003"},    {12, "20100101"},
        {13, "4"}, {14, "20100101"}, {15, "20101231"}, {18, "1"},
        {19, "0"}, {20, "0"},        {21, "EUR"},      {26, "03"},
    };
    for (const auto& [index, value] : fixed)
        EXPECT_EQ(header[index], QString::fromUtf8(value)) << "header field " << index + 1;
    EXPECT_LE(header[16].size(), 30);

    // Line 2: the column names, unquoted.
    const QStringList columns = lines[1].split(u';');
    ASSERT_EQ(columns.size(), 125);
    const std::pair<int, const char*> names[] = {
        {1, "Umsatz (ohne Soll/Haben-Kz)"},
        {2, "Soll/Haben-Kennzeichen"},
        {3, "WKZ Umsatz"},
        {4, "Kurs"},
        {5, "Basis-Umsatz"},
        {6, "WKZ Basis-Umsatz"},
        {7, "Konto"},
        {8, "Gegenkonto (ohne BU-Schlüssel)"},
        {9, "BU-Schlüssel"},
        {10, "Belegdatum"},
        {11, "Belegfeld 1"},
        {14, "Buchungstext"},
        {21, "Beleginfo – Art 1"},
        {37, "KOST1 – Kostenstelle"},
        {48, "Zusatzinformation – Art 1"},
        {87, "Zusatzinformation – Inhalt 20"},
        {88, "Stück"},
        {114, "Festschreibung"},
        {115, "Leistungsdatum"},
        {125, "Abw. Skontokonto"},
    };
    for (const auto& [position, name] : names)
        EXPECT_EQ(columns[position - 1], QString::fromUtf8(name)) << "column " << position;
    EXPECT_EQ(QSet<QString>(columns.begin(), columns.end()).size(), 125) << "no name twice";

    // Lines 3 on: one row per split or fee line.
    for (qsizetype i = 0; i < kRows.size(); ++i) {
        SCOPED_TRACE(i);
        const ExpectedRow& row = kRows[i];
        QStringList fields = SplitFields(lines[2 + i]);
        ASSERT_EQ(fields.size(), 125);
        EXPECT_EQ(fields[0], QString::fromUtf8(row.umsatz));
        EXPECT_EQ(fields[1], QString::fromUtf8(row.sollHaben));
        EXPECT_EQ(fields[2], QStringLiteral("EUR"));
        EXPECT_EQ(fields[6], QString::number(row.konto));
        EXPECT_EQ(fields[7], QString::number(row.gegenkonto));
        EXPECT_EQ(fields[8], QString()) << "no BU-Schlüssel";
        EXPECT_EQ(fields[9], QString::fromUtf8(row.belegdatum));
        EXPECT_EQ(fields[10], QString::fromUtf8(row.belegfeld1));
        EXPECT_EQ(fields[13], row.buchungstext);
        for (int f : {0, 1, 2, 6, 7, 9, 10, 13})
            fields[f].clear();
        EXPECT_EQ(fields.join(QString()), QString()) << "all other fields empty";
    }
}

TEST_F(DatevExport, WindowsCodePageCrlfAndQuotedTextsByteForByte) {
    const QString file = Path("stapel.csv");
    ASSERT_EQ(Export(file).exitCode, 0);
    const QByteArray bytes = ReadAll(file);
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << "no bare line feed";
    EXPECT_EQ(bytes.count("\r"), bytes.count("\r\n")) << "no bare carriage return";
    for (char unassigned : {'\x81', '\x8d', '\x8f', '\x90', '\x9d'})
        EXPECT_FALSE(bytes.contains(unassigned));
    EXPECT_TRUE(bytes.contains("Gegenkonto (ohne BU-Schl\xfc"
                               "ssel)"));
    EXPECT_TRUE(bytes.contains("Beleginfo \x96 Art 1")) << "en dash";
    EXPECT_TRUE(bytes.contains("\"\x80 5 f\xfcr ?\xf3"
                               "d? ?\""))
        << "euro sign and '?' for the rest";
    EXPECT_TRUE(bytes.contains(";\"Bestellung \"\"Sommer\"\"; 1 Zeile 2\";")) << "quotes doubled";
}

TEST_F(DatevExport, HledgersCsvReaderFindsTheBatchsTotalsPerAccount) {
    const QString file = Path("stapel.csv");
    ASSERT_EQ(Export(file).exitCode, 0);
    const QString utf8 = Path("stapel-utf8.csv");
    {
        QFile out(utf8);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Decoded(file).toUtf8());
    }
    const QString rules = Path("stapel.rules");
    {
        QFile out(rules);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("skip 2\n"
                  "separator ;\n"
                  "decimal-mark ,\n"
                  "fields umsatz, sh, wkz, kurs, basisumsatz, wkzbasis, konto, gegenkonto, bu, "
                  "belegdatum, belegfeld1, belegfeld2, skonto, buchungstext\n"
                  "date %belegdatum.2010\n"
                  "date-format %d%m.%Y\n"
                  "amount %umsatz\n"
                  "if %sh ^H$\n"
                  "  amount -%umsatz\n"
                  "account1 %konto\n"
                  "account2 %gegenkonto\n"
                  "description %buchungstext\n");
    }
    const ToolRun balance = RunTool(
        QStringLiteral("hledger"),
        {QStringLiteral("-f"), QStringLiteral("csv:") + utf8, QStringLiteral("--rules-file"), rules,
         QStringLiteral("bal"), QStringLiteral("-N"), QStringLiteral("-O"), QStringLiteral("csv")});
    ASSERT_EQ(balance.exitCode, 0) << balance.err.toStdString();
    QMap<QString, qint64> read;
    for (const QString& line : balance.out.split(u'\n', Qt::SkipEmptyParts).mid(1)) {
        const QStringList fields = line.split(QStringLiteral("\",\""));
        read[fields.value(0).remove(u'"')] = Cents(fields.value(1).remove(u'"'));
    }

    // The batch: the money account takes each payout, each line's account
    // the line's amount negated.
    QMap<QString, qint64> batch;
    for (const Booking& booking : kBookings) {
        batch[QString::number(booking.moneyAccount)] += Cents(booking.payout);
        for (const Line& line : booking.lines)
            batch[QString::number(line.account)] -= Cents(line.amount);
    }
    for (const QString& account : batch.keys()) {
        if (batch.value(account) == 0)
            batch.remove(account);
    }
    EXPECT_EQ(read, batch) << balance.out.toStdString();
}

struct RangeCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* output; // in stdout on success, in stderr otherwise
};

const RangeCase kRanges[] = {
    {"March",
     {QStringLiteral("--from"), QStringLiteral("01.03.2010"), QStringLiteral("--to"),
      QStringLiteral("31.03.2010")},
     0,
     "3 Buchungszeilen, 01.03.2010 bis 31.03.2010"},
    {"FromOnlyRunsToTheYearsEnd",
     {QStringLiteral("--from"), QStringLiteral("31.12.2010")},
     0,
     "2 Buchungszeilen, 31.12.2010 bis 31.12.2010"},
    {"ToOnlyStartsAtTheYearsBeginning",
     {QStringLiteral("--to"), QStringLiteral("01.01.2010")},
     0,
     "2 Buchungszeilen, 01.01.2010 bis 01.01.2010"},
    {"AnotherYear",
     {QStringLiteral("--from"), QStringLiteral("01.01.2011")},
     0,
     "0 Buchungszeilen, 01.01.2011 bis 31.12.2011"},
    {"AcrossTheTurnOfTheYear",
     {QStringLiteral("--from"), QStringLiteral("01.12.2010"), QStringLiteral("--to"),
      QStringLiteral("31.01.2011")},
     1,
     "reicht über ein Buchungsjahr hinaus"},
    {"Backwards",
     {QStringLiteral("--from"), QStringLiteral("01.12.2010"), QStringLiteral("--to"),
      QStringLiteral("01.11.2010")},
     1,
     "beginnt nach seinem Ende"},
    {"NoDate",
     {QStringLiteral("--from"), QStringLiteral("2010-01-01")},
     1,
     "'2010-01-01' ist kein Datum der Form TT.MM.JJJJ."},
};

class DatevRange : public DatevExport, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DatevRange, SelectsByBookingDateWithinOneYear) {
    const RangeCase& c = GetParam();
    const QString file = Path("bereich.csv");
    const ToolRun run = Export(file, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE((c.exitCode == 0 ? run.out : run.err).contains(QString::fromUtf8(c.output)))
        << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(QFile::exists(file), c.exitCode == 0);
}

INSTANTIATE_TEST_SUITE_P(Ranges, DatevRange, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatevExport, WithoutBooksTheLatestBookingsYearAndTheDefaultNumbers) {
    const QString file = Path("ohne-buecher.csv");
    const ToolRun run = Export(file, {}, false);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList header = SplitFields(Decoded(file).section(QStringLiteral("\r\n"), 0, 0));
    ASSERT_EQ(header.size(), 31);
    EXPECT_EQ(header[10], QStringLiteral("1001"));
    EXPECT_EQ(header[11], QStringLiteral("1"));
    EXPECT_EQ(header[13], QStringLiteral("4")) << "the default Sachkontenlänge";
    EXPECT_EQ(header[14], QStringLiteral("20100101"));
    EXPECT_EQ(header[15], QStringLiteral("20101231"));
}

TEST_F(DatevExport, AnExistingFileOrInvalidDatevNumbersAreRefused) {
    const QString file = Path("vorhanden.csv");
    {
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("meins");
    }
    ToolRun run = Export(file);
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_TRUE(run.err.contains(QStringLiteral("gibt es schon"))) << run.err.toStdString();
    EXPECT_EQ(ReadAll(file), QByteArray("meins"));

    BooksDescription books = BooksDescription::Default();
    books.extraIni = QStringLiteral("\n[DATEV]\nBeraternummer=1000\n");
    ASSERT_TRUE(m_bus.WriteBooks(books));
    run = Export(Path("neu.csv"));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("Beraternummer '1000' ist ungültig (1001 bis 9999999)")))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("neu.csv")));
}

} // namespace
