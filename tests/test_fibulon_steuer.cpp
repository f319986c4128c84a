// fibulon's tax-aware books, end to end against the real programs: the demo
// books' tax kinds split each line into net and VAT in the journal (checked
// with hledger's balances and ledger), the VAT return preview equals
// hledger's balances of the same journal, error 11 guards the OSS fields,
// the DATEV export carries the tax columns and refuses what DATEV would
// misread, and the journal survives a torn write, a restored backup and an
// including journal with its own commodity format.
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "support/accounting_tools.h"
#include "support/private_bus.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace {

// One split line: account, amount, text, the tax fields 9-11 as written
// and what follows the currency (fields 13 and 14, the origin).
struct Line {
    // The fields follow the order in which the tests write them in braces, so a plain sale needs
    // just {account, amount, text}. To give a tail, the tax before it has to be written out too,
    // as PfundAuszahlung does.
    qint32 account;
    // The amount is text with a decimal comma, because it goes into the booking as it stands: a
    // sale is positive, a fee or an expense negative, as in "-11,90". Cases with a malformed or
    // mismatched amount can therefore be written as easily as good ones.
    QString amount;
    QString text;
    // Rate 0, no country and no scheme stand for a line without OSS fields. The three fields are
    // one string, so a case can replace them together, even with a combination the host refuses.
    QString tax = QStringLiteral("0;\"\";\"\"");
    // The tail brings its own leading semicolon and is appended right behind the currency's
    // closing quote. Left empty, the line ends after field 12; From() makes it 14 fields and
    // Pfund() 17.
    QString tail = {};
};

// Fields 13 and 14: no buyer VAT id, the goods left from `origin`.
QString From(const char* origin) {
    return QStringLiteral(";\"\";\"%1\"").arg(QLatin1String(origin));
}

// Joins fields 9 to 11, so Oss("5,5", "FR") gives 5,5;"FR";"OSS". Nothing is checked here: the
// refusal cases pass rates such as "100" or "5.5" and countries such as "fr" through it unchanged.
QString Oss(const char* rate, const char* country) {
    return QStringLiteral("%1;\"%2\";\"OSS\"").arg(QLatin1String(rate), QLatin1String(country));
}

// One booking as the tests vary it; Text() turns it into what PostBookingText takes. The defaults
// describe an accepted header, so a test sets just what it is about. A test that posts several
// bookings into one circle gives each its own number.
struct Booking {
    QString date = QStringLiteral("15.03.2010");
    // The payout is written as given and not summed from the lines. Whoever changes a line's
    // amount must change the payout with it, otherwise the two sides of the booking no longer
    // match.
    QString payout;
    QList<Line> lines;
    QString mainText = QStringLiteral("Amazon Auszahlung");
    QString circle = QStringLiteral("AZ");
    qint64 number = 1;
    QString headerTax = QStringLiteral("0;\"\";\"\"");
    QString currency = QStringLiteral("EUR");

    // Writes the header first and then one row per line, joined by line feeds with none at the
    // end. Header and lines share the same layout of twelve fields: the amount is field 6, the
    // account field 8, the tax fields 9 to 11 and the currency field 12.
    QString Text() const {
        // The second date and the account 1200 are fixed, also for the April bookings. The values
        // go into one arg() call, which fills the places in a single pass, so a "%1" inside a text
        // would not be taken for a place; that form takes strings, hence QString::number.
        QStringList text = {QStringLiteral("%1;16.03.2010;%2;%3;%4;%5;1200;0;%6;\"%7\"")
                                .arg(date, QuotedField(circle), QString::number(number),
                                     QuotedField(mainText), payout, headerTax, currency)};
        // The line carries the currency of the header, so a test that books in CHF sets it once.
        // The account and the amount come from the line, while the fields that belong to the
        // header stay empty.
        for (const Line& line : lines)
            text << QStringLiteral(";;\"\";;%1;%2;;%3;%4;\"%5\"%6")
                        .arg(QuotedField(line.text), line.amount, QString::number(line.account),
                             line.tax, currency, line.tail);
        return text.join(u'\n');
    }
};

// Every kind of line the demo books know: domestic 19/7 % (with and without
// automatic function), OSS at whole and fractional rates, Greece, from a
// warehouse abroad, input VAT, reverse charge under § 13b Abs. 1 and Abs. 2,
// intra-EU delivery, export, sales not taxable in Germany, and untaxed
// accounts.
Booking EveryTaxKind() {
    // The braces fill date, payout and lines and leave the rest at the defaults. The positive
    // lines add up to 282,38 and the negative ones to 39,40, which leaves the payout of 242,98.
    // Several tests rest on these very amounts, so a changed line changes their expected figures
    // as well.
    return {QStringLiteral("15.03.2010"),
            QStringLiteral("242,98"),
            {{8400, QStringLiteral("10,00"), QStringLiteral("Inland 19")},
             {8401, QStringLiteral("11,90"), QStringLiteral("Inland ohne Automatik")},
             {8300, QStringLiteral("10,70"), QStringLiteral("Buch")},
             {8320, QStringLiteral("120,00"), QStringLiteral("Paris"), Oss("20", "FR")},
             {8320, QStringLiteral("12,34"), QStringLiteral("Lyon"), Oss("5,5", "FR")},
             {8320, QStringLiteral("12,20"), QStringLiteral("Rom"), Oss("22", "IT")},
             {8320, QStringLiteral("1,24"), QStringLiteral("Athen"), Oss("24", "GR")},
             {8320, QStringLiteral("24,00"), QStringLiteral("Lille aus Posen"), Oss("20", "FR"),
              From("PL")},
             {8125, QStringLiteral("50,00"), QStringLiteral("Wien B2B")},
             {8120, QStringLiteral("20,00"), QStringLiteral("Zürich")},
             {8338, QStringLiteral("5,00"), QStringLiteral("Amazon schuldet")},
             {8339, QStringLiteral("5,00"), QStringLiteral("Warschau aus Posen")},
             {3106, QStringLiteral("-11,90"), QStringLiteral("Gebühren DE")},
             {3123, QStringLiteral("-10,00"), QStringLiteral("Gebühren LU")},
             {3125, QStringLiteral("-10,00"), QStringLiteral("Dienst aus der Schweiz")},
             {4600, QStringLiteral("-7,50"), QStringLiteral("Werbung")}}};
}

// Reads an amount in German notation into whole cents, so that the tests compare integers:
// "-1.234,50 EUR" gives -123450. It expects at most two decimals and no currency other than EUR.
qint64 Cents(QString text) {
    // The quote has to go because Balances() splits its CSV lines at the separator between two
    // quoted fields, which leaves the closing quote on the amount.
    text.remove(QStringLiteral("EUR")).remove(u' ').remove(u'"');
    // Points count as thousands marks and are dropped. A text with a decimal point would be read a
    // hundredfold too large, "2.50" as 250 euros, which is why CsvFigures() checks for points
    // before it calls this.
    text.remove(u'.');
    // The sign is taken off first and put back at the end. Read together with the euros, it would
    // be lost for amounts below one euro: "-0,70" has the whole part "-0", which is simply 0.
    const bool negative = text.startsWith(u'-');
    const QStringList parts = text.mid(negative ? 1 : 0).split(u',');
    // The decimals are padded on the right, so "5,5" becomes 50 cents and not 5. An amount without
    // a comma has no second part; value(1) then gives an empty string, which is padded to "00".
    const qint64 cents =
        parts.at(0).toLongLong() * 100 + parts.value(1).leftJustified(2, u'0').toLongLong();
    return negative ? -cents : cents;
}

// A file that cannot be opened gives an empty string, the same as an empty file. The callers
// compare the text or look for something in it, so a missing file shows up there as a failed
// expectation.
QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Replaces the whole file and counts a short write as a failure. The torn-journal test relies on
// the truncation: it puts a shorter journal over a longer one, and no old bytes may remain behind
// the cut.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The demo books with the booking year 2010 and, optionally, more INI text.
QString DemoBooks(const QString& extra = {}) {
    QString books = ReadText(QStringLiteral(SALDINO_SOURCE_DIR "/resources/fibulon-demo.ini"));
    // The bookings of these tests are dated 2010, so the books must not follow the current year.
    // The replacement leaves the rest of the file as shipped, which lets the tests check the demo
    // books themselves and not a copy.
    books.replace(QStringLiteral("Buchungsjahr=aktuell"), QStringLiteral("Buchungsjahr=2010"));
    return books + extra;
}

// fibulon started by hand; run as root it drops its capabilities, so that
// file permissions hold for it as for a user.
ToolRun RunFibulon(const QStringList& arguments) {
    QStringList command = QStringList{QStringLiteral(FIBULON_EXE)} + arguments;
    // Root passes file permissions by its capabilities, so without this step the test on the
    // read-only data folder would prove nothing when run as root. With the bounding set emptied,
    // the program that setpriv starts cannot regain them.
    if (::geteuid() == 0)
        command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--bounding-set=-all"),
                              QStringLiteral("--inh-caps=-all")} +
                  command;
    // The command is built as one list, with fibulon or setpriv in front. Taking the first entry
    // off at the end serves both cases, as RunTool wants the program apart from its arguments.
    const QString program = command.takeFirst();
    return RunTool(program, command);
}

// The fixture gives each test its own bus, books, data folder and journal. Bookings go in through
// the attached host; the results are read back from outside, by hledger and ledger from the
// journal and by a second fibulon from the data folder. A test that changes the books or the
// stored data kills the host first and then calls StartWith() again.
class TaxBooks : public ::testing::Test {
protected:
    // A fatal assertion inside a helper ends just the helper. The wrapper passes the failure on,
    // so SetUp stops there, and gtest skips the body of a test whose SetUp failed fatally.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartWith(DemoBooks())); }

    // Writes the books and starts the host with them, then attaches to it. It serves for the first
    // start and for restarts: the journal path and the data folder stay the same, so a restarted
    // host carries on with what was booked before, unless the test has removed it.
    void StartWith(const QString& books, const QStringList& extra = {}) {
        // An empty journal path marks the first call. Later calls find it set and skip the block,
        // because the bus is to be started once and the restarted host has to get the same
        // journal.
        if (!m_bus.IsHostRunning() && m_journal.isEmpty()) {
            ASSERT_TRUE(m_bus.Start(HostState::NotRegistered));
            m_journal = m_bus.TempPath() + QStringLiteral("/fibulon.journal");
        }
        // The books have to be on disk before the host starts with them; a change made while it
        // runs needs a KillHost() and a new StartWith().
        ASSERT_TRUE(WriteBytes(m_bus.BooksPath(), books.toUtf8()));
        ASSERT_TRUE(m_bus.StartHost(QStringList{QStringLiteral("--journal"), m_journal} + extra));
        ASSERT_TRUE(m_document.AttachRunning());
        // The booking interface is obtained from the document, so the document must be attached
        // first. After a restart both are attached anew, since the old ones belonged to the
        // process that was killed.
        ASSERT_TRUE(m_booking.AttachDispatch(m_document, m_document.GetBookingInterface()));
    }
    // Only builds a path in the bus's temporary folder and creates nothing. The tests use it for
    // export files, for a backup folder and also for paths that must not exist afterwards.
    QString Path(const char* name) const { return m_bus.TempPath() + u'/' + QLatin1String(name); }

    // hledger's balance per account ("8400" for "8400 Erlöse 19 % USt") of
    // the postings the query selects.
    QMap<QString, qint64> Balances(const QStringList& query = {}) const {
        // The option -N leaves out the total, which would otherwise look like one more account.
        // hledger omits accounts with a balance of zero, so a missing key means zero, and value()
        // of the map gives just that.
        const ToolRun run =
            RunTool(QStringLiteral("hledger"),
                    QStringList{QStringLiteral("-f"), m_journal, QStringLiteral("bal"),
                                QStringLiteral("-N"), QStringLiteral("-O"), QStringLiteral("csv")} +
                        query);
        // An EXPECT is used here because the fatal ASSERT macros work only in functions that
        // return nothing. After a failure the function goes on and returns what it could read.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QMap<QString, qint64> balances;
        // The first row holds the column titles and is skipped. A row reads "1200 Bank","242,98
        // EUR", for example.
        for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts).mid(1)) {
            // The split is made at quote, comma, quote, because a comma alone also stands inside
            // the amounts. Each half keeps its outer quote, which the next line and Cents()
            // remove.
            const QStringList fields = line.split(QStringLiteral("\",\""));
            // The account number is the first word of hledger's account name, so the expectations
            // need not repeat the names: "1776 Umsatzsteuer 19 %" is entered as "1776".
            balances[fields.value(0).remove(u'"').section(u' ', 0, 0)] = Cents(fields.value(1));
        }
        return balances;
    }
    // Runs a second fibulon on the data folder and the books of the host, which may still be
    // running. It is given no journal: what it prints or exports comes from the stored batch, so
    // comparing it with hledger's balances compares two separate records.
    ToolRun Fibulon(const QStringList& arguments) const {
        return RunFibulon(QStringList{QStringLiteral("--data"), m_bus.DataFolder(),
                                      QStringLiteral("--books"), m_bus.BooksPath()} +
                          arguments);
    }

    // Members are destroyed in the reverse of this order. The bus comes first so that it outlives
    // the document and the booking interface, which talk over it.
    PrivateBus m_bus;
    QString m_journal;
    HostDocument m_document;
    HostBookingInterface m_booking;
};

// ---------------------------------------------------------------------------
// The books and the journal

TEST_F(TaxBooks, TheJournalSplitsEachLineIntoNetAndVatAndHledgerShowsTheTaxOwedAndDeductible) {
    // PostBookingText returns 0 for an accepted booking and the error number otherwise. This one
    // call feeds the expectations below: the balances, the tag queries and ledger's reading.
    ASSERT_EQ(m_booking.PostBookingText(EveryTaxKind().Text()), 0);
    EXPECT_TRUE(HledgerChecksStrictly(m_journal));
    // VAT = round(gross × rate / (100 + rate)); reverse charge: net × rate / 100 on top.
    const QMap<QString, qint64> expected = {
        {QStringLiteral("1200"), 24298},
        {QStringLiteral("8400"), -840},
        {QStringLiteral("8401"), -1000},
        {QStringLiteral("1776"), -350},
        {QStringLiteral("8300"), -1000},
        {QStringLiteral("1771"), -70},
        {QStringLiteral("8320"), -10000 - 1170 - 1000 - 100 - 2000},
        {QStringLiteral("1767"), -2000 - 64 - 220 - 24 - 400},
        {QStringLiteral("8125"), -5000},
        {QStringLiteral("8120"), -2000},
        {QStringLiteral("8338"), -500},
        {QStringLiteral("8339"), -500},
        {QStringLiteral("3106"), 1000},
        {QStringLiteral("1576"), 190},
        {QStringLiteral("3123"), 1000},
        {QStringLiteral("3125"), 1000},
        {QStringLiteral("1577"), 380},
        {QStringLiteral("1787"), -380},
        {QStringLiteral("4600"), 750}};
    // Traced for 1776: 10,00 gross at 19 % holds 1,60 VAT and 8,40 net, 11,90 holds 1,90 and
    // 10,00, together 3,50 owed. For 12,34 at 5,5 % it is 0,64 and 11,70. Each reverse-charge fee
    // of 10,00 adds 1,90 to both 1577 and 1787, so they cancel out. The maps are compared whole,
    // so an account too many fails as well.
    EXPECT_EQ(Balances(), expected);
    // The tags select the OSS tax per country and rate.
    EXPECT_EQ(Balances({QStringLiteral("1767"), QStringLiteral("tag:land=FR")}),
              (QMap<QString, qint64>{{QStringLiteral("1767"), -2464}}));
    // Without an account in the query both halves of the split line must appear, which shows that
    // the net posting and the VAT posting carry the tag: 11,70 and 0,64 give back the gross 12,34.
    EXPECT_EQ(
        Balances({QStringLiteral("tag:steuersatz=5.5")}),
        (QMap<QString, qint64>{{QStringLiteral("1767"), -64}, {QStringLiteral("8320"), -1170}}));
    // In the journal Greece keeps the code GR from the booking. The DATEV export writes EL for the
    // same line, so the two must not be unified.
    EXPECT_EQ(
        Balances({QStringLiteral("tag:land=GR")}),
        (QMap<QString, qint64>{{QStringLiteral("1767"), -24}, {QStringLiteral("8320"), -100}}));
    // ledger reads a point as the decimal mark unless told otherwise, and the journal is written
    // with commas. The expected 3,50 is the VAT of the two domestic 19 % sales, 1,60 and 1,90.
    const ToolRun ledger = RunTool(QStringLiteral("ledger"),
                                   {QStringLiteral("--decimal-comma"), QStringLiteral("-f"),
                                    m_journal, QStringLiteral("bal"), QStringLiteral("^1776")});
    EXPECT_EQ(ledger.exitCode, 0) << ledger.err.toStdString();
    EXPECT_TRUE(ledger.out.contains(QStringLiteral("-3,50 EUR"))) << ledger.out.toStdString();
}

TEST_F(TaxBooks, IncludingTheJournalLeavesTheIncludingJournalsAmountsAsItReadsThem) {
    ASSERT_EQ(m_booking.PostBookingText(EveryTaxKind().Text()), 0);
    // The user's journal uses the opposite notation, a point for decimals and a comma for
    // thousands. It has one booking before the include and one after it, because a format set by
    // the included file could change how the later amounts are read.
    const QString own = Path("meine.journal");
    ASSERT_TRUE(WriteBytes(own, QStringLiteral("commodity 1,000.00 EUR\n"
                                               "account Bank\naccount Kapital\n"
                                               "2010-01-01 vorher\n    Bank  2.5 EUR\n    Kapital\n"
                                               "include %1\n"
                                               "2010-12-31 nachher\n    Bank  2.5 EUR\n"
                                               "    Bank  1,000 EUR\n    Kapital\n")
                                    .arg(m_journal)
                                    .toUtf8()));
    // The query names both sides: Bank, whose amounts stand in the including journal, and 1200,
    // whose amounts come from the included one.
    const ToolRun run = RunTool(QStringLiteral("hledger"),
                                {QStringLiteral("-f"), own, QStringLiteral("bal"),
                                 QStringLiteral("-N"), QStringLiteral("-O"), QStringLiteral("csv"),
                                 QStringLiteral("Bank"), QStringLiteral("1200")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Bank: 2,50 + 2,50 + 1.000,00 in the including journal's own notation.
    EXPECT_TRUE(run.out.contains(QStringLiteral("\"Bank\",\"1005.00 EUR\"")))
        << run.out.toStdString();
    // The included amount was written as 242,98. It must keep its value and merely be shown in the
    // notation of the including journal.
    EXPECT_TRUE(run.out.contains(QStringLiteral("\"1200 Bank\",\"242.98 EUR\"")))
        << run.out.toStdString();
    // The strict check demands that accounts and commodities are declared. Bank and Kapital are
    // declared by the including journal, so the remaining accounts have to be declared by
    // fibulon's.
    EXPECT_EQ(RunTool(QStringLiteral("hledger"),
                      {QStringLiteral("-f"), own, QStringLiteral("check"), QStringLiteral("-s")})
                  .exitCode,
              0);
}

// hledger's income statement and balance sheet show each account where a
// bookkeeper looks for it: VAT owed among the liabilities, VAT to deduct
// among the assets, the damages Amazon pays among the revenues.
TEST_F(TaxBooks, TheJournalTypesVatAccountsAsLiabilitiesOrAssetsAndDamagesAsRevenue) {
    ASSERT_EQ(m_booking.PostBookingText(EveryTaxKind().Text()), 0);
    // A second booking is needed because EveryTaxKind() has no line on 2742. It goes into the same
    // circle and therefore takes number 2.
    Booking damages;
    damages.number = 2;
    damages.payout = QStringLiteral("3,00");
    damages.lines = {{2742, QStringLiteral("3,00"), QStringLiteral("Lager beschädigt")}};
    ASSERT_EQ(m_booking.PostBookingText(damages.Text()), 0);
    const ToolRun types =
        RunTool(QStringLiteral("hledger"), {QStringLiteral("-f"), m_journal,
                                            QStringLiteral("accounts"), QStringLiteral("--types")});
    ASSERT_EQ(types.exitCode, 0) << types.err.toStdString();
    QMap<QString, QString> typeOf;
    // A line shows the account, then "; type: " and a letter. The first word gives the number and
    // the part behind the mark gives the type, whatever blanks hledger puts between them.
    for (const QString& line : types.out.split(u'\n', Qt::SkipEmptyParts))
        typeOf[line.section(u' ', 0, 0)] = line.section(QStringLiteral("; type: "), 1).trimmed();
    // hledger's letters are A for assets, L for liabilities, R for revenues, X for expenses and C
    // for cash, a kind of asset. No line here has input VAT at 7 %, so 1571 can be listed only if
    // the journal declares it with its type without a posting.
    const std::pair<const char*, const char*> expected[] = {
        {"1776", "L"}, {"1771", "L"}, {"1787", "L"}, {"1767", "L"}, {"1576", "A"},
        {"1571", "A"}, {"1577", "A"}, {"2742", "R"}, {"8400", "R"}, {"8320", "R"},
        {"8339", "R"}, {"3106", "X"}, {"3123", "X"}, {"4600", "X"}, {"1200", "C"}};
    for (const auto& [account, type] : expected)
        EXPECT_EQ(typeOf.value(QLatin1String(account)), QLatin1String(type)) << account;

    // Returns the report as CSV. The check inside has to be an EXPECT, because the lambda returns
    // a value.
    const auto report = [&](const char* command) {
        const ToolRun run = RunTool(QStringLiteral("hledger"),
                                    {QStringLiteral("-f"), m_journal, QLatin1String(command),
                                     QStringLiteral("-O"), QStringLiteral("csv")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out;
    };
    const QString is = report("is");
    // The text before the "Expenses" heading is the revenue part. Looking for 2742 in the whole
    // report would also succeed if the damages stood among the expenses.
    const QString revenues = is.section(QStringLiteral("\"Expenses\""), 0, 0);
    EXPECT_TRUE(revenues.contains(QStringLiteral("\"2742 Versicherungsentschädigungen")))
        << is.toStdString();
    const QString bs = report("bs");
    // Here it is the part behind the heading that counts. The heading is searched with its quotes,
    // as a CSV field of its own, so that a longer account name containing the word cannot split
    // the report in the wrong place.
    const QString liabilities = bs.section(QStringLiteral("\"Liabilities\""), 1);
    EXPECT_TRUE(liabilities.contains(QStringLiteral("\"1776 Umsatzsteuer 19 %\"")))
        << bs.toStdString();
    // Both directions are checked: 1576 must be missing below the liabilities and present in the
    // part above them, where the assets stand.
    EXPECT_FALSE(liabilities.contains(QStringLiteral("\"1576 "))) << bs.toStdString();
    EXPECT_TRUE(bs.section(QStringLiteral("\"Liabilities\""), 0, 0)
                    .contains(QStringLiteral("\"1576 Abziehbare Vorsteuer 19 %\"")));
}

// The books' Kennzahl of an account must be the one its tax kind has: a
// 3125 booked as § 13b Abs. 1 would put its services in 46/47.
TEST(FibulonBooks, AKennzahlThatDoesNotFitTheTaxKindIsRefusedNamingBoth) {
    // No bus or host is needed: fibulon started by hand reads the books and either runs or refuses
    // them. Each case changes one entry of the demo books by replacing a piece of text.
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* message; // empty: the books load
    };
    // An absent Kennzahl and an empty one differ: "USt" at the end of the entry loads, "USt;" with
    // nothing behind it is refused as "keine". The plain "13b" without a Kennzahl loads too. An
    // OSS account may have the automatic function but no preset rate, as its rate comes with each
    // line.
    const Case cases[] = {
        {"AbroadAsEu", "1;0;1;19;13b2;84/85/67", "1;0;1;19;13b2;46/47/67",
         "Konto 3125 (Leistungen eines im Ausland ansässigen Unternehmers 19 % Vorsteuer und 19 % "
         "Umsatzsteuer): Kennzahl 46/47/67 passt nicht zu seiner Steuerart; DATEV gibt ihm "
         "67/84/85."},
        {"InputVatAccountIn67", "1576=Abziehbare Vorsteuer 19 %;2;0;0;0;;66",
         "1576=Abziehbare Vorsteuer 19 %;2;0;0;0;;67", "Kennzahl 67 passt nicht"},
        {"NoKennzahlForASale", "8400=Erlöse 19 % USt;0;0;1;19;USt;81",
         "8400=Erlöse 19 % USt;0;0;1;19;USt;", "Kennzahl keine passt nicht"},
        {"KennzahlOmitted", "8400=Erlöse 19 % USt;0;0;1;19;USt;81",
         "8400=Erlöse 19 % USt;0;0;1;19;USt", ""},
        {"OlderBooksWrite13b", "1;0;1;19;13b1;46/47/67", "1;0;1;19;13b", ""},
        {"OssWithAutomaticFunction", ";0;0;0;0;OSS;45", ";0;0;1;0;OSS;45", ""},
        {"OssWithAPresetRate", ";0;0;0;0;OSS;45", ";0;0;0;20;OSS;45", "ist ungültig"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is new for each case and holds nothing but the books, so the preview has no
        // bookings to show and its exit code depends on the books alone.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("books.ini"));
        QString books = DemoBooks();
        // QString::replace does nothing when the text is not found. Without this check an edit to
        // the demo books would leave a case with unchanged books, and the cases that expect them
        // to load would pass without testing anything.
        ASSERT_TRUE(books.contains(QString::fromUtf8(c.from)));
        books.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        ASSERT_TRUE(WriteBytes(path, books.toUtf8()));
        const ToolRun run =
            RunFibulon({QStringLiteral("--data"), dir.path(), QStringLiteral("--books"), path,
                        QStringLiteral("--umsatzsteuer")});
        // An empty message stands for books that load. For the others both the exit code and the
        // text count, since a refusal for some other reason would also end with a code other than
        // 0.
        if (*c.message == '\0') {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        } else {
            EXPECT_NE(run.exitCode, 0);
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        }
    }
}

// ---------------------------------------------------------------------------
// Error 11: the OSS fields of a line

struct TaxFieldCase {
    // The name becomes part of the gtest name, where only letters, digits and underscores are
    // allowed. This is why these cases have no blanks in their names, unlike those that are merely
    // printed.
    const char* name;
    qint32 account;
    QString tax;
    QString headerTax;
    // 0 means the booking is accepted, 11 that the tax fields are refused, and 1 that the line has
    // a wrong number of fields.
    qint16 error;
    QString tail = {}; // fields 13 and 14
};

// This has to stand above the table that copies it: objects in one source file are initialised
// from top to bottom, so the table would otherwise copy a string that does not exist yet.
const QString kDefault = QStringLiteral("0;\"\";\"\"");

// The accepted and refused cases mark the limits. A rate lies above 0 and below 100, has a comma
// and no trailing zero: "5,5" passes, "5.5" and "20,0" do not. The country is an EU country other
// than Germany in capitals. An origin may be empty or name Germany, but not the destination
// itself. A line of 13 or 15 fields fails with error 1 and not 11.
const TaxFieldCase kTaxFieldCases[] = {
    {"OssLine", 8320, Oss("20", "FR"), kDefault, 0},
    {"FractionalRate", 8320, Oss("5,5", "FR"), kDefault, 0},
    {"TwoDecimals", 8320, Oss("8,25", "AT"), kDefault, 0},
    {"Greece", 8320, Oss("24", "GR"), kDefault, 0},
    {"OssFieldsOnADomesticAccount", 8400, Oss("20", "FR"), kDefault, 11},
    {"OssAccountWithoutThem", 8320, kDefault, kDefault, 11},
    {"Germany", 8320, Oss("19", "DE"), kDefault, 11},
    {"NotInTheEu", 8320, Oss("20", "CH"), kDefault, 11},
    {"SmallLetters", 8320, Oss("20", "fr"), kDefault, 11},
    {"TrailingZero", 8320, Oss("20,0", "FR"), kDefault, 11},
    {"PointAsMark", 8320, Oss("5.5", "FR"), kDefault, 11},
    {"RateZero", 8320, Oss("0", "FR"), kDefault, 11},
    {"RateHundred", 8320, Oss("100", "FR"), kDefault, 11},
    {"OtherScheme", 8320, QStringLiteral("20;\"FR\";\"oss\""), kDefault, 11},
    {"HalfSet", 8320, QStringLiteral("20;\"\";\"\""), kDefault, 11},
    {"OssFieldsInTheHeader", 8320, Oss("20", "FR"), Oss("20", "FR"), 11},
    // 8320 has no automatic function: its lines carry the OSS key in DATEV.
    {"FromAWarehouseAbroad", 8320, Oss("20", "FR"), kDefault, 0, From("PL")},
    {"FromGermanyNamed", 8320, Oss("20", "FR"), kDefault, 0, From("DE")},
    {"OriginLeftEmpty", 8320, Oss("20", "FR"), kDefault, 0, From("")},
    {"ThirteenFields", 8320, Oss("20", "FR"), kDefault, 1, QStringLiteral(";\"\"")},
    {"GoodsThatStayInTheirCountry", 8320, Oss("20", "FR"), kDefault, 11, From("FR")},
    {"OriginOutsideTheEu", 8320, Oss("20", "FR"), kDefault, 11, From("CH")},
    {"OriginOnADomesticLine", 8400, kDefault, kDefault, 11, From("PL")},
    {"OriginOnALocalSaleAbroad", 8339, kDefault, kDefault, 11, From("PL")},
    {"BuyerVatIdOnAnOssLine", 8320, Oss("20", "FR"), kDefault, 11,
     QStringLiteral(";\"FR12345678901\";\"\"")},
    {"FifteenFields", 8320, Oss("20", "FR"), kDefault, 1, From("PL") + QStringLiteral(";\"\"")},
};

// Joins the fixture with the table. gtest builds a new fixture for each case, so each one starts
// with an empty batch and its own host, and booking number 1 is free.
class TaxFields : public TaxBooks, public ::testing::WithParamInterface<TaxFieldCase> {};

TEST_P(TaxFields, AreCheckedWithTheAccountsTaxKind) {
    const TaxFieldCase& c = GetParam();
    Booking booking;
    // Payout and line have the same amount, so the booking balances and a refusal can come only
    // from the fields that the case varies.
    booking.payout = QStringLiteral("100,00");
    booking.lines = {
        {c.account, QStringLiteral("100,00"), QStringLiteral("Verkauf"), c.tax, c.tail}};
    booking.headerTax = c.headerTax;
    EXPECT_EQ(m_booking.PostBookingText(booking.Text()), c.error) << booking.Text().toStdString();
    // A refused booking must leave nothing behind: the batch holds one booking after a 0 and none
    // after an error.
    EXPECT_EQ(m_bus.ListBookings().size(), c.error == 0 ? 1 : 0);
    // The wording is checked only where error 11 was expected, since a client asks for the text
    // after the refusal. It comes from the books, where the last demo-books test looks for it
    // again.
    if (c.error == 11) {
        EXPECT_EQ(
            m_document.GetErrorText(11),
            QStringLiteral("Ungültige Steuerangaben in einer Buchungszeile (Steuersatz, Land, "
                           "Verfahren, USt-IdNr. des Käufers)."));
    }
}

// The function at the end names each case after its entry in the table, so that a failure shows
// "Greece" rather than an index.
INSTANTIATE_TEST_SUITE_P(Lines, TaxFields, ::testing::ValuesIn(kTaxFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The VAT return preview

// March: every treatment, the § 13b Abs. 2 service in a booking of its own
// (its tax shares 1787 with § 13b Abs. 1, so hledger tells them by date).
void PostMarchWithEveryTreatment(HostBookingInterface& booking) {
    // Posts two bookings in March and one in April, so the caller can ask for March alone and see
    // that April stays out. It returns nothing because it uses ASSERT; callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    Booking first = EveryTaxKind();
    // The removed line was a fee of -10,00, so the payout rises from 242,98 to 252,98. The service
    // returns in the second booking, where 100,00 less 10,00 makes the payout of 90,00.
    first.lines.removeIf([](const Line& line) { return line.account == 3125; });
    first.payout = QStringLiteral("252,98");
    ASSERT_EQ(booking.PostBookingText(first.Text()), 0);
    Booking second;
    second.date = QStringLiteral("20.03.2010");
    second.number = 2;
    second.payout = QStringLiteral("90,00");
    second.lines = {{8400, QStringLiteral("100,00"), QStringLiteral("Inland")},
                    {3125, QStringLiteral("-10,00"), QStringLiteral("Dienst aus der Schweiz")}};
    ASSERT_EQ(booking.PostBookingText(second.Text()), 0);
    // The same lines again, dated 2 April. If the range leaked, the March figures would be nearly
    // doubled and the comparison with the form by hand would fail.
    Booking april = EveryTaxKind();
    april.date = QStringLiteral("02.04.2010");
    april.number = 3;
    ASSERT_EQ(booking.PostBookingText(april.Text()), 0);
}

// Turns the preview's CSV into a map from the key in the first column to cents. The heading and
// the number of fields are checked on the way, so a changed layout is reported here and not merely
// as wrong figures.
QMap<QString, qint64> CsvFigures(const QString& csv) {
    QStringList lines = csv.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), QStringLiteral("Kennzahl;Bezeichnung;Betrag"));
    QMap<QString, qint64> figures;
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(u';');
        EXPECT_EQ(fields.size(), 3) << line.toStdString();
        // The check comes before Cents(), which would silently drop the points and turn a figure
        // with a decimal point into a larger one.
        EXPECT_FALSE(fields.value(2).contains(u'.')) << "decimal comma, no thousands points";
        figures[fields.value(0)] = Cents(fields.value(2));
    }
    return figures;
}

TEST_F(TaxBooks, ThePreviewIsTheFormAndBesideItHledgersBalancesOfTheSameRange) {
    ASSERT_NO_FATAL_FAILURE(PostMarchWithEveryTreatment(m_booking));
    const ToolRun run = Fibulon({QStringLiteral("--umsatzsteuer"), QStringLiteral("--csv"),
                                 QStringLiteral("--from"), QStringLiteral("01.03.2010"),
                                 QStringLiteral("--to"), QStringLiteral("31.03.2010")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QMap<QString, qint64> all = CsvFigures(run.out);
    QMap<QString, qint64> form, booked, differences, oss;
    // One list holds four kinds of figures, told apart by their key. The suffixes "-gebucht" and
    // "-Differenz" are cut off with their 8 and 10 characters, so that "81-Steuer-gebucht" meets
    // "81-Steuer" of the form under the same key.
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        QString key = it.key();
        if (key.endsWith(QLatin1String("-gebucht")))
            booked[key.chopped(8)] = it.value();
        else if (key.endsWith(QLatin1String("-Differenz")))
            differences[key.chopped(10)] = it.value();
        else if (key.startsWith(QLatin1String("OSS-")))
            oss[key] = it.value();
        else
            form[key] = it.value();
    }

    // The form by hand. 19 %: 8,40 + 10,00 (10,00 and 11,90 gross) + 84,03
    // (100,00 gross) = 102,43, the form takes 102 € and computes 19,38;
    // 45: the OSS nets 100,00 + 11,70 + 10,00 + 1,00 + 20,00, 8338 and 8339
    // 5,00 each = 152,70; 83 = 19,38 + 0,70 + 1,90 + 1,90 - 1,90 - 3,80.
    const QMap<QString, qint64> byHand = {
        {QStringLiteral("81"), 10200}, {QStringLiteral("81-Steuer"), 1938},
        {QStringLiteral("86"), 1000},  {QStringLiteral("86-Steuer"), 70},
        {QStringLiteral("41"), 5000},  {QStringLiteral("43"), 2000},
        {QStringLiteral("45"), 15200}, {QStringLiteral("46"), 1000},
        {QStringLiteral("47"), 190},   {QStringLiteral("84"), 1000},
        {QStringLiteral("85"), 190},   {QStringLiteral("66"), 190},
        {QStringLiteral("67"), 380},   {QStringLiteral("83"), 1818}};
    // The bases lose their cents, 102,43 becoming 102,00 and 152,70 becoming 152,00, and the tax
    // of 81 and 86 is computed from the cut base. The taxes of reverse charge and the input VAT
    // keep the booked cents. The whole map is compared, so an additional Kennzahl would fail too.
    EXPECT_EQ(form, byHand) << run.out.toStdString();

    // The booked figures are hledger's balances of the journal for March.
    const auto balance = [&](const QString& account, const QString& when = {}) {
        // Most figures are taken for the whole month; a caller can narrow them to a day, which the
        // account 1787 needs.
        const QString date = when.isEmpty() ? QStringLiteral("date:2010-03") : when;
        // The account is matched from the start of the name up to the blank behind the number. The
        // value is 0 when hledger lists no such account.
        return Balances({date, QStringLiteral("^") + account + u' '}).value(account);
    };
    // The two kinds of reverse charge share the tax account 1787. The Luxembourg fees were booked
    // on the 15th and the Swiss service on the 20th, so the day tells the share of Kennzahl 47
    // from that of 85.
    const QString day15 = QStringLiteral("date:2010-03-15");
    const QString day20 = QStringLiteral("date:2010-03-20");
    // VAT owed and revenues are credit balances, which hledger shows as negative, while the form
    // has them positive; hence the minus signs. Input VAT and expenses are debits and keep their
    // sign.
    const qint64 tax81 = -balance(QStringLiteral("1776"));
    const qint64 tax86 = -balance(QStringLiteral("1771"));
    const qint64 tax47 = -balance(QStringLiteral("1787"), day15);
    const qint64 tax85 = -balance(QStringLiteral("1787"), day20);
    const qint64 input66 = balance(QStringLiteral("1576"));
    const qint64 input67 = balance(QStringLiteral("1577"));
    const QMap<QString, qint64> fromHledger = {
        {QStringLiteral("81"), -balance(QStringLiteral("8400")) - balance(QStringLiteral("8401"))},
        {QStringLiteral("81-Steuer"), tax81},
        {QStringLiteral("86"), -balance(QStringLiteral("8300"))},
        {QStringLiteral("86-Steuer"), tax86},
        {QStringLiteral("41"), -balance(QStringLiteral("8125"))},
        {QStringLiteral("43"), -balance(QStringLiteral("8120"))},
        {QStringLiteral("45"), -balance(QStringLiteral("8320")) - balance(QStringLiteral("8338")) -
                                   balance(QStringLiteral("8339"))},
        {QStringLiteral("46"), balance(QStringLiteral("3123"))},
        {QStringLiteral("47"), tax47},
        {QStringLiteral("84"), balance(QStringLiteral("3125"))},
        {QStringLiteral("85"), tax85},
        {QStringLiteral("66"), input66},
        {QStringLiteral("67"), input67},
        {QStringLiteral("83"), tax81 + tax86 + tax47 + tax85 - input66 - input67}};
    // For 1776 the booked VAT is 1,60 + 1,90 + 15,97 = 19,47, against 19,38 on the form, a
    // difference of 0,09. The same 0,09 reappears in 83: 18,27 booked against 18,18.
    EXPECT_EQ(booked, fromHledger) << run.out.toStdString();
    // The comparison above would also hold if both sides gave zeros. This fixed figure, 8,40 +
    // 10,00 + 84,03, shows that there was something to compare.
    EXPECT_EQ(booked.value(QStringLiteral("81")), 10243) << "the figures are not all zero";
    EXPECT_EQ(booked.value(QStringLiteral("45")), 15270);
    // The booked VAT per rate against the form's: each line rounded on its own.
    EXPECT_EQ(differences, (QMap<QString, qint64>{{QStringLiteral("81-Steuer"), 1947 - 1938},
                                                  {QStringLiteral("86-Steuer"), 0},
                                                  {QStringLiteral("83"), 1827 - 1818}}));

    // Narrows the balance to a country and a rate by the journal's tags. The rate is given to
    // hledger as 5.5, while the key of the preview has 5,5.
    const auto ossBalance = [&](const QString& account, const char* country, const char* rate) {
        return -Balances({QStringLiteral("date:2010-03"), QStringLiteral("^") + account + u' ',
                          QStringLiteral("tag:land=") + QLatin1String(country),
                          QStringLiteral("tag:steuersatz=") + QLatin1String(rate)})
                    .value(account);
    };
    const QMap<QString, qint64> ossFromHledger = {
        {QStringLiteral("OSS-FR-20"), ossBalance(QStringLiteral("8320"), "FR", "20")},
        {QStringLiteral("OSS-FR-20-Steuer"), ossBalance(QStringLiteral("1767"), "FR", "20")},
        {QStringLiteral("OSS-FR-5,5"), ossBalance(QStringLiteral("8320"), "FR", "5.5")},
        {QStringLiteral("OSS-FR-5,5-Steuer"), ossBalance(QStringLiteral("1767"), "FR", "5.5")},
        {QStringLiteral("OSS-IT-22"), ossBalance(QStringLiteral("8320"), "IT", "22")},
        {QStringLiteral("OSS-IT-22-Steuer"), ossBalance(QStringLiteral("1767"), "IT", "22")},
        {QStringLiteral("OSS-GR-24"), ossBalance(QStringLiteral("8320"), "GR", "24")},
        {QStringLiteral("OSS-GR-24-Steuer"), ossBalance(QStringLiteral("1767"), "GR", "24")}};
    EXPECT_EQ(oss, ossFromHledger);
    // The two sales to France at 20 % have nets of 100,00 and 20,00. The one whose goods left from
    // Poland belongs to the same country and rate, as the destination decides.
    EXPECT_EQ(oss.value(QStringLiteral("OSS-FR-20")), 12000) << "Lille from Posen counts too";

    // The table for a person: both columns, the difference, the OSS apart.
    const ToolRun table = Fibulon({QStringLiteral("--umsatzsteuer")});
    // The table is asked for without a range and without --csv. Its figures were checked above by
    // the CSV, so here just the headings are looked for.
    ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
    for (const char* part : {"Umsatzsteuer-Voranmeldung (Vorschau)", "Formular", "Gebucht",
                             "gebucht minus Formular", "One-Stop-Shop"})
        EXPECT_TRUE(table.out.contains(QString::fromUtf8(part))) << part;
}

// A month of refunds: negative bases lose their cents toward zero.
TEST_F(TaxBooks, TheFormDropsTheCentsOfANegativeBaseTowardZero) {
    Booking refund;
    refund.payout = QStringLiteral("-13,08");
    refund.lines = {{8400, QStringLiteral("-13,08"), QStringLiteral("Erstattung")}};
    // The payout is negative as well, for a month in which more was refunded than sold, and the
    // host accepts such a booking.
    ASSERT_EQ(m_booking.PostBookingText(refund.Text()), 0);
    const ToolRun run = Fibulon({QStringLiteral("--umsatzsteuer"), QStringLiteral("--csv")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QMap<QString, qint64> figures = CsvFigures(run.out);
    // -13,08 gross = -10,99 net (VAT -2,09): the form takes -10 € and -1,90.
    EXPECT_EQ(figures.value(QStringLiteral("81-gebucht")), -1099);
    // Rounding down instead would give -11 € and a tax of -2,09. That is the booked VAT itself, so
    // the difference between form and books would vanish and the error would be hard to see.
    EXPECT_EQ(figures.value(QStringLiteral("81")), -1000);
    EXPECT_EQ(figures.value(QStringLiteral("81-Steuer")), -190);
    EXPECT_EQ(figures.value(QStringLiteral("83")), -190);
    // The booked side keeps the cents: 13,08 × 19 / 119 is 2,0884, rounded to 2,09. With no other
    // tax in the books, 83 equals the tax of 81 on either side.
    EXPECT_EQ(figures.value(QStringLiteral("83-gebucht")), -209);
}

// ---------------------------------------------------------------------------
// DATEV

// Splits one decoded line of the file: ';' between fields, '"' around texts.
QStringList SplitFields(const QString& line) {
    QStringList fields;
    QString field;
    // Tells whether the position is inside a quoted text, where a semicolon belongs to the text.
    // The quotes themselves are dropped, so an empty quoted text and an empty field look alike in
    // the result.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // A doubled quote inside a text stands for one quote and must be looked for before the
        // single one. Thus "a""b";c gives the two fields a"b and c. Tested the other way round,
        // the quote would be lost.
        if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
            field += u'"';
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u';' && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no semicolon behind it and is added here, so a line always has one field
    // more than its separating semicolons, and an empty line has one empty field.
    return fields << field;
}

// Converts the export with iconv, a tool apart from fibulon's own encoder. The line ends are kept,
// since the callers split at carriage return and line feed and so check these too.
QString Decoded(const QString& path) {
    const ToolRun iconv =
        RunTool(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"),
                                          QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
    EXPECT_EQ(iconv.exitCode, 0) << iconv.err.toStdString();
    return iconv.out;
}

TEST_F(TaxBooks, DatevGetsGrossAmountsTheTaxKeyOnlyWithoutAutomaticAndTheOssColumns) {
    ASSERT_EQ(m_booking.PostBookingText(EveryTaxKind().Text()), 0);
    const QString file = Path("EXTF_Steuer.csv");
    const ToolRun run = Fibulon({QStringLiteral("--export-datev"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList lines = Decoded(file).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The file has a header record, a row of column names and one row per booking line. The payout
    // has no row of its own, because each row names its account against 1200.
    ASSERT_EQ(lines.size(), 2 + EveryTaxKind().lines.size());
    const QStringList header = SplitFields(lines.at(0));
    EXPECT_EQ(header.value(13), QStringLiteral("4")) << "Sachkontenlänge of the books";
    EXPECT_EQ(header.value(21), QStringLiteral("EUR"));
    const QStringList names = SplitFields(lines.at(1));
    // The columns are found by name and then compared with fixed positions, counted from 0. A
    // column inserted or left out further to the left would keep its name but move the others.
    const qsizetype bu = names.indexOf(QStringLiteral("BU-Schlüssel"));
    const qsizetype land = names.indexOf(QStringLiteral("EU-Land u. UStID (Bestimmung)"));
    const qsizetype satz = names.indexOf(QStringLiteral("EU-Steuersatz (Bestimmung)"));
    const qsizetype ursprung = names.indexOf(QStringLiteral("EU-Land u. UStID (Ursprung)"));
    EXPECT_EQ(std::vector<qsizetype>({bu, land, satz, ursprung}),
              std::vector<qsizetype>({8, 39, 40, 122}))
        << "DATEV reads the fields by position";
    // The columns that depend on the tax kind, one entry per line of EveryTaxKind() in the same
    // order. Compared with the booking, the rate has two decimals, so 5,5 becomes 5,50, GR becomes
    // EL, and an origin that was not given is written as DE.
    struct Expected {
        // The amount has no sign: the fee booked as -11,90 appears as 11,90. Whether it is debit
        // or credit stands in a column of its own, which the hledger rules below evaluate.
        const char* umsatz;
        const char* bu;
        const char* land;
        const char* satz;
        const char* ursprung;
    };
    // OSS lines on 8320, which has no automatic function: BU-Schlüssel 10.
    const Expected rows[] = {{"10,00", "", "", "", ""},
                             {"11,90", "3", "", "", ""},
                             {"10,70", "", "", "", ""},
                             {"120,00", "10", "FR", "20,00", "DE"},
                             {"12,34", "10", "FR", "5,50", "DE"},
                             {"12,20", "10", "IT", "22,00", "DE"},
                             {"1,24", "10", "EL", "24,00", "DE"},
                             {"24,00", "10", "FR", "20,00", "PL"},
                             {"50,00", "", "", "", ""},
                             {"20,00", "", "", "", ""},
                             {"5,00", "", "", "", ""},
                             {"5,00", "", "", "", ""},
                             {"11,90", "", "", "", ""},
                             {"10,00", "", "", "", ""},
                             {"10,00", "", "", "", ""},
                             {"7,50", "", "", "", ""}};
    // Stops before the loop if a line is added to EveryTaxKind() without an expectation here; the
    // rows are matched merely by their order.
    ASSERT_EQ(std::size(rows), EveryTaxKind().lines.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        const QStringList row = SplitFields(lines.at(i + 2));
        SCOPED_TRACE(lines.at(i + 2).toStdString());
        // The row must have its full width before at() is used on it, because at() does not allow
        // an index outside the list, and the origin stands at index 122.
        ASSERT_EQ(row.size(), 125);
        EXPECT_EQ(row.at(0), QLatin1String(rows[i].umsatz)) << "gross, DATEV splits it";
        EXPECT_EQ(row.at(2), QStringLiteral("EUR"));
        EXPECT_EQ(row.at(bu), QLatin1String(rows[i].bu));
        EXPECT_EQ(row.at(land), QLatin1String(rows[i].land));
        EXPECT_EQ(row.at(satz), QLatin1String(rows[i].satz));
        EXPECT_EQ(row.at(ursprung), QLatin1String(rows[i].ursprung));
    }

    // Python's csv module reads the OSS rows by DATEV's column names.
    const ToolRun python = RunTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import csv,sys\n"
             "f = open(sys.argv[1], encoding='cp1252', newline='')\n"
             "next(f)\n"
             "for r in csv.DictReader(f, delimiter=';'):\n"
             "    if r['EU-Land u. UStID (Bestimmung)']:\n"
             "        print('|'.join(r[k] for k in ('Umsatz (ohne Soll/Haben-Kz)', "
             "'Gegenkonto (ohne BU-Schlüssel)', 'BU-Schlüssel', 'EU-Land u. UStID (Bestimmung)', "
             "'EU-Steuersatz (Bestimmung)', 'EU-Land u. UStID (Ursprung)')))\n"),
         file});
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    // The script skips the header record and takes the column names from the second row, then
    // prints just the rows with a destination country. These are the five OSS lines, so domestic
    // rows must leave that column empty.
    EXPECT_EQ(python.out, QStringLiteral("120,00|8320|10|FR|20,00|DE\n"
                                         "12,34|8320|10|FR|5,50|DE\n"
                                         "12,20|8320|10|IT|22,00|DE\n"
                                         "1,24|8320|10|EL|24,00|DE\n"
                                         "24,00|8320|10|FR|20,00|PL\n"));

    // hledger's CSV reader reads the file with a small rules file.
    const QString utf8 = Path("steuer-utf8.csv");
    // hledger gets the file as UTF-8, since the export itself is in Windows-1252 and holds
    // umlauts.
    ASSERT_TRUE(WriteBytes(utf8, Decoded(file).toUtf8()));
    const QString rules = Path("steuer.rules");
    // The rules skip both heading rows and name the first 14 columns. The date column has only day
    // and month, such as 1503, so the rules add the year 2010. Rows marked H get a minus sign,
    // which restores the sign of the fees.
    ASSERT_TRUE(WriteBytes(rules, "skip 2\nseparator ;\ndecimal-mark ,\n"
                                  "fields umsatz, sh, wkz, kurs, basisumsatz, wkzbasis, konto, "
                                  "gegenkonto, bu, belegdatum, belegfeld1, belegfeld2, skonto, "
                                  "buchungstext\n"
                                  "date %belegdatum.2010\ndate-format %d%m.%Y\n"
                                  "amount %umsatz %wkz\nif %sh ^H$\n  amount -%umsatz %wkz\n"
                                  "account1 %konto\naccount2 %gegenkonto\n"
                                  "description %buchungstext\n"));
    const ToolRun read = RunTool(QStringLiteral("hledger"),
                                 {QStringLiteral("-f"), QStringLiteral("csv:") + utf8,
                                  QStringLiteral("--rules-file"), rules, QStringLiteral("bal"),
                                  QStringLiteral("-N"), QStringLiteral("1200")});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    // The rows with their signs must add up to the payout on 1200 again. It is a check on the
    // whole file: a wrong sign or a lost row would change the 242,98.
    EXPECT_TRUE(read.out.contains(QStringLiteral("242,98 EUR"))) << read.out.toStdString();
}

struct DatevRefusal {
    const char* name;
    QString books; // appended to the demo books
    Booking booking;
    const char* message;
};

// A booking of one line whose payout equals its amount, so it balances whatever amount is given.
// The circle can be chosen, which lets several bookings keep the number 1.
Booking WithLine(qint32 account, const QString& amount,
                 const QString& circle = QStringLiteral("AZ")) {
    Booking booking;
    booking.payout = amount;
    booking.lines = {{account, amount, QStringLiteral("Zeile")}};
    booking.circle = circle;
    return booking;
}

// A line of 8338 converted from another currency: fields 13-17 as given.
Booking WithConvertedLine(const QString& amount, const char* foreignFields) {
    // The account is 8338, which has no VAT to split off. The euro amount and the foreign fields
    // have to fit together, original divided by rate, or the host refuses the booking with error
    // 11 before there is anything to export.
    Booking booking = WithLine(8338, amount);
    booking.lines.first().tail = QString::fromUtf8(foreignFields);
    return booking;
}

TEST_F(TaxBooks, DatevRefusesWhatItWouldMisreadWithAGermanMessageAndWritesNothing) {
    const DatevRefusal cases[] = {
        {"AccountLongerThanTheSachkontenlaengePlusOne", QStringLiteral("\n[Konten]\n"),
         WithLine(1234567, QStringLiteral("1,00")), "Das Konto 1234567 hat mehr als 5 Stellen"},
        {"UmsatzOfElevenDigits", QString(), WithLine(8400, QStringLiteral("12.345.678.901,00")),
         "hat mehr als 10 Stellen vor dem Komma"},
        // DATEV's Kurs has at most five digits before the comma, its Umsatz
        // (here the original) ten.
        {"KursOfSixDigits", QString(),
         WithConvertedLine(QStringLiteral("10,00"), ";\"\";\"\";1.234.560,00;\"IDR\";123456"),
         "Der Kurs 123456 für IDR hat mehr als 5 Stellen vor dem Komma"},
        {"OriginalOfElevenDigits", QString(),
         WithConvertedLine(QStringLiteral("12.345.678,90"),
                           ";\"\";\"\";12.345.678.901,00;\"JPY\";1000"),
         "JPY hat mehr als 10 Stellen vor dem Komma"},
    };
    for (const DatevRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        QString books = DemoBooks();
        // The demo books have no such account, so it is entered in front of 1000 within the list
        // of accounts. Otherwise the host could not book on it.
        if (c.booking.lines.constFirst().account == 1234567)
            books.replace(QStringLiteral("1000=Kasse"),
                          QStringLiteral("1234567=Lang;2;0;0;0\n1000=Kasse"));
        ASSERT_TRUE(m_bus.KillHost());
        ASSERT_NO_FATAL_FAILURE(StartWith(books));
        ASSERT_EQ(m_booking.PostBookingText(c.booking.Text()), 0);
        const QString file = Path(c.name);
        const ToolRun run = Fibulon({QStringLiteral("--export-datev"), file});
        // Exit code 6 together with the German reason and no file at the path: a refused export
        // must not leave a part of a batch that someone could import.
        EXPECT_EQ(run.exitCode, 6);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(file));
        ASSERT_TRUE(m_bus.KillHost());
        // The data folder and the journal have to go together. A journal left behind would hold a
        // booking that the new, empty batch lacks, and fibulon refuses to work with such a
        // journal.
        ASSERT_TRUE(QDir(m_bus.DataFolder()).removeRecursively());
        ASSERT_TRUE(QFile::remove(m_journal));
    }
    ASSERT_NO_FATAL_FAILURE(StartWith(DemoBooks()));
    // A missing target folder is refused in the same way, with exit code 6, and the message names
    // the folder rather than the file.
    const ToolRun run = Fibulon({QStringLiteral("--export-datev"), Path("fehlt/stapel.csv")});
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("den Ordner '%1' gibt es nicht").arg(Path("fehlt"))))
        << run.err.toStdString();
}

TEST_F(TaxBooks, DatevTextsAreNfcCountedWhenChangedAndCirclesKeepDistinctKeys) {
    // The books are changed in three places: the account length and the currency have to reappear
    // in the header of the file, and four circles are added whose names hardly differ once the
    // characters that a key cannot hold are left out.
    QString books = DemoBooks();
    books.replace(QStringLiteral("Sachkontenlaenge=4"), QStringLiteral("Sachkontenlaenge=5"));
    books.replace(QStringLiteral("[Belegkreise]\n"),
                  QStringLiteral("[Belegkreise]\nÄZ=1\nZ=1\nA_Z=1\nA Z=1\n"));
    books.replace(QStringLiteral("Waehrung=EUR"), QStringLiteral("Waehrung=CHF"));
    ASSERT_TRUE(m_bus.KillHost());
    ASSERT_NO_FATAL_FAILURE(StartWith(books));
    const QStringList circles = {QStringLiteral("ÄZ"), QStringLiteral("Z"), QStringLiteral("A_Z"),
                                 QStringLiteral("A Z")};
    for (const QString& circle : circles) {
        Booking booking = WithLine(8400, QStringLiteral("1,00"), circle);
        booking.currency = QStringLiteral("CHF");
        // The text has a u followed by a combining diaeresis and ends in a Polish Ł. The first can
        // be composed to ü, the second does not exist in Windows-1252, so each of the four texts
        // has to be changed and the export counts 4.
        booking.lines[0].text =
            QStringLiteral("Mu\u0308ller ") + circle + QStringLiteral(" \u0141");
        ASSERT_EQ(m_booking.PostBookingText(booking.Text()), 0) << booking.Text().toStdString();
    }
    const QString file = Path("nfc.csv");
    const ToolRun run = Fibulon({QStringLiteral("--export-datev"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("4 Texte mussten gekürzt oder angepasst werden")))
        << run.out.toStdString();
    const QStringList lines = Decoded(file).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Header record, column names and one row for each of the four bookings.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(SplitFields(lines.at(0)).value(13), QStringLiteral("5"));
    EXPECT_EQ(SplitFields(lines.at(0)).value(21), QStringLiteral("CHF"));
    QStringList keys;
    for (int i = 2; i < 6; ++i) {
        const QStringList row = SplitFields(lines.at(i));
        EXPECT_EQ(row.at(2), QStringLiteral("CHF"));
        // The composed ü must have arrived. Had the combining mark been replaced or dropped on its
        // own, the text would read differently here.
        EXPECT_TRUE(row.at(13).startsWith(QStringLiteral("Müller "))) << row.at(13).toStdString();
        keys << row.at(10);
    }
    // Dropping the forbidden characters would turn ÄZ and Z into the same key, and A_Z and "A Z"
    // likewise. As the bookings share the number 1, the circle is what keeps them apart, so four
    // distinct keys must remain.
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), 4) << keys.join(u' ').toStdString();
    for (const QString& key : keys)
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^[A-Za-z0-9$&%*+/-]+$")).match(key).hasMatch())
            << key.toStdString();
}

// ---------------------------------------------------------------------------
// Journal hardening

TEST_F(TaxBooks, ATornLastTransactionIsCutBackAndWrittenAgainFromTheBatch) {
    ASSERT_EQ(m_booking.PostBookingText(EveryTaxKind().Text()), 0);
    Booking second = EveryTaxKind();
    second.number = 2;
    second.mainText = QStringLiteral("zweite");
    ASSERT_EQ(m_booking.PostBookingText(second.Text()), 0);
    // The host is stopped before the journal is read and cut, as a running one could write to it
    // in between.
    ASSERT_TRUE(m_bus.KillHost());
    QFile journal(m_journal);
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QByteArray whole = journal.readAll();
    journal.close();
    // Finds the start of the last transaction. Searching from there makes sure that the marks
    // below belong to the second booking and not to the first, which has the same lines.
    const qsizetype start = whole.lastIndexOf("\n2010-03-15");
    // Adds the 13 characters of the searched text, including its line feed, so the cut falls right
    // behind the complete line.
    const qsizetype tag = whole.indexOf("; buchung: 2\n", start) + 13;
    const qsizetype posting = whole.indexOf("    8400", tag);
    // Cut after the "buchung" line, after whole posting lines, and inside a line.
    for (const qsizetype cut : {tag, posting, whole.indexOf('\n', posting) + 1, whole.size() - 5}) {
        SCOPED_TRACE(cut);
        // Each round starts again from the whole journal as first read, so a repair that went
        // wrong in one round does not reach the next.
        ASSERT_TRUE(WriteBytes(m_journal, whole.left(cut)));
        // The data folder still holds both bookings, so the start has what it needs to write the
        // second one again. The document is not attached, because only the repair at the start
        // matters.
        const ::testing::AssertionResult started =
            m_bus.StartHost({QStringLiteral("--journal"), m_journal});
        ASSERT_TRUE(started);
        ASSERT_TRUE(m_bus.KillHost());
        // Compared byte for byte: the first booking must be untouched, the second complete and
        // present once, whether the cut left nothing but its head or almost all of it.
        EXPECT_EQ(ReadText(m_journal).toUtf8(), whole)
            << "cut back and the booking written again, once";
        EXPECT_TRUE(HledgerChecksStrictly(m_journal));
    }
    // What fibulon says when it repairs the journal.
    ASSERT_TRUE(WriteBytes(m_journal, whole.left(tag)));
    // fibulon is run by hand here because its error output is wanted, which the message test
    // needs.
    const ToolRun run =
        RunFibulon({QStringLiteral("--books"), m_bus.BooksPath(), QStringLiteral("--data"),
                    m_bus.DataFolder(), QStringLiteral("--journal"), m_journal});
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("endete mit einer unvollständig geschriebenen Buchung")))
        << run.err.toStdString();
}

TEST_F(TaxBooks, AJournalAheadOfTheBatchIsRefusedWithExit5NamingTheFirstBooking) {
    ASSERT_EQ(m_booking.PostBookingText(EveryTaxKind().Text()), 0);
    ASSERT_TRUE(m_bus.KillHost());
    // The backup is taken while the host is stopped and after the first booking. It holds all
    // files of the folder, so whatever lies beside the database is copied with it.
    const QString backup = Path("sicherung");
    ASSERT_TRUE(QDir().mkpath(backup));
    for (const QString& name : QDir(m_bus.DataFolder()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(m_bus.DataFolder() + u'/' + name, backup + u'/' + name));
    // The host goes on with the original folder and books 2 and 3 into it and into the journal.
    // The backup knows nothing of these two.
    ASSERT_NO_FATAL_FAILURE(StartWith(DemoBooks()));
    for (qint64 number : {2, 3}) {
        Booking booking = EveryTaxKind();
        booking.number = number;
        ASSERT_EQ(m_booking.PostBookingText(booking.Text()), 0);
    }
    ASSERT_TRUE(m_bus.KillHost());
    const QByteArray before = ReadText(m_journal).toUtf8();

    // The restored state: the old data folder with the newer journal. Cutting the journal back as
    // after a torn write would delete complete bookings, so fibulon has to stop instead.
    const ToolRun run =
        RunFibulon({QStringLiteral("--books"), m_bus.BooksPath(), QStringLiteral("--data"), backup,
                    QStringLiteral("--journal"), m_journal});
    // Exit code 5, and the message names booking 2, the first of the two that the batch lacks, not
    // the last.
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("enthält Buchung 2, die der Buchungsstapel nicht hat")))
        << run.err.toStdString();
    // The refusal must leave the journal as it was, since it is now the only one of the two
    // records that has bookings 2 and 3.
    EXPECT_EQ(ReadText(m_journal).toUtf8(), before);
}

// The journal's \xHH and \uHHHH forms, read back independently of fibulon.
QString Unescape(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Two hexadecimal digits follow the x, so four characters become one: \xa0 gives a
        // no-break space. The index moves by 3 and the loop adds the fourth. An escape cut off by
        // the end of the text is copied as it stands.
        if (text[i] == u'\\' && i + 3 < text.size() && text[i + 1] == u'x') {
            out += QChar(text.mid(i + 2, 2).toUShort(nullptr, 16));
            i += 3;
        } else if (text[i] == u'\\' && i + 5 < text.size() && text[i + 1] == u'u') {
            out += QChar(text.mid(i + 2, 4).toUShort(nullptr, 16));
            i += 5;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST_F(TaxBooks, UnicodeBlanksAtATextsEdgeSurviveHledger) {
    // A no-break space, an em space and an ideographic space, the last only at the start. Each of
    // them stands at the edge of a text, where a reader that trims Unicode blanks would remove it.
    const QString texts[] = {QStringLiteral("\u00a0geschützt\u00a0"),
                             QStringLiteral("\u2003Geviert\u2003"),
                             QStringLiteral("\u3000Ideogramm")};
    qint64 number = 1;
    for (const QString& text : texts) {
        Booking booking = WithLine(8338, QStringLiteral("1,00"));
        booking.mainText = text;
        booking.number = number++;
        booking.lines[0].text = text;
        ASSERT_EQ(m_booking.PostBookingText(booking.Text()), 0);
    }
    // The transactions have the same date, so hledger lists them in the order of the journal, and
    // the index in the loop below matches the text that was posted.
    const QJsonArray transactions = HledgerPrintJson(m_journal);
    ASSERT_EQ(transactions.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString description =
            transactions.at(i).toObject()[QStringLiteral("tdescription")].toString();
        // hledger keeps the escape: the edge is no longer a blank it strips.
        EXPECT_EQ(Unescape(description), texts[i]) << description.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Read-only use

// Names, sizes and times of everything below a folder.
QStringList Snapshot(const QString& folder) {
    QStringList entries;
    // Hidden entries and subfolders are included, because a stray lock or temporary file is just
    // what the comparison is meant to find.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << QStringLiteral("%1 %2 %3")
                       .arg(it.filePath())
                       .arg(it.fileInfo().size())
                       .arg(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    // The iterator gives no fixed order. Sorting makes two lists of an unchanged folder equal.
    entries.sort();
    return entries;
}

TEST_F(TaxBooks, ReadingCommandsWorkOnAReadOnlyDataFolderAndCreateNothingAnExportIsRefused) {
    ASSERT_EQ(m_booking.PostBookingText(EveryTaxKind().Text()), 0);
    ASSERT_TRUE(m_bus.KillHost());
    // A clean shutdown leaves no WAL beside the database: checkpoint it.
    ASSERT_EQ(RunTool(QStringLiteral("python3"),
                      {QStringLiteral("-c"),
                       QStringLiteral("import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                                      "c.execute('PRAGMA wal_checkpoint(TRUNCATE)'); "
                                      "c.execute('PRAGMA journal_mode=DELETE'); c.close()"),
                       m_bus.DataFolder() + QStringLiteral("/fibulon.sqlite")})
                  .exitCode,
              0);
    const QString data = m_bus.DataFolder();
    for (const QString& name : QDir(data).entryList(QDir::Files))
        ASSERT_TRUE(QFile::setPermissions(data + u'/' + name, QFile::ReadOwner | QFile::ReadGroup));
    // The folder may be read and entered but not written, so no file can be created beside the
    // database, on top of the files themselves being read-only.
    ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
    // Taken after the permissions were changed, so it describes the state in which the commands
    // find the folder.
    const QStringList before = Snapshot(data);
    const QList<QStringList> commands = {
        {QStringLiteral("--list")},
        {QStringLiteral("--umsatzsteuer"), QStringLiteral("--csv")},
        {QStringLiteral("--oss"), QStringLiteral("2010-Q1")},
        {QStringLiteral("--zm"), QStringLiteral("2010-03")}};
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        const ToolRun run = Fibulon(command);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Compared after each command and not once at the end, so that the trace names the command
        // that changed something.
        EXPECT_EQ(Snapshot(data), before);
    }
    // An export is entered in the data folder's register of exports: where
    // it cannot be, no file is left behind that could be handed over twice.
    const ToolRun exported = Fibulon({QStringLiteral("--export-datev"), Path("nur-lesen.csv")});
    EXPECT_EQ(exported.exitCode, 6);
    EXPECT_TRUE(exported.err.contains(QStringLiteral("Das Exportverzeichnis")))
        << exported.err.toStdString();
    // The target folder itself can be written, so it is the refusal and not a missing permission
    // there that keeps the file away.
    EXPECT_FALSE(QFile::exists(Path("nur-lesen.csv")));
    EXPECT_EQ(Snapshot(data), before);
    // The folder must be writable again at the end, otherwise an ordinary user could not delete
    // its files when the temporary folder is cleaned up.
    ASSERT_TRUE(
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// A data folder of a fibulon from before the lines carried their booking
// date and tax fields: read-only it gives the same preview from the stored
// texts, and the next start adds the columns from them.
TEST_F(TaxBooks, ADataFolderWithoutTheLineTaxColumnsIsReadAsBeforeAndFilledAtTheNextStart) {
    ASSERT_EQ(m_booking.PostBookingText(EveryTaxKind().Text()), 0);
    Booking april = EveryTaxKind();
    april.date = QStringLiteral("02.04.2010");
    april.number = 2;
    ASSERT_EQ(m_booking.PostBookingText(april.Text()), 0);
    // Enough rows for an export file of several megabytes, with texts that
    // go straight from the database and texts that need normalising,
    // cutting or replacing.
    const QString texts[] = {QStringLiteral("Bestellung %1"),
                             QStringLiteral("Gebühr ÄÖÜ ß %1"),
                             QStringLiteral("Mu\u0308ller %1"),
                             QStringLiteral("\"Zitat\" %1"),
                             QStringLiteral("\u0141\u00a0%1 \U0001F600"),
                             QStringLiteral("%1 ").repeated(20)};
    Booking many;
    many.number = 3;
    // Every third line is an OSS sale to Austria, the others are domestic, and the six texts take
    // turns. arg() replaces each "%1" in a text, so the last one repeats the number twenty times
    // and becomes too long. At 1,00 each, the 12000 lines make the payout of 12.000,00.
    for (int i = 0; i < 12000; ++i)
        many.lines.append({i % 3 == 0 ? 8320 : 8400, QStringLiteral("1,00"),
                           texts[i % std::size(texts)].arg(i),
                           i % 3 == 0 ? Oss("20", "AT") : QStringLiteral("0;\"\";\"\"")});
    many.payout = QStringLiteral("12.000,00");
    ASSERT_EQ(m_booking.PostBookingText(many.Text()), 0);
    const QStringList march = {QStringLiteral("--umsatzsteuer"), QStringLiteral("--csv"),
                               QStringLiteral("--from"),         QStringLiteral("01.03.2010"),
                               QStringLiteral("--to"),           QStringLiteral("31.03.2010")};
    // This output, from the data as the current program stores it, is the reference for the two
    // later runs: before and after the columns are added again. The range leaves the April booking
    // out, so the booking date is needed as well.
    const ToolRun expected = Fibulon(march);
    ASSERT_EQ(expected.exitCode, 0) << expected.err.toStdString();
    ASSERT_TRUE(expected.out.contains(QStringLiteral("OSS-FR-20;"))) << expected.out.toStdString();
    // The DATEV rows too, built from the line table now and from the texts
    // below (the header holds the time of the export). The same range goes
    // out three times: --erneut.
    const auto rows = [&](const char* name) {
        const ToolRun run =
            Fibulon({QStringLiteral("--export-datev"), Path(name), QStringLiteral("--erneut")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Drops the header record and keeps the column names and the rows.
        return Decoded(Path(name)).section(QStringLiteral("\r\n"), 1);
    };
    const QString expectedRows = rows("aus-zeilen.csv");
    // More than 2 MiB and more than 12000 line ends show that the large booking really went into
    // the file.
    EXPECT_GT(QFileInfo(Path("aus-zeilen.csv")).size(), 2 << 20);
    EXPECT_GT(expectedRows.count(QStringLiteral("\r\n")), 12000);
    ASSERT_TRUE(expectedRows.contains(QStringLiteral(";\"FR\";20,00;")))
        << expectedRows.toStdString();
    // The host has to be down before the table is altered from outside, so that no other process
    // works with the database.
    ASSERT_TRUE(m_bus.KillHost());
    const QString database = m_bus.DataFolder() + QStringLiteral("/fibulon.sqlite");
    // Runs a short script with the path of the database as its first argument.
    const auto python = [&](const char* code) {
        return RunTool(QStringLiteral("python3"),
                       {QStringLiteral("-c"), QString::fromUtf8(code), database});
    };
    const char* const columns =
        "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
        "print(sorted(r[1] for r in c.execute('PRAGMA table_info(booking_lines)')))";
    // Brings the table back to the older form by dropping the four columns. The stored booking
    // texts remain, and the program has to find the values in them.
    ASSERT_EQ(python("import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                     "[c.execute('ALTER TABLE booking_lines DROP COLUMN ' + n) for n in "
                     "('booking_date', 'tax_rate', 'country', 'origin')]; c.commit(); c.close()")
                  .exitCode,
              0);
    const QString old = python(columns).out;
    // Makes sure that the columns are gone; otherwise the comparisons below would merely repeat
    // the first run.
    ASSERT_FALSE(old.contains(QStringLiteral("tax_rate"))) << old.toStdString();

    const ToolRun readOnly = Fibulon(march);
    EXPECT_EQ(readOnly.exitCode, 0) << readOnly.err.toStdString();
    // The output must be the same to the letter, which is how reading from the texts and reading
    // from the columns are held together.
    EXPECT_EQ(readOnly.out, expected.out);
    EXPECT_EQ(rows("aus-texten.csv"), expectedRows);
    EXPECT_EQ(python(columns).out, old) << "reading changes nothing";

    // Starting the host is what adds the columns, in contrast to the commands above. After it the
    // same preview and the same rows are asked for a third time.
    ASSERT_NO_FATAL_FAILURE(StartWith(DemoBooks()));
    EXPECT_TRUE(python(columns).out.contains(QStringLiteral("tax_rate")));
    const ToolRun migrated = Fibulon(march);
    EXPECT_EQ(migrated.exitCode, 0) << migrated.err.toStdString();
    EXPECT_EQ(migrated.out, expected.out);
    EXPECT_EQ(rows("migriert.csv"), expectedRows) << "the origin filled from the texts too";
}

TEST(FibulonData, AFolderThatDoesNotExistIsRefusedForEveryReadingCommand) {
    QTemporaryDir dir;
    // The path lies in a new temporary folder but is not created. A mistyped folder must not be
    // taken for an empty set of books.
    const QString missing = dir.filePath(QStringLiteral("fibulon-vertippt"));
    const QString books = dir.filePath(QStringLiteral("books.ini"));
    ASSERT_TRUE(WriteBytes(books, DemoBooks().toUtf8()));
    const QList<QStringList> commands = {
        {QStringLiteral("--list")},
        {QStringLiteral("--check")},
        {QStringLiteral("--export-datev"), dir.filePath(QStringLiteral("x.csv"))},
        {QStringLiteral("--umsatzsteuer"), QStringLiteral("--books"), books}};
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        const ToolRun run = RunFibulon(QStringList{QStringLiteral("--data"), missing} + command);
        // Exit code 3 and the full path in the message apply to each command, also to those that
        // are given no books. Neither the folder nor the export file may have come into being.
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_TRUE(
            run.err.contains(QStringLiteral("Den Datenordner '%1' gibt es nicht").arg(missing)))
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(missing));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.csv"))));
    }
}

TEST(FibulonDemoBooks, HoldEveryAccountOfTheContractWithItsTaxKind) {
    QTemporaryDir dir;
    const QString books = dir.filePath(QStringLiteral("books.ini"));
    ASSERT_TRUE(WriteBytes(books, DemoBooks().toUtf8()));
    // The books load: every tax account they need is there.
    const ToolRun run = RunFibulon({QStringLiteral("--data"), dir.path(), QStringLiteral("--books"),
                                    books, QStringLiteral("--umsatzsteuer")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = DemoBooks();
    // Entries that end in a line feed fix the account's line up to its end, so an additional field
    // would fail. The others fix just the beginning, and the last ones only that the account
    // exists.
    const char* const accounts[] = {
        "1200=Bank;2;5;", "1360=Geldtransit;2;5;", "1590=Durchlaufende Posten;",
        "1571=Abziehbare Vorsteuer 7 %;2;0;0;0;;66\n",
        "1576=Abziehbare Vorsteuer 19 %;2;0;0;0;;66\n",
        "1577=Abziehbare Vorsteuer nach § 13b UStG 19 %;2;0;0;0;;67\n",
        "1767=Umsatzsteuer aus im anderen EU-Land steuerpflichtigen Lieferungen (OSS);",
        "1771=Umsatzsteuer 7 %;", "1776=Umsatzsteuer 19 %;",
        "1787=Umsatzsteuer nach § 13b UStG 19 %;",
        // The exchange differences of settlements in other currencies.
        "2150=Aufwendungen aus der Währungsumrechnung;1;0;0;0;;\n",
        "2660=Erträge aus der Währungsumrechnung;1;0;0;0;;\n",
        "2742=Versicherungsentschädigungen und Schadenersatzleistungen;1;0;0;0;;\n",
        "3100=Fremdleistungen;1;0;0;0;;\n", "3106=Fremdleistungen 19 % Vorsteuer;1;0;1;19;VSt;66\n",
        // § 13b Abs. 1 (Amazon's fees from Luxembourg before August 2024)
        // and Abs. 2 Nr. 1 are distinct accounts with distinct Kennzahlen.
        "3123=Sonstige Leistungen eines im anderen EU-Land ansässigen Unternehmers 19 % "
        "Vorsteuer und 19 % Umsatzsteuer;1;0;1;19;13b1;46/47/67\n",
        "3125=Leistungen eines im Ausland ansässigen Unternehmers 19 % Vorsteuer und 19 % "
        "Umsatzsteuer;1;0;1;19;13b2;84/85/67\n",
        "4600=Werbekosten;1;0;0;0;;\n",
        "8120=Steuerfreie Umsätze § 4 Nr. 1a UStG (Ausfuhr);0;0;1;0;Ausfuhr;43\n",
        "8125=Steuerfreie innergemeinschaftliche Lieferungen § 4 Nr. 1b UStG;0;0;1;0;IGL;41\n",
        "8300=Erlöse 7 % USt;0;0;1;7;USt;86\n",
        // No automatic function: the OSS key goes with each line to DATEV.
        "8320=Erlöse aus im anderen EU-Land steuerpflichtigen Lieferungen, im Inland nicht "
        "steuerbar;0;0;0;0;OSS;45\n",
        "8338=Erlöse aus im Drittland steuerbaren Leistungen, im Inland nicht steuerbare "
        "Umsätze;0;0;1;0;NStb;45\n",
        "8339=Erlöse aus im anderen EU-Land steuerbaren Leistungen, im Inland nicht steuerbare "
        "Umsätze;0;0;0;0;NStb;45\n",
        "8400=Erlöse 19 % USt;0;0;1;19;USt;81\n",
        "8401=", "8736=", "1000=", "1800=", "4910=", "4970="};
    for (const char* account : accounts)
        EXPECT_TRUE(text.contains(QString::fromUtf8(account))) << account;
    EXPECT_TRUE(text.contains(QStringLiteral("11=Ungültige Steuerangaben in einer Buchungszeile "
                                             "(Steuersatz, Land, Verfahren, USt-IdNr. des "
                                             "Käufers).")));
    // The line feeds on both sides make this a whole line. A key of 100, or another entry ending
    // in the same words, would not match.
    EXPECT_TRUE(text.contains(QStringLiteral("\nOSS-Schluessel=10\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nErtragskonten=2742,2660\n")));
}

} // namespace

// ---------------------------------------------------------------------------
// Lines converted from another currency (fields 15-17)

namespace {

// Fields 13-17 of a line converted from pounds: no VAT id, no origin, then
// the original amount, its currency and the rate.
QString Pfund(const char* original, const char* rate = "0,8500") {
    // Pfund("100,00") gives ;"";"";100,00;"GBP";0,8500. The original amount has the sign of the
    // euro amount, so a fee is passed as "-10,00". The rate is pounds per euro: the euros are the
    // original divided by it.
    return QStringLiteral(";\"\";\"\";%1;\"GBP\";%2")
        .arg(QLatin1String(original), QLatin1String(rate));
}

// A payout from Amazon.co.uk: a sale not taxable in Germany and Amazon's
// fees in pounds at 0,85, and the difference to the euros the bank credited
// on the exchange-difference expense account.
Booking PfundAuszahlung() {
    // 100,00 / 0,85 is 117,647, booked as 117,65, and 10,00 / 0,85 is 11,7647, booked as 11,76.
    // With the difference of 5,89, 117,65 - 11,76 - 5,89 gives the payout of 100,00. The third
    // line has no tail, so converted and plain euro lines stand in one booking.
    return {QStringLiteral("15.03.2010"),
            QStringLiteral("100,00"),
            {{8338, QStringLiteral("117,65"), QStringLiteral("Bestellung 203-1"),
              QStringLiteral("0;\"\";\"\""), Pfund("100,00")},
             {3100, QStringLiteral("-11,76"), QStringLiteral("Gebühren"),
              QStringLiteral("0;\"\";\"\""), Pfund("-10,00")},
             {2150, QStringLiteral("-5,89"), QStringLiteral("Kursdifferenz Amazon-Abrechnung 1")}},
            QStringLiteral("Amazon-Abrechnung 1")};
}

} // namespace

// The journal books the pounds at their cost in euros: hledger and ledger
// both balance it, and at cost the accounts hold the booked euros.
TEST_F(TaxBooks, ConvertedLinesAreJournalledAtTheirCostAndBalanceInHledgerAndLedger) {
    ASSERT_EQ(m_booking.PostBookingText(PfundAuszahlung().Text()), 0);
    QFile journal(m_journal);
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(journal.readAll());
    // The mark @@ gives the total cost and not a price per pound. The booked euros therefore stand
    // in the journal as they are, with no quotient that a reader would have to round again.
    EXPECT_TRUE(text.contains(QStringLiteral("-100,00 GBP @@ 117,65 EUR"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("10,00 GBP @@ 11,76 EUR"))) << text.toStdString();

    const ToolRun check = RunTool(QStringLiteral("hledger"),
                                  {QStringLiteral("-f"), m_journal, QStringLiteral("check")});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    // The option -B shows the balances at cost. Without it 8338 and 3100 would be shown in pounds,
    // which Cents() does not read.
    const QMap<QString, qint64> amKurs = Balances({QStringLiteral("-B")});
    // At cost the four balances add up to zero: -117,65 + 11,76 + 5,89 + 100,00.
    EXPECT_EQ(amKurs.value(QStringLiteral("8338")), -11765);
    EXPECT_EQ(amKurs.value(QStringLiteral("3100")), 1176);
    EXPECT_EQ(amKurs.value(QStringLiteral("2150")), 589);
    EXPECT_EQ(amKurs.value(QStringLiteral("1200")), 10000);

    const ToolRun ledger =
        RunTool(QStringLiteral("ledger"),
                {QStringLiteral("--decimal-comma"), QStringLiteral("-f"), m_journal,
                 QStringLiteral("bal"), QStringLiteral("-B"), QStringLiteral("^8338")});
    EXPECT_EQ(ledger.exitCode, 0) << ledger.err.toStdString();
    EXPECT_TRUE(ledger.out.contains(QStringLiteral("-117,65 EUR"))) << ledger.out.toStdString();
}

// Error 11 guards fields 15-17: a line whose euros are not its original at
// its rate (rounded half away from zero), a rate of 0, a currency that is
// the books' own or no ISO code, and an original on the header.
TEST_F(TaxBooks, ConvertedLineThatDoesNotAddUpIsRefusedWithError11) {
    // The halves are worked at a rate of 0,8: 0,02 / 0,8 is 0,025, so 0,03 is accepted and 0,02
    // refused. For 100,00 / 0,85 = 117,647 the cent is 117,65 and not 117,64. The names go only
    // into the failure message and may have blanks. Fifteen fields are a wrong count and give
    // error 1 before any sum is looked at.
    struct Case {
        const char* name;
        const char* euro;
        QString tail;
        qint16 error;
    } const cases[] = {
        {"rounded the other way", "117,64", Pfund("100,00"), 11},
        {"a half rounded toward zero", "0,02", Pfund("0,02", "0,8"), 11},
        {"a half away from zero", "0,03", Pfund("0,02", "0,8"), 0},
        {"sign", "-117,65", Pfund("100,00"), 11},
        {"rate 0", "117,65", Pfund("100,00", "0,0000"), 11},
        {"rate with a point", "117,65", Pfund("100,00", "0.8500"), 11},
        {"the books' currency", "117,65", QStringLiteral(";\"\";\"\";100,00;\"EUR\";0,85"), 11},
        {"no ISO code", "117,65", QStringLiteral(";\"\";\"\";100,00;\"Pfund\";0,85"), 11},
        {"no original", "117,65", QStringLiteral(";\"\";\"\";;\"GBP\";0,85"), 11},
        {"fifteen fields", "117,65", QStringLiteral(";\"\";\"\";100,00"), 1},
    };
    // Each case gets a number of its own, starting at 11, so the accepted case cannot stand in the
    // way of the ones after it.
    qint64 number = 10;
    for (const Case& c : cases) {
        Booking b;
        // The payout is the line's euro amount, so the booking balances in euros and the foreign
        // fields alone decide.
        b.payout = QString::fromLatin1(c.euro);
        b.number = ++number;
        b.lines = {{8338, QString::fromLatin1(c.euro), QStringLiteral("Bestellung"),
                    QStringLiteral("0;\"\";\"\""), c.tail}};
        EXPECT_EQ(m_booking.PostBookingText(b.Text()), c.error) << c.name;
    }
    Booking kopf = PfundAuszahlung();
    kopf.number = 99;
    QString text = kopf.Text();
    // Booking has no tail for the header, so the fields are put into the finished text. The
    // searched piece begins with the account 1200 and occurs in the header only. 85,00 at 0,85 is
    // exactly the payout of 100,00, so the refusal is due to the place and not to the sum.
    text.replace(QStringLiteral("1200;0;0;\"\";\"\";\"EUR\""),
                 QStringLiteral("1200;0;0;\"\";\"\";\"EUR\"") + Pfund("85,00"));
    EXPECT_EQ(m_booking.PostBookingText(text), 11) << text.toStdString();
}

namespace {

// A payout from Amazon.se at 11 crowns to the euro, and a line at a rate of
// one decimal: DATEV's Kurs has at least two.
Booking KronenAuszahlung() {
    Booking booking;
    // Number 2, because the tests post this booking after PfundAuszahlung() in the same circle.
    // 110,00 crowns / 11 are 10,00 euros and 0,02 pounds / 0,8 are 0,03, together the payout of
    // 10,03.
    booking.number = 2;
    booking.payout = QStringLiteral("10,03");
    booking.lines = {{8338, QStringLiteral("10,00"), QStringLiteral("Bestellung 404-1"),
                      QStringLiteral("0;\"\";\"\""),
                      QStringLiteral(";\"\";\"\";110,00;\"SEK\";11")},
                     {8338, QStringLiteral("0,03"), QStringLiteral("Bestellung 203-2"),
                      QStringLiteral("0;\"\";\"\""), Pfund("0,02", "0,8")}};
    return booking;
}

// The DATEV rows of the batch without the header line, which holds the time
// of the export; the same range goes out again each time (--erneut).
QString DatevRows(const ToolRun& run, const QString& file) {
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Takes the run as an argument, so the command has finished and written its file before it is
    // read here.
    return Decoded(file).section(QStringLiteral("\r\n"), 1);
}

} // namespace

// DATEV gets a converted line as its format describes a Umsatz in a foreign
// currency: the original in "Umsatz" with its currency in "WKZ Umsatz", the
// line's rate in "Kurs", the booked euros in "Basis-Umsatz" and EUR in "WKZ
// Basis-Umsatz"; a euro line of the same booking leaves the last three
// empty. Python's csv module reads them by DATEV's column names, and the
// euros it adds up are the payouts.
TEST_F(TaxBooks, DatevGetsTheOriginalAmountCurrencyRateAndBookedEurosOfConvertedLines) {
    ASSERT_EQ(m_booking.PostBookingText(PfundAuszahlung().Text()), 0);
    ASSERT_EQ(m_booking.PostBookingText(KronenAuszahlung().Text()), 0);
    const QString file = Path("EXTF_Waehrung.csv");
    const ToolRun run = Fibulon({QStringLiteral("--export-datev"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // For each row the script takes the booked euros from "Basis-Umsatz" if its currency is set
    // and otherwise from "Umsatz", then adds S rows and subtracts H rows. Decimal keeps the cents
    // exact, which a binary fraction would not.
    const ToolRun python = RunTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import csv,sys\n"
             "from decimal import Decimal\n"
             "f = open(sys.argv[1], encoding='cp1252', newline='')\n"
             "next(f)\n"
             "euro = Decimal(0)\n"
             "for r in csv.DictReader(f, delimiter=';'):\n"
             "    print('|'.join(r[k] for k in ('Gegenkonto (ohne BU-Schlüssel)', "
             "'Umsatz (ohne Soll/Haben-Kz)', 'Soll/Haben-Kennzeichen', 'WKZ Umsatz', 'Kurs', "
             "'Basis-Umsatz', 'WKZ Basis-Umsatz')))\n"
             "    booked = r['Basis-Umsatz'] if r['WKZ Basis-Umsatz'] else r['Umsatz (ohne "
             "Soll/Haben-Kz)']\n"
             "    amount = Decimal(booked.replace(',', '.'))\n"
             "    euro += amount if r['Soll/Haben-Kennzeichen'] == 'S' else -amount\n"
             "print('EUR', euro)\n"),
         file});
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    // The rate keeps its four decimals as 0,8500, while 11 is filled up to 11,00 and 0,8 to 0,80.
    // The sum is 117,65 - 11,76 - 5,89 + 10,00 + 0,03 = 110,03, the payouts of 100,00 and 10,03.
    EXPECT_EQ(python.out, QStringLiteral("8338|100,00|S|GBP|0,8500|117,65|EUR\n"
                                         "3100|10,00|H|GBP|0,8500|11,76|EUR\n"
                                         "2150|5,89|H|EUR|||\n"
                                         "8338|110,00|S|SEK|11,00|10,00|EUR\n"
                                         "8338|0,02|S|GBP|0,80|0,03|EUR\n"
                                         "EUR 110.03\n"));
}

// A data folder whose lines lack the foreign-currency columns (a fibulon
// that took fields 15-17 before it stored them apart): read-only, the
// export reads the converted lines from the texts; the next start adds the
// columns and fills them from the texts, and the file stays the same.
TEST_F(TaxBooks, ADataFolderWithoutTheForeignColumnsIsExportedFromTheTextsAndFilledAtTheNextStart) {
    ASSERT_EQ(m_booking.PostBookingText(PfundAuszahlung().Text()), 0);
    ASSERT_EQ(m_booking.PostBookingText(KronenAuszahlung().Text()), 0);
    // Exports to a new file each time and returns its rows. The same bookings go out three times
    // in this test, which needs --erneut.
    const auto rows = [&](const char* name) {
        return DatevRows(
            Fibulon({QStringLiteral("--export-datev"), Path(name), QStringLiteral("--erneut")}),
            Path(name));
    };
    const QString expected = rows("mit-spalten.csv");
    // Confirms that the reference really holds a converted line, so that the later comparisons are
    // not made between files without any.
    ASSERT_TRUE(expected.contains(QStringLiteral(";\"SEK\";11,00;10,00;\"EUR\";")))
        << expected.toStdString();
    ASSERT_TRUE(m_bus.KillHost());
    const QString database = m_bus.DataFolder() + QStringLiteral("/fibulon.sqlite");
    const auto python = [&](const char* code) {
        return RunTool(QStringLiteral("python3"),
                       {QStringLiteral("-c"), QString::fromUtf8(code), database});
    };
    ASSERT_EQ(python("import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                     "[c.execute('ALTER TABLE booking_lines DROP COLUMN ' + n) for n in "
                     "('original_cents', 'original_currency', 'rate_digits', 'rate_decimals')]; "
                     "c.commit(); c.close()")
                  .exitCode,
              0);

    // The columns are missing at this point, so equal rows mean that the original, its currency
    // and the rate were found in the stored texts.
    EXPECT_EQ(rows("aus-texten.csv"), expected);
    const char* const filled =
        "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
        "print(c.execute(\"SELECT group_concat(original_currency || original_cents || '/' || "
        "rate_digits || 'e' || rate_decimals, ' ') FROM booking_lines WHERE original_currency "
        "!= ''\").fetchone()[0])";
    // The query names a column that does not exist yet, so Python ends with an error. That failure
    // is expected here; a success would mean that the export had altered the table.
    EXPECT_NE(python(filled).exitCode, 0) << "reading adds no column";

    ASSERT_NO_FATAL_FAILURE(StartWith(DemoBooks()));
    // The amounts are stored in cents and the rate as its digits and the number of decimals:
    // 0,8500 is 8500e4, 11 is 11e0 and 0,8 is 8e1. The written decimals are thus kept, which the
    // export needs to give 0,8500 and not 0,85. The euro line has no currency here and is left out
    // by the query.
    EXPECT_EQ(python(filled).out, QStringLiteral("GBP10000/8500e4 GBP-1000/8500e4 SEK11000/11e0 "
                                                 "GBP2/8e1\n"));
    EXPECT_EQ(rows("migriert.csv"), expected);
}
