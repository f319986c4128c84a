// The returns fibulon makes from its books, end to end against the real
// program: the buyer VAT id of an intra-EU business sale (checked per
// country, carried into DATEV and the journal), the OSS return and the EC
// Sales List with their upload files (read back by small readers written
// here from the tax office's documented layouts, not by fibulon's writer),
// and the register of DATEV exports that keeps an adviser from importing
// the same bookings twice.
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "support/accounting_tools.h"
#include "support/private_bus.h"
#include "support/qt_printers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// One split line: account, amount, text, fields 9-11 and what follows the
// currency (fields 13 and 14).
struct Line {
    // The account decides how fibulon treats the line. In these tests 8125 takes an intra-EU
    // business sale, 8320 an OSS sale, 8400 a domestic sale and 8120 an export.
    qint32 account;
    // Written the German way and with exactly two decimals: BookingText strips the separators and
    // reads the remaining digits as cents, so "21,10" counts as 2110. Written as "21,1" it would
    // count as 211 and the payout would no longer match the lines.
    const char* amount;
    QString text;
    // Fields 9 to 11 as one ready-made piece: rate, country and procedure. The default stands for
    // a line without OSS data.
    QString tax = QStringLiteral("0;\"\";\"\"");
    // Joined directly to the currency without a separator, so a value has to bring its own leading
    // semicolon, as From and Buyer do. Empty means the line ends at the currency.
    QString tail = {};
};

// Builds fields 9 to 11. The rate stays unquoted and keeps its decimal comma, so "5,5" and "FR"
// give 5,5;"FR";"OSS".
QString Oss(const char* rate, const char* country) {
    return QStringLiteral("%1;\"%2\";\"OSS\"").arg(QLatin1String(rate), QLatin1String(country));
}
// Leaves field 13 empty and puts the country where the goods set out into field 14. The empty pair
// of quotes is needed, or the country would slide into the field of the VAT id.
QString From(const char* origin) {
    return QStringLiteral(";\"\";\"%1\"").arg(QLatin1String(origin));
}
// The counterpart of From: field 13 holds the VAT id and field 14 stays empty. A line takes one
// tail, so these two helpers cannot be combined on the same line.
QString Buyer(const QString& vatId) {
    return QStringLiteral(";\"%1\";\"\"").arg(vatId);
}

// A booking of the books' year 2026 on the bank account; the payout is the
// sum of its lines.
QString BookingText(const char* date, qint64 number, const QList<Line>& lines) {
    // Kept in whole cents, so adding the lines brings no rounding and the header carries their
    // exact sum.
    qint64 payout = 0;
    QStringList text;
    for (const Line& line : lines) {
        QString amount = QString::fromLatin1(line.amount);
        // remove() changes the local copy only; the line's own amount goes into the text below
        // with its comma. A minus sign survives, so "-120,00" adds -12000 and refunds lower the
        // payout.
        payout += amount.remove(u'.').remove(u',').toLongLong();
        text << QStringLiteral(";;\"\";;%1;%2;;%3;%4;\"EUR\"%5")
                    .arg(QuotedField(line.text), QLatin1String(line.amount),
                         QString::number(line.account), line.tax, line.tail);
    }
    // The sign is set apart from the digits because integer division would lose it for small sums:
    // -50 cents divided by 100 is 0, yet has to read -0,50. The cents are padded to two places, so
    // 1905 becomes 19,05.
    const QString payoutText = QStringLiteral("%1%2,%3")
                                   .arg(payout < 0 ? QStringLiteral("-") : QString())
                                   .arg(std::abs(payout) / 100)
                                   .arg(std::abs(payout) % 100, 2, 10, QLatin1Char('0'));
    // The header line comes first in the text but needs the sum, so it is put in front only after
    // all the lines have been added up.
    text.prepend(QStringLiteral("%1;18.12.2026;\"AZ\";%2;\"Amazon Auszahlung\";%3;1200;0;0;\"\";"
                                "\"\";\"EUR\"")
                     .arg(QLatin1String(date), QString::number(number), payoutText));
    return text.join(u'\n');
}

// A file that cannot be opened reads as an empty string, the same as an empty file. The content is
// decoded as UTF-8, so files in cp1252 and checks on exact bytes need another way of reading.
QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Replaces whatever the file held. The QFile is closed when the function returns, so the bytes
// have left its buffer before a program started afterwards reads them.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Runs fibulon with just the given arguments; the fixture's Fibulon() adds the data folder and the
// books.
ToolRun RunFibulon(const QStringList& arguments) {
    QStringList command = QStringList{QStringLiteral(FIBULON_EXE)} + arguments;
    // Root passes file permission checks through its capabilities. With the bounding and
    // inheritable sets emptied, setpriv starts fibulon without them, so a test run as root, for
    // example in a container, meets the same permission checks as a normal user's.
    if (::geteuid() == 0)
        command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--bounding-set=-all"),
                              QStringLiteral("--inh-caps=-all")} +
                  command;
    // Takes the program off the front, either fibulon itself or setpriv, and leaves only its
    // arguments. It is a statement of its own because C++ does not fix the order in which the
    // arguments of one call are evaluated.
    const QString program = command.takeFirst();
    return RunTool(program, command);
}

// The lines of a table with their blanks collapsed, empty lines dropped:
// what a reader sees, whatever the column widths.
QStringList SimplifiedLines(const QString& text) {
    // Because runs of blanks become one, a table row can be compared as "FR 20 % normal 190,00
    // 38,00". The order of the lines is kept, so a test can check the sequence of the sections as
    // well.
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    }
    return lines;
}

// With -c the first extra argument is sys.argv[1], which is where the scripts below look for their
// file. The code is decoded as UTF-8 because some scripts name columns with umlauts.
ToolRun Python(const char* code, const QStringList& arguments) {
    return RunTool(QStringLiteral("python3"),
                   QStringList{QStringLiteral("-c"), QString::fromUtf8(code)} + arguments);
}

// Valid numbers of the countries' published examples and check-digit rules.
const QString kFrance = QStringLiteral("FR40303265045");
const QString kItaly = QStringLiteral("IT00743110157");

// Every test gets its own bus, books and running host. Bookings go in through the host's booking
// interface, and the reports come from separate fibulon runs on the same data folder, so the tests
// cover what was really stored.
class Returns : public ::testing::Test {
protected:
    // The order matters: the bus supplies the paths, the books have to lie there before the host
    // starts, and the booking interface can be attached only through an attached document. A
    // failed assertion leaves just this function, which is why derived fixtures wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void SetUp() override {
        ASSERT_TRUE(m_bus.Start(HostState::NotRegistered));
        m_journal = m_bus.TempPath() + QStringLiteral("/fibulon.journal");
        QString books = ReadText(QStringLiteral(SALDINO_SOURCE_DIR "/resources/fibulon-demo.ini"));
        // The demo books follow the current year. Fixing the year keeps the tests' dates inside
        // the books and the expected texts the same, whenever the tests run.
        books.replace(QStringLiteral("Buchungsjahr=aktuell"), QStringLiteral("Buchungsjahr=2026"));
        ASSERT_TRUE(WriteBytes(m_bus.BooksPath(), books.toUtf8()));
        ASSERT_TRUE(m_bus.StartHost({QStringLiteral("--journal"), m_journal}));
        ASSERT_TRUE(m_document.AttachRunning());
        ASSERT_TRUE(m_booking.AttachDispatch(m_document, m_document.GetBookingInterface()));
    }
    // Only builds a path in the test's own temporary folder; nothing is created, so an export
    // finds the name still free.
    QString Path(const char* name) const { return m_bus.TempPath() + u'/' + QLatin1String(name); }
    // Puts the data folder and the books in front of the arguments. Tests that need a call without
    // books use RunFibulon directly.
    ToolRun Fibulon(const QStringList& arguments) const {
        return RunFibulon(QStringList{QStringLiteral("--data"), m_bus.DataFolder(),
                                      QStringLiteral("--books"), m_bus.BooksPath()} +
                          arguments);
    }
    // Numbers the bookings 1, 2, 3 in the order they are posted, which the register tests rely on.
    // The assertion ends only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // the test itself.
    void Post(const char* date, const QList<Line>& lines) {
        const QString text = BookingText(date, ++m_number, lines);
        ASSERT_EQ(m_booking.PostBookingText(text), 0) << text.toStdString();
    }

    // Declared first and therefore destroyed last: the booking interface and the document attached
    // over this bus go before it does.
    PrivateBus m_bus;
    QString m_journal;
    HostDocument m_document;
    HostBookingInterface m_booking;
    // Raised before each use, so the first booking has number 1.
    qint64 m_number = 0;
};

// ---------------------------------------------------------------------------
// Field 13: the buyer's VAT id

struct VatIdCase {
    const char* name;
    qint32 account;
    const char* vatId;
    // What PostBookingText has to return: 0 for a stored booking, 11 for refused tax data.
    qint16 error;
};

// Most refused rows change one thing in an id that is otherwise taken. The French key shows the
// calculation: the nine digits after it leave 74 modulo 97, and (12 + 3 * 74) mod 97 = 40; with
// the last digit one higher the key would have to be 43. The Danish id misses its modulus 11 sum
// (114 leaves 4) and is still taken, since only its form is checked.
const VatIdCase kVatIdCases[] = {
    {"France", 8125, "FR40303265045", 0},
    {"Italy", 8125, "IT00743110157", 0},
    {"NetherlandsOldForm", 8125, "NL004495445B01", 0},
    {"Poland", 8125, "PL8567346215", 0},
    {"Sweden", 8125, "SE123456789701", 0},
    {"GreeceAsEl", 8125, "EL094259216", 0},
    {"Austria", 8125, "ATU13585627", 0},
    {"Belgium", 8125, "BE0477472701", 0},
    {"CzechLegalPerson", 8125, "CZ25123891", 0},
    {"SpainCif", 8125, "ESA13585625", 0},
    {"DenmarkFormOnly", 8125, "DK12345678", 0},
    {"FranceWrongKey", 8125, "FR40303265046", 11},
    {"ItalyWrongCheckDigit", 8125, "IT00743110158", 11},
    {"PolandWrongCheckDigit", 8125, "PL8567346216", 11},
    {"AustriaWithoutU", 8125, "AT13585627", 11},
    {"GreeceAsGr", 8125, "GR094259216", 11},
    {"SmallLetters", 8125, "fr40303265045", 11},
    {"Blank", 8125, "FR 40303265045", 11},
    {"TooShort", 8125, "FR4030326504", 11},
    {"NotAMemberState", 8125, "CHE123456789", 11},
    // A German buyer makes no intra-EU delivery, valid as the number is.
    {"GermanBuyer", 8125, "DE136695976", 11},
    {"OnADomesticSale", 8400, "FR40303265045", 11},
    {"OnAnExport", 8120, "FR40303265045", 11},
};

// Posts each row as a booking of its own. It does not use Post, which demands success, and it
// checks with EXPECT so that one wrong row does not hide the rows after it.
TEST_F(Returns, TheBuyerVatIdIsTakenOnlyOnAnIntraEuDeliveryWithItsCountrysForm) {
    for (const VatIdCase& c : kVatIdCases) {
        SCOPED_TRACE(c.name);
        const QString text =
            BookingText("15.09.2026", ++m_number,
                        {{c.account, "100,00", QStringLiteral("Verkauf"),
                          QStringLiteral("0;\"\";\"\""), Buyer(QString::fromLatin1(c.vatId))}});
        EXPECT_EQ(m_booking.PostBookingText(text), c.error) << text.toStdString();
    }
    // Counted from the table, so a new row needs no second change here. For the present table this
    // gives 11 stored bookings.
    qsizetype taken = 0;
    for (const VatIdCase& c : kVatIdCases)
        taken += c.error == 0 ? 1 : 0;
    EXPECT_EQ(m_bus.ListBookings().size(), taken) << "a refused booking stores nothing";
    EXPECT_EQ(m_document.GetErrorText(11),
              QStringLiteral("Ungültige Steuerangaben in einer Buchungszeile (Steuersatz, Land, "
                             "Verfahren, USt-IdNr. des Käufers)."));
}

// Only the first of two lines on the same account carries an id, so the test shows that the id
// stays with its line and does not spread over the booking.
TEST_F(Returns, TheBuyerVatIdGoesIntoDatevsDestinationColumnAndIntoTheJournalAsATag) {
    ASSERT_NO_FATAL_FAILURE(
        Post("15.09.2026", {{8125, "250,00", QStringLiteral("Bestellung 302-1111111-1111111"),
                             QStringLiteral("0;\"\";\"\""), Buyer(kFrance)},
                            {8125, "80,00", QStringLiteral("Ohne USt-IdNr.")},
                            {8400, "11,90", QStringLiteral("Inland")}}));
    const QString file = Path("EXTF_IGL.csv");
    const ToolRun run = Fibulon({QStringLiteral("--export-datev"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The export starts with a header record that is not part of the table. next(f) skips it so
    // that DictReader takes the second line as column names. repr() makes an empty field visible
    // as ''.
    const ToolRun python =
        Python("import csv,sys\n"
               "f = open(sys.argv[1], encoding='cp1252', newline='')\n"
               "next(f)\n"
               "for r in csv.DictReader(f, delimiter=';'):\n"
               "    print(r['Umsatz (ohne Soll/Haben-Kz)'], r['Gegenkonto (ohne BU-Schlüssel)'],\n"
               "          repr(r['EU-Land u. UStID (Bestimmung)']), repr(r['EU-Steuersatz "
               "(Bestimmung)']))\n",
               {file});
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    EXPECT_EQ(python.out, QStringLiteral("250,00 8125 'FR40303265045' ''\n"
                                         "80,00 8125 '' ''\n"
                                         "11,90 8400 '' ''\n"));

    // hledger finds the posting by its tag.
    const ToolRun tagged = RunTool(
        QStringLiteral("hledger"),
        {QStringLiteral("-f"), m_journal, QStringLiteral("bal"), QStringLiteral("-N"),
         QStringLiteral("-O"), QStringLiteral("csv"), QStringLiteral("tag:ustid=FR40303265045")});
    ASSERT_EQ(tagged.exitCode, 0) << tagged.err.toStdString();
    EXPECT_TRUE(tagged.out.contains(QStringLiteral("8125"))) << tagged.out.toStdString();
    // A tag on the whole transaction would also match the 80,00 line, and the account would then
    // show -330 instead of -250.
    EXPECT_TRUE(tagged.out.contains(QStringLiteral("-250"))) << tagged.out.toStdString();
    EXPECT_FALSE(tagged.out.contains(QStringLiteral("-80"))) << tagged.out.toStdString();
}

// ---------------------------------------------------------------------------
// The OSS return

// A quarter with OSS sales to France (two rates), Italy and Austria, one
// from a warehouse in Poland, a refund of an order sold in the quarter
// before, and a refund whose sale the batch does not hold.
class OssQuarter : public Returns {
protected:
    // The refunds are told apart by the order number in their text: the one ending in 1 has its
    // sale in the June booking, the one ending in 9 has none. The June booking is therefore needed
    // although it lies outside the quarter under test. The lines on 8400 are domestic and must not
    // appear in the return.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Returns::SetUp());
        ASSERT_NO_FATAL_FAILURE(Post(
            "20.06.2026",
            {{8320, "120,00", QStringLiteral("Bestellung 302-0000001-0000001"), Oss("20", "FR")}}));
        ASSERT_NO_FATAL_FAILURE(Post(
            "15.08.2026",
            {{8320, "240,00", QStringLiteral("Bestellung 302-0000002-0000002"), Oss("20", "FR")},
             {8320, "21,10", QStringLiteral("Bestellung 302-0000003-0000003"), Oss("5,5", "FR")},
             {8320, "122,00", QStringLiteral("Bestellung 171-0000004-0000004"), Oss("22", "IT")},
             {8320, "60,00", QStringLiteral("Bestellung 302-0000005-0000005"), Oss("20", "AT")},
             {8320, "60,00", QStringLiteral("Bestellung 302-0000006-0000006"), Oss("20", "FR"),
              From("PL")},
             {8400, "119,00", QStringLiteral("Bestellung 302-0000007-0000007")}}));
        ASSERT_NO_FATAL_FAILURE(Post(
            "30.09.2026",
            {{8320, "-120,00", QStringLiteral("Erstattung 302-0000001-0000001"), Oss("20", "FR")},
             {8320, "-12,00", QStringLiteral("Erstattung 302-0000009-0000009"), Oss("20", "FR")},
             {8400, "200,00", QStringLiteral("Bestellung 302-0000008-0000008")}}));
        // The next quarter's sale stays out.
        ASSERT_NO_FATAL_FAILURE(
            Post("01.10.2026", {{8320, "50,00", QStringLiteral("Oktober"), Oss("20", "FR")}}));
    }
};

// Gross amounts are split by rate: 21,10 at 5,5 % gives 20,00 + 1,10, and the refund of 120,00 at
// 20 % gives -100,00 and -20,00. The sale from Poland has to stay in its own section; merged into
// the French row it would make 288,00 gross and a base of 240,00.
TEST_F(OssQuarter, ShowsBaseAndVatPerCountryAndRateTheWarehouseApartAndCorrectionsPerQuarter) {
    const ToolRun run = Fibulon({QStringLiteral("--oss"), QStringLiteral("2026-Q3")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The whole list is compared, not single rows, so an extra line or a section out of order
    // fails the test too.
    const QStringList out = SimplifiedLines(run.out);
    // 240,00 - 12,00 gross at 20 %: 190,00 + 38,00; the sections in order.
    const QStringList expected = {
        QStringLiteral("OSS-Meldung (EU-Regelung), 3. Quartal 2026 (01.07.2026 bis 30.09.2026)"),
        QStringLiteral("Lieferungen aus Deutschland"),
        QStringLiteral("Land Steuersatz Art Bemessungsgrundlage Umsatzsteuer"),
        QStringLiteral("AT 20 % normal 50,00 10,00"),
        QStringLiteral("FR 5,5 % ermäßigt 20,00 1,10"),
        QStringLiteral("FR 20 % normal 190,00 38,00"),
        QStringLiteral("IT 22 % normal 100,00 22,00"),
        QStringLiteral("Lieferungen aus einem Lager in einem anderen Mitgliedstaat"),
        QStringLiteral("Beginn Land Steuersatz Art Bemessungsgrundlage Umsatzsteuer"),
        QStringLiteral("PL FR 20 % normal 50,00 10,00"),
        QStringLiteral("Berichtigungen früherer Quartale"),
        QStringLiteral("Quartal Land Bemessungsgrundlage Umsatzsteuer"),
        QStringLiteral("2/2026 FR -100,00 -20,00"),
        QStringLiteral("Hinweis: 1 Erstattung(en) ohne Bestellnummer oder ohne den Verkauf im "
                       "Buchungsstapel: sie stehen im 3. Quartal 2026, nicht als Berichtigung "
                       "eines früheren Quartals. Bitte prüfen.")};
    EXPECT_EQ(out, expected) << run.out.toStdString();
    const QString all = out.join(u'\n');
    EXPECT_FALSE(all.contains(QStringLiteral("-120,00"))) << "no negative current line";
}

// Checks the same quarter as the printed table, but through the file, where the amounts have a
// decimal point and the rates two decimals.
TEST_F(OssQuarter, TheUploadFileReadsBackByTheDocumentedRecordTypes) {
    const QString file = Path("oss-2026-Q3.csv");
    const ToolRun run = Fibulon(
        {QStringLiteral("--oss"), QStringLiteral("2026-Q3"), QStringLiteral("--csv"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A reader from the layout alone: version line, then records by type;
    // 1 supplies from Germany, 3 from a warehouse in another member state,
    // 4 corrections of an earlier quarter.
    const ToolRun python = Python(
        "import csv,sys\n"
        "from decimal import Decimal\n"
        "f = open(sys.argv[1], encoding='utf-8', newline='')\n"
        "assert f.readline() == '#v2.0\\n'\n"
        "names = {'1': ['Land des Verbrauchs', 'Umsatzsteuertyp', 'Umsatzsteuersatz',\n"
        "               'Steuerbemessungsgrundlage', 'Umsatzsteuerbetrag'],\n"
        "         '3': ['Land des Beginns', 'USt-IdNr. im Land des Beginns',\n"
        "               'Land des Verbrauchs', 'Umsatzsteuertyp', 'Umsatzsteuersatz',\n"
        "               'Steuerbemessungsgrundlage', 'Umsatzsteuerbetrag'],\n"
        "         '4': ['Jahr', 'Quartal', 'Land des Verbrauchs', 'Betrag der Berichtigung']}\n"
        "for row in csv.reader(f):\n"
        "    fields = dict(zip(names[row[0]], row[1:]))\n"
        "    assert len(row) == 1 + len(names[row[0]]), row\n"
        "    for k in ('Steuerbemessungsgrundlage', 'Umsatzsteuerbetrag', 'Betrag der "
        "Berichtigung'):\n"
        "        if k in fields: fields[k] = Decimal(fields[k])\n"
        "    print(row[0], sorted(fields.items()))\n",
        {file});
    // A failed assert in the script ends Python with a non-zero code, and its message then shows
    // the row at fault.
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    // The fields are printed sorted by name, not in column order. The correction record holds one
    // amount, the VAT of -20.00; the base of -100,00 appears only in the printed return.
    EXPECT_EQ(
        python.out,
        QStringLiteral(
            "1 [('Land des Verbrauchs', 'AT'), ('Steuerbemessungsgrundlage', Decimal('50.00')), "
            "('Umsatzsteuerbetrag', Decimal('10.00')), ('Umsatzsteuersatz', '20.00'), "
            "('Umsatzsteuertyp', 'STANDARD')]\n"
            "1 [('Land des Verbrauchs', 'FR'), ('Steuerbemessungsgrundlage', Decimal('20.00')), "
            "('Umsatzsteuerbetrag', Decimal('1.10')), ('Umsatzsteuersatz', '5.50'), "
            "('Umsatzsteuertyp', 'REDUCED')]\n"
            "1 [('Land des Verbrauchs', 'FR'), ('Steuerbemessungsgrundlage', Decimal('190.00')), "
            "('Umsatzsteuerbetrag', Decimal('38.00')), ('Umsatzsteuersatz', '20.00'), "
            "('Umsatzsteuertyp', 'STANDARD')]\n"
            "1 [('Land des Verbrauchs', 'IT'), ('Steuerbemessungsgrundlage', Decimal('100.00')), "
            "('Umsatzsteuerbetrag', Decimal('22.00')), ('Umsatzsteuersatz', '22.00'), "
            "('Umsatzsteuertyp', 'STANDARD')]\n"
            "3 [('Land des Beginns', 'PL'), ('Land des Verbrauchs', 'FR'), "
            "('Steuerbemessungsgrundlage', Decimal('50.00')), ('USt-IdNr. im Land des Beginns', "
            "''), ('Umsatzsteuerbetrag', Decimal('10.00')), ('Umsatzsteuersatz', '20.00'), "
            "('Umsatzsteuertyp', 'STANDARD')]\n"
            "4 [('Betrag der Berichtigung', Decimal('-20.00')), ('Jahr', '2026'), "
            "('Land des Verbrauchs', 'FR'), ('Quartal', '2')]\n"))
        << python.out.toStdString();

    // An existing file is never overwritten.
    const ToolRun again = Fibulon(
        {QStringLiteral("--oss"), QStringLiteral("2026-Q3"), QStringLiteral("--csv"), file});
    // The call is the same as the successful one above, so only the file that now exists can make
    // it fail.
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.err.contains(QStringLiteral("überschreibt keine Datei")));
}

// The booking names the country GR, while the return and its file have to say EL. This is the
// reverse of the buyer's VAT id, where GR as prefix is refused. 124,00 gross at 24 % gives 100,00
// + 24,00.
TEST_F(Returns, GreeceIsReportedAsEl) {
    ASSERT_NO_FATAL_FAILURE(
        Post("15.08.2026", {{8320, "124,00", QStringLiteral("Athen"), Oss("24", "GR")}}));
    const QString file = Path("oss-el.csv");
    const ToolRun run = Fibulon(
        {QStringLiteral("--oss"), QStringLiteral("2026-Q3"), QStringLiteral("--csv"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(SimplifiedLines(run.out).contains(QStringLiteral("EL 24 % normal 100,00 24,00")))
        << run.out.toStdString();
    // Compares the complete file, so the version line, the line ends and the absence of a heading
    // row are checked along with the values.
    EXPECT_EQ(ReadText(file), QStringLiteral("#v2.0\n1,EL,STANDARD,24.00,100.00,24.00\n"));
}

// A sale converted from pounds, as a booking of a foreign-currency
// settlement carries it (fields 15-17), placed in the batch directly: the
// OSS return converts its original amount at the ECB's rate of the
// quarter's last day, not at the rate the booking used.
class ForeignCurrency : public Returns {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Returns::SetUp());
        // Both lines carry the amount in euros as booked: 100,00 GBP / 0,8500 = 117,65. The
        // original amount, its currency and that rate stand at the end of the split line.
        const QString text = QStringLiteral(
            "15.08.2026;18.12.2026;\"AZ\";99;\"Amazon UK\";117,65;1200;0;0;\"\";\"\";\"EUR\"\n"
            ";;\"\";;\"Bestellung 202-1234567-1234567\";117,65;;8320;20;\"FR\";\"OSS\";\"EUR\";"
            "\"\";\"\";100,00;\"GBP\";\"0,8500\"");
        // Writes to the host's database from a second process; without the commit the row would be
        // dropped when Python ends. The line count of 2 matches the header and the split line in
        // the text, and number 99 keeps clear of those Post hands out.
        const ToolRun insert = Python(
            "import sqlite3,sys\n"
            "c = sqlite3.connect(sys.argv[1])\n"
            "c.execute(\"INSERT INTO bookings(document_circle, document_number, line_count, text, "
            "stored_at) VALUES('AZ', 99, 2, ?, '2026-12-18T00:00:00')\", (sys.argv[2],))\n"
            "c.commit()\n",
            {m_bus.DataFolder() + QStringLiteral("/fibulon.sqlite"), text});
        ASSERT_EQ(insert.exitCode, 0) << insert.err.toStdString();
        // No publication on the quarter's last day: the day before counts,
        // never the next one.
        ASSERT_TRUE(WriteBytes(Path("eurofxref-hist.csv"),
                               "Date,USD,JPY,CYP,GBP,\n"
                               "2026-10-01,1.1712,160.12,N/A,0.9000,\n"
                               "2026-09-29,1.1690,160.99,N/A,0.8600,\n"
                               "2026-09-28,1.1650,160.10,N/A,0.8550,\n"));
    }
};

// Each rate in the file leads to a different amount, so a wrong choice shows: the next quarter's
// first day would give 111,11 and the earlier September day 116,96.
TEST_F(ForeignCurrency, ALineInPoundsCountsAtTheEcbRateOfTheQuartersLastPublicationDay) {
    const ToolRun run = Fibulon({QStringLiteral("--oss"), QStringLiteral("2026-Q3"),
                                 QStringLiteral("--kurse"), Path("eurofxref-hist.csv")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList out = SimplifiedLines(run.out);
    // 100,00 GBP / 0,8600 = 116,28 EUR gross: 96,90 + 19,38; booked were 117,65.
    EXPECT_TRUE(out.contains(QStringLiteral("FR 20 % normal 96,90 19,38")))
        << run.out.toStdString();
    // The row names the day whose rate was really used, then the booked amount, the converted one
    // and their difference: 116,28 - 117,65 = -1,37.
    EXPECT_TRUE(out.contains(QStringLiteral("GBP 0,8600 29.09.2026 117,65 116,28 -1,37")))
        << run.out.toStdString();
}

// Covers three ways to lack a rate: no file at all, a file without the currency, and a file that
// cannot be read. Each has to end the run with an error instead of falling back on the rate of the
// booking.
TEST_F(ForeignCurrency, WithoutTheRatesOrWithoutOneForTheCurrencyTheReturnIsRefused) {
    const ToolRun without = Fibulon({QStringLiteral("--oss"), QStringLiteral("2026-Q3")});
    EXPECT_NE(without.exitCode, 0);
    // Standard output has to stay empty, so a return cannot be mistaken for a complete one when
    // the error went elsewhere.
    EXPECT_TRUE(without.out.isEmpty()) << "no half return";
    EXPECT_TRUE(without.err.contains(QStringLiteral("bitte die Kursdatei der EZB mit --kurse "
                                                    "eurofxref-hist.csv angeben")))
        << without.err.toStdString();

    // The quarter's last day is in this file, but there is no column for pounds, so the message is
    // about the currency and not about a missing day.
    ASSERT_TRUE(WriteBytes(Path("ohne-gbp.csv"), "Date,USD,\n2026-09-30,1.17,\n"));
    const ToolRun noPound = Fibulon({QStringLiteral("--oss"), QStringLiteral("2026-Q3"),
                                     QStringLiteral("--kurse"), Path("ohne-gbp.csv")});
    EXPECT_NE(noPound.exitCode, 0);
    EXPECT_TRUE(noPound.err.contains(QStringLiteral("nennt für GBP keinen Kurs am 30.09.2026")))
        << noPound.err.toStdString();

    ASSERT_TRUE(WriteBytes(Path("kaputt.csv"), "Date,USD,GBP,\n2026-09-30,1.17,0,85,\n"));
    const ToolRun broken = Fibulon({QStringLiteral("--oss"), QStringLiteral("2026-Q3"),
                                    QStringLiteral("--kurse"), Path("kaputt.csv")});
    EXPECT_NE(broken.exitCode, 0);
    EXPECT_TRUE(broken.err.contains(QStringLiteral("Zeile 2 der EZB-Kursdatei")))
        << broken.err.toStdString();
}

struct BadCall {
    const char* name;
    QStringList arguments;
    // A part of the expected message, searched for in the error output, so the wording around it
    // may change.
    const char* message;
};

// Each call has one mistake in a period or in the combination of options. A month is wrong for
// --oss but right for --zm, which takes both months and quarters.
TEST_F(Returns, APeriodThatIsNoneOrAnOptionOutOfPlaceIsRefusedWithAGermanMessage) {
    const BadCall calls[] = {
        {"OssMonth", {"--oss", "2026-09"}, "kein Quartal der Form JJJJ-QN"},
        {"OssQuarterFive", {"--oss", "2026-Q5"}, "kein Quartal"},
        {"ZmMonth13", {"--zm", "2026-13"}, "kein Zeitraum der Form JJJJ-MM"},
        {"ZmText", {"--zm", "September"}, "kein Zeitraum"},
        {"BothReturns", {"--oss", "2026-Q3", "--zm", "2026-09"}, "bitte einzeln"},
        {"CsvFileAlone", {"--csv-datei", "x.csv"}, "nur zusammen mit --oss oder --zm"},
        {"KurseWithZm", {"--zm", "2026-09", "--kurse", "k.csv"}, "nur zusammen mit --oss"},
        {"ErneutWithoutExport", {"--erneut"}, "nur zusammen mit --export-datev"},
    };
    for (const BadCall& call : calls) {
        SCOPED_TRACE(call.name);
        const ToolRun run = Fibulon(call.arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(call.message))) << run.err.toStdString();
    }
    // Goes past the fixture's Fibulon(), which would add --books and so hide the very error this
    // checks.
    const ToolRun withoutBooks = RunFibulon({QStringLiteral("--data"), m_bus.DataFolder(),
                                             QStringLiteral("--zm"), QStringLiteral("2026-09")});
    EXPECT_TRUE(withoutBooks.err.contains(QStringLiteral("--zm braucht die Buchhaltungsdatei")));
}

// ---------------------------------------------------------------------------
// The EC Sales List

// September: two buyers, a refund to one of them, a sale without a VAT id;
// August holds another sale of the quarter.
class ZmMonth : public Returns {
protected:
    // The August sale separates the month from the quarter: Italy has 250,75 in September alone
    // and 750,75 in the whole quarter. The sale without an id can be listed under no buyer and has
    // to turn up in a note instead.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Returns::SetUp());
        // Equal to the default of Line::tax, but it has to be written out because the buyer is the
        // member after it and the lines are filled in by position.
        const QString none = QStringLiteral("0;\"\";\"\"");
        ASSERT_NO_FATAL_FAILURE(
            Post("20.08.2026", {{8125, "500,00", QStringLiteral("August"), none, Buyer(kItaly)}}));
        ASSERT_NO_FATAL_FAILURE(Post(
            "10.09.2026", {{8125, "600,50", QStringLiteral("Bestellung 1"), none, Buyer(kFrance)},
                           {8125, "400,49", QStringLiteral("Bestellung 2"), none, Buyer(kFrance)},
                           {8125, "250,75", QStringLiteral("Bestellung 3"), none, Buyer(kItaly)},
                           {8125, "99,00", QStringLiteral("Ohne USt-IdNr.")}}));
        ASSERT_NO_FATAL_FAILURE(Post(
            "28.09.2026", {{8125, "-100,00", QStringLiteral("Erstattung 1"), none, Buyer(kFrance)},
                           {8400, "119,00", QStringLiteral("Inland")}}));
    }
};

// Cents are cut off, not rounded: 900,99 becomes 900 and 250,75 becomes 250, where rounding would
// give 901 and 251.
TEST_F(ZmMonth, SumsPerBuyerInWholeEurosWithTheRefundInItsMonth) {
    const ToolRun run = Fibulon({QStringLiteral("--zm"), QStringLiteral("2026-09")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // 600,50 + 400,49 - 100,00 = 900,99: the cents go.
    const QStringList out = SimplifiedLines(run.out);
    EXPECT_TRUE(out.contains(QStringLiteral("FR40303265045 900 L"))) << run.out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("IT00743110157 250 L"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Hinweis: 1 Zeile(n) über 99,00 EUR")))
        << run.out.toStdString();
    // The same books asked for the quarter: 500,00 from August and 250,75 from September make
    // 750,75, shown as 750.
    const ToolRun quarter = Fibulon({QStringLiteral("--zm"), QStringLiteral("2026-Q3")});
    EXPECT_TRUE(SimplifiedLines(quarter.out).contains(QStringLiteral("IT00743110157 750 L")))
        << quarter.out.toStdString();
}

// Only the two buyers may come out: the sale without a VAT id and the domestic one get no line in
// the file, although the first is mentioned in the printed return.
TEST_F(ZmMonth, TheImportFileReadsBackByTheDocumentedColumns) {
    const QString file = Path("zm-2026-09.csv");
    const ToolRun run =
        Fibulon({QStringLiteral("--zm"), QStringLiteral("2026-09"), QStringLiteral("--csv"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Version line, field names, then one comma-separated line per VAT id and
    // kind: the id with its country prefix, a whole number, L, D or S.
    const ToolRun python = Python(
        "import csv,re,sys\n"
        "f = open(sys.argv[1], encoding='utf-8', newline='')\n"
        "assert f.readline() == '#v3.0\\n'\n"
        "rows = list(csv.reader(f))\n"
        "assert rows[0] == ['Umsatzsteuer-Identifikationsnummer (USt-IdNr.)', 'Summe (Euro)', "
        "'Art der Leistung'], rows[0]\n"
        "for vat, total, kind in rows[1:]:\n"
        "    assert re.fullmatch('[A-Z]{2}[A-Z0-9+*]{5,12}', vat), vat\n"
        "    assert re.fullmatch('-?[0-9]{1,11}', total), total\n"
        "    assert kind in ('L', 'D', 'S')\n"
        "    print(vat, int(total), kind)\n",
        {file});
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    EXPECT_EQ(python.out, QStringLiteral("FR40303265045 900 L\nIT00743110157 250 L\n"));
}

// The refund is reported in its own month and not set off against the August sale, which would
// give 179. The cents are cut towards zero, so -120,60 becomes -120 and not -121.
TEST_F(Returns, ARefundAloneInItsMonthIsANegativeSum) {
    const QString none = QStringLiteral("0;\"\";\"\"");
    ASSERT_NO_FATAL_FAILURE(
        Post("10.08.2026", {{8125, "300,00", QStringLiteral("Verkauf"), none, Buyer(kFrance)}}));
    ASSERT_NO_FATAL_FAILURE(Post(
        "10.09.2026", {{8125, "-120,60", QStringLiteral("Erstattung"), none, Buyer(kFrance)}}));
    const QString file = Path("zm-refund.csv");
    const ToolRun run =
        Fibulon({QStringLiteral("--zm"), QStringLiteral("2026-09"), QStringLiteral("--csv"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The line break in front makes sure the id starts its line, and the comparison with the end
    // of the file that no further record follows.
    EXPECT_TRUE(ReadText(file).endsWith(QStringLiteral("\nFR40303265045,-120,L\n")))
        << ReadText(file).toStdString();
}

// ---------------------------------------------------------------------------
// The register of DATEV exports

class Exports : public Returns {
protected:
    // One booking in each month, numbered 1 to 3, so a date range picks known bookings: July and
    // August are 1 and 2, August and September are 2 and 3.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Returns::SetUp());
        ASSERT_NO_FATAL_FAILURE(Post("15.07.2026", {{8400, "119,00", QStringLiteral("Juli")}}));
        ASSERT_NO_FATAL_FAILURE(Post("15.08.2026", {{8400, "238,00", QStringLiteral("August")}}));
        ASSERT_NO_FATAL_FAILURE(
            Post("15.09.2026", {{8400, "357,00", QStringLiteral("September")}}));
    }
    ToolRun Export(const QString& file, const QStringList& more) const {
        return Fibulon(QStringList{QStringLiteral("--export-datev"), file} + more);
    }
    // Reads the file anew on every call, so a test sees what the last run left there. A register
    // that does not exist yet gives an empty list, and the empty part after the last line break is
    // dropped.
    QStringList Register() const {
        return ReadText(m_bus.DataFolder() + QStringLiteral("/datev-exporte.txt"))
            .split(u'\n', Qt::SkipEmptyParts);
    }
    // Called without the books, since the list needs only the data folder.
    QString ListOutput() const {
        return RunFibulon({QStringLiteral("--data"), m_bus.DataFolder(), QStringLiteral("--list")})
            .out;
    }
};

// Checks the tab-separated record by position. The fields from index 2 are the range, the mark for
// fixed bookings, the hash and the booking numbers.
TEST_F(Exports, EachExportIsRecordedWithItsRangeBookingsAndTheFilesSha256) {
    const QString file = Path("EXTF_Q3.csv");
    const ToolRun run = Export(file, {QStringLiteral("--from"), QStringLiteral("01.07.2026"),
                                      QStringLiteral("--to"), QStringLiteral("31.08.2026")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = Register();
    ASSERT_EQ(lines.size(), 1);
    const QStringList fields = lines.at(0).split(u'\t');
    // Has to be an ASSERT: at() below must not be reached with an index the line does not have.
    ASSERT_EQ(fields.size(), 8) << lines.at(0).toStdString();
    // The hash covers the bytes on disk, so the file is read raw; going through ReadText would
    // decode the cp1252 text as UTF-8 and could change it.
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(fields.at(5),
              QString::fromLatin1(
                  QCryptographicHash::hash(written.readAll(), QCryptographicHash::Sha256).toHex()));
    // The dates are given in the German form but recorded as year-month-day. The 0 says that the
    // export did not fix its bookings.
    EXPECT_EQ(fields.mid(2, 3), QStringList({QStringLiteral("2026-07-01"),
                                             QStringLiteral("2026-08-31"), QStringLiteral("0")}));
    EXPECT_EQ(fields.at(6), QStringLiteral("1-2")) << "bookings 1 and 2";
    // --list names the export at the bookings it holds, and only there.
    const QStringList headings = ListOutput().split(u'\n').filter(QStringLiteral("Buchung "));
    ASSERT_EQ(headings.size(), 3);
    EXPECT_TRUE(headings.at(0).contains(QStringLiteral("; exportiert am ")));
    EXPECT_TRUE(headings.at(1).contains(QStringLiteral("; exportiert am ")));
    EXPECT_FALSE(headings.at(2).contains(QStringLiteral("exportiert")));
    EXPECT_EQ(m_bus.ListBookings().size(), 3) << "the test's own reader still reads the list";
}

// The first export takes bookings 1 and 2, the second asks for 2 and 3. A single shared booking is
// enough to refuse the whole export, and the message names only that one.
TEST_F(Exports, AnOverlappingExportIsRefusedNamingTheBookingsUnlessErneut) {
    ASSERT_EQ(Export(Path("EXTF_Juli_August.csv"),
                     {QStringLiteral("--from"), QStringLiteral("01.07.2026"),
                      QStringLiteral("--to"), QStringLiteral("31.08.2026")})
                  .exitCode,
              0);
    const QString overlap = Path("EXTF_Q3.csv");
    const ToolRun refused = Export(overlap, {QStringLiteral("--from"), QStringLiteral("01.08.2026"),
                                             QStringLiteral("--to"), QStringLiteral("30.09.2026")});
    EXPECT_EQ(refused.exitCode, 6);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("schon exportiert wurden (Buchung 2; in '")))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--erneut")));
    EXPECT_FALSE(QFile::exists(overlap)) << "nothing written";
    // A refused export leaves no record either; otherwise booking 3 would count as exported
    // although no file holds it.
    EXPECT_EQ(Register().size(), 1);

    // The same call with --erneut, so the option alone makes the difference. It adds a second
    // record and leaves the first in place.
    const ToolRun again = Export(overlap, {QStringLiteral("--from"), QStringLiteral("01.08.2026"),
                                           QStringLiteral("--to"), QStringLiteral("30.09.2026"),
                                           QStringLiteral("--erneut")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    ASSERT_EQ(Register().size(), 2);
    // The new record lists every booking in the file, including booking 2, which the first record
    // holds as well.
    EXPECT_EQ(Register().at(1).split(u'\t').value(6), QStringLiteral("2-3"));
}

// The mark has to show in three places: in the header of the file, in the register and in the
// list, where only the September booking may carry it.
TEST_F(Exports, FestschreibenSetsTheHeaderFieldAndMarksTheBookingsFixed) {
    const QString file = Path("EXTF_fest.csv");
    const ToolRun run = Export(file, {QStringLiteral("--from"), QStringLiteral("01.09.2026"),
                                      QStringLiteral("--to"), QStringLiteral("30.09.2026"),
                                      QStringLiteral("--festschreiben")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const ToolRun python = Python("import csv,sys\n"
                                  "f = open(sys.argv[1], encoding='cp1252', newline='')\n"
                                  "header = next(csv.reader(f, delimiter=';'))\n"
                                  "print(header[20])\n",
                                  {file});
    EXPECT_EQ(python.out, QStringLiteral("1\n")) << python.err.toStdString();
    // Index 4 is the mark that reads 0 after an ordinary export.
    EXPECT_EQ(Register().at(0).split(u'\t').value(4), QStringLiteral("1"));
    const QStringList headings = ListOutput().split(u'\n').filter(QStringLiteral("Buchung "));
    ASSERT_EQ(headings.size(), 3);
    EXPECT_TRUE(headings.at(2).endsWith(QStringLiteral(" (festgeschrieben)")))
        << headings.at(2).toStdString();
    EXPECT_FALSE(headings.at(0).contains(QStringLiteral("festgeschrieben")));

    // Without the option the header says 0.
    const QString open = Path("EXTF_offen.csv");
    // July does not overlap with the September export, so this run needs no --erneut.
    ASSERT_EQ(Export(open, {QStringLiteral("--from"), QStringLiteral("01.07.2026"),
                            QStringLiteral("--to"), QStringLiteral("31.07.2026")})
                  .exitCode,
              0);
    // Index 20 is the header's 21st field. It has to hold a written 0, not be empty.
    EXPECT_EQ(Python("import csv,sys\n"
                     "print(next(csv.reader(open(sys.argv[1], encoding='cp1252'), "
                     "delimiter=';'))[20])\n",
                     {open})
                  .out,
              QStringLiteral("0\n"));
}

// The broken line ends with a line break, so it counts as a finished record with too few fields
// and not as one cut off while being written. The run has to stop before it creates the export,
// since it cannot tell which bookings were exported before.
TEST_F(Exports, ADamagedRegisterRefusesTheExportAndIsLeftAsItIs) {
    const QString path = m_bus.DataFolder() + QStringLiteral("/datev-exporte.txt");
    ASSERT_TRUE(WriteBytes(path, "DATEV\tkaputt\n"));
    const QString file = Path("EXTF_x.csv");
    const ToolRun run = Export(file, {});
    // A code of its own, different from the 6 for bookings that were already exported.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Das Exportverzeichnis"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Zeile 1"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    // The file has to stay exactly as it was, so that whoever repairs it still finds the content.
    EXPECT_EQ(ReadText(path), QStringLiteral("DATEV\tkaputt\n"));
}

// Here the line break is missing, which marks a record whose writing never finished. It blocks
// nothing and is replaced, unlike the damaged but finished line in the test before.
TEST_F(Exports, ALineCutOffByACrashIsNoExportAndTheNextOneWritesOverIt) {
    const QString path = m_bus.DataFolder() + QStringLiteral("/datev-exporte.txt");
    ASSERT_TRUE(WriteBytes(path, "DATEV\t2026-12-18T01:0"));
    ASSERT_EQ(Export(Path("EXTF_a.csv"), {}).exitCode, 0);
    const QStringList lines = Register();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("DATEV\t"))) << lines.at(0).toStdString();
    // The count tells replacing from appending: the fragment has two fields, and a new record of
    // eight written straight after it would give one line of nine that still begins with DATEV.
    EXPECT_EQ(lines.at(0).split(u'\t').size(), 8);
}

} // namespace
