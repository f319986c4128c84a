#include "settlement/abrechnungs_leser.h"

#include "support/file_access_as_nobody.h"
#include "support/settlement_report.h"
#include "support/temp_environment.h"

#include <QFile>

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

namespace {

using testreport::Report;
using testreport::Row;
using testreport::Style;

Report SmallReport() {
    Report report;
    // Must stay the sum of the rows: 54,20 + 4,90 - 8,13 - 0,99 gives 49,98 for the order, less
    // 39,00 gives 10,98, plus 100,00 and less 72,07 gives 38,91. The tests expect it back as 3891
    // cents, both from the summary line and from SummeDerZeilen.
    report.total = QStringLiteral("38,91");
    testreport::Append(report.rows, testreport::OrderItem("302-1111111-1111111", "11111111111111",
                                                          "54,20", "4,90", "-8,13", "-0,99"));
    report.rows.push_back(
        {"other-transaction", "", "", "other-transaction", "Subscription Fee", "-39,00"});
    report.rows.push_back({"other-transaction", "", "", "other-transaction",
                           "Previous Reserve Amount Balance", "100,00"});
    report.rows.push_back(
        {"other-transaction", "", "", "other-transaction", "Current Reserve Amount", "-72,07"});
    return report;
}

// Encodes by hand: the euro sign has its own place, 0x80, and other characters below U+0100 go out
// as the byte of the same value, so that 'ü' (U+00FC) becomes FC. That holds for the umlauts and
// the ß used here; a character from U+0100 upwards other than the euro sign becomes '?', so test
// texts must not contain one.
QByteArray Windows1252(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) {
        if (c == u'€')
            bytes += char(0x80);
        else
            bytes += char(c.unicode() < 0x100 ? c.unicode() : '?');
    }
    return bytes;
}

// As a Windows editor saves "Unicode": UTF-16 with a byte-order mark.
QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding) {
    // The byte-order mark has to be asked for; by default the encoder writes none.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    // encode() returns a proxy that does its work when it is converted to QByteArray. The return
    // type forces that conversion here, while the encoder still exists; returning auto would leave
    // a proxy pointing to a dead local.
    return encoder.encode(text);
}

// Every way a file can arrive gives the same report: both styles, the five
// encodings, both line ends, a trailing empty line or none.
TEST(AbrechnungsLeser, ReadsEveryStyleEncodingAndLineEnd) {
    // One way for the file to arrive. The table is a selection rather than the full product of
    // style, line end and encoding, but each value of each of the three occurs at least once.
    struct Case {
        const char* name;
        Style style;
        const char* lineEnd;
        int encoding; // 0 UTF-8, 1 UTF-8 with BOM, 2 Windows-1252, 3 UTF-16LE, 4 UTF-16BE (with
                      // BOM)
    };
    const Case cases[] = {
        {"EU UTF-8 LF", Style::EU, "\n", 0},        {"EU UTF-8 BOM CRLF", Style::EU, "\r\n", 1},
        {"EU 1252 CRLF", Style::EU, "\r\n", 2},     {"US UTF-8 LF", Style::US, "\n", 0},
        {"US UTF-8 BOM LF", Style::US, "\n", 1},    {"US 1252 CRLF", Style::US, "\r\n", 2},
        {"EU UTF-16LE CRLF", Style::EU, "\r\n", 3}, {"US UTF-16BE LF", Style::US, "\n", 4},
    };
    for (const Case& c : cases) {
        // A new report for each case, since style, line end and an extra row are changed below.
        Report report = SmallReport();
        report.style = c.style;
        report.lineEnd = c.lineEnd;
        // A description with umlauts tells the encodings apart.
        report.rows.push_back(
            {"other-transaction", "", "", "other-transaction", "Gebührenerstattung", "0,00"});
        const QString text = report.Text();
        // Only the UTF-8 mark is put in front by hand as the bytes EF BB BF; for UTF-16 the
        // encoder writes it. In Windows-1252 the 'ü' of the added row is the single byte FC, which
        // is not valid UTF-8, so the reader can tell the two apart.
        const QByteArray bytes = c.encoding == 4   ? Utf16(text, QStringConverter::Utf16BE)
                                 : c.encoding == 3 ? Utf16(text, QStringConverter::Utf16LE)
                                 : c.encoding == 2 ? Windows1252(text)
                                 : c.encoding == 1 ? QByteArray("\xEF\xBB\xBF") + text.toUtf8()
                                                   : text.toUtf8();
        const CAbrechnungsLeser::Ergebnis result = CAbrechnungsLeser::Lesen(bytes);
        // ASSERT rather than EXPECT: without a parsed report the checks below would have nothing
        // to look at. It ends the whole test, so later cases do not run after a failure here.
        ASSERT_TRUE(result.m_bGelesen) << c.name << ": " << qPrintable(result.m_strFehler);
        const CAbrechnung& a = result.m_abrechnung;
        EXPECT_EQ(a.m_nStil,
                  c.style == Style::EU ? CZahlenstil::Europaeisch : CZahlenstil::Amerikanisch)
            << c.name;
        EXPECT_EQ(a.m_strAbrechnungsId, QStringLiteral("11223344556")) << c.name;
        EXPECT_EQ(a.m_dateEinzahlung, QDate(2026, 12, 18)) << c.name;
        EXPECT_EQ(a.m_nGesamtbetragCent, 3891) << c.name;
        EXPECT_EQ(a.m_strWaehrung, QStringLiteral("EUR")) << c.name;
        // The seven rows of SmallReport and the one added above. This too must be an ASSERT,
        // because rows 2 and 7 are accessed by index below.
        ASSERT_EQ(a.m_arrZeilen.size(), 8u) << c.name;
        const CAbrechnungsZeile& first = a.m_arrZeilen[0];
        // m_nZeile is the line in the file, counted from 1, and not the index of the row: the
        // column names and the summary come first.
        EXPECT_EQ(first.m_nZeile, 3) << c.name;
        EXPECT_EQ(first.m_strTransaktionsart, u"Order") << c.name;
        EXPECT_EQ(first.m_strBestellNr, u"302-1111111-1111111") << c.name;
        EXPECT_EQ(first.m_strArtikel, u"11111111111111") << c.name;
        EXPECT_EQ(first.m_strBetragsart, u"ItemPrice") << c.name;
        EXPECT_EQ(first.m_strBeschreibung, u"Principal") << c.name;
        EXPECT_EQ(first.m_nBetragCent, 5420) << c.name;
        EXPECT_EQ(a.m_arrZeilen[2].m_nBetragCent, -813) << c.name;
        EXPECT_EQ(a.m_arrZeilen[7].m_strBeschreibung, u"Gebührenerstattung") << c.name;
        EXPECT_EQ(a.m_arrZeilen[7].m_nZeile, 10) << c.name;
        // The added row has the amount 0,00, so the sum is still that of SmallReport.
        EXPECT_EQ(a.SummeDerZeilen(), 3891) << c.name;
    }
}

// Columns are found by name: another order, an extra column, a missing
// optional one, names in other case.
TEST(AbrechnungsLeser, FindsColumnsByName) {
    Report report = SmallReport();
    // Compared with the full set this has the amount first and in capitals, a column the reader
    // does not know, and no order-item-code. The only date column is deposit-date. The values must
    // still land in the right fields, which the sum of 3891 confirms for the amounts.
    report.columns = {"AMOUNT",        "amount-description", "amount-type", "order-id",
                      "extra-column",  "transaction-type",   "currency",    "total-amount",
                      "settlement-id", "deposit-date"};
    const CAbrechnungsLeser::Ergebnis result = CAbrechnungsLeser::Lesen(report.Utf8());
    ASSERT_TRUE(result.m_bGelesen) << qPrintable(result.m_strFehler);
    EXPECT_EQ(result.m_abrechnung.m_arrZeilen.size(), 7u);
    EXPECT_EQ(result.m_abrechnung.m_arrZeilen[0].m_strArtikel, u""); // no order-item-code column
    EXPECT_EQ(result.m_abrechnung.SummeDerZeilen(), 3891);
}

// Without dates the first amount with decimals decides the style.
TEST(AbrechnungsLeser, StyleFromAmountsWhenTheSummaryHasNoDate) {
    for (Style style : {Style::EU, Style::US}) {
        Report report = SmallReport();
        report.style = style;
        // An invalid QDate stands for a missing date. With all three gone the summary gives no
        // hint, and an amount such as 38,91 has to show by its separator which style it is in.
        report.start = report.end = report.deposit = QDate();
        const CAbrechnungsLeser::Ergebnis result = CAbrechnungsLeser::Lesen(report.Utf8());
        ASSERT_TRUE(result.m_bGelesen) << qPrintable(result.m_strFehler);
        EXPECT_EQ(result.m_abrechnung.m_nGesamtbetragCent, 3891);
        // A missing deposit date does not fail the reading; the caller receives an invalid QDate
        // and has to check for it.
        EXPECT_FALSE(result.m_abrechnung.m_dateEinzahlung.isValid());
    }
}

// Bad input: a message that names the problem and where it is.
TEST(AbrechnungsLeser, BadInputNamesTheProblem) {
    struct Case {
        const char* name;
        QByteArray bytes;
        // Parts that must all occur in the message. An empty list turns the case around: the
        // report must then be read without an error.
        QStringList mustContain;
    };
    // Applies one change to a fresh SmallReport and returns the bytes, so the cases cannot affect
    // each other. A change to rows[i] is expected to be reported for line i + 3: rows[2] gives
    // "Zeile 5".
    auto with = [](auto change) {
        Report report = SmallReport();
        change(report);
        return report.Utf8();
    };
    const Case cases[] = {
        {"empty", QByteArray(), {"leer"}},
        {"only blank lines", QByteArray("\n\r\n  \n"), {"leer"}},
        {"no report at all",
         QByteArray("Liebe Grüße,\nalles gut\n"),
         {"keine Amazon-Abrechnung", "'settlement-id'", "'amount'", "Tabulator"}},
        {"comma-separated",
         QByteArray("settlement-id,total-amount,currency,transaction-type,order-id,amount-type,"
                    "amount-description,amount\n1,2,EUR\n"),
         {"Tabulator"}},
        {"a required column missing",
         with([](Report& r) { r.columns.removeAll(QStringLiteral("amount-type")); }),
         {"Es fehlt die Spalte 'amount-type'."}},
        {"only the column names",
         QByteArray(testreport::Columns().join(u'\t').toUtf8() + "\n"),
         {"keine Zeilen"}},
        {"summary only", with([](Report& r) { r.rows.clear(); }), {"keine Zeilen mit Beträgen"}},
        {"currency that is no ISO code",
         with([](Report& r) { r.currency = QStringLiteral("Pfund"); }),
         {"'Pfund'", "Zeile 2", "GBP"}},
        {"rows in two currencies",
         [] {
             const Report r = SmallReport();
             return r.Utf8() + r.Line({{"settlement-id", r.settlementId},
                                       {"currency", QStringLiteral("PLN")},
                                       {"transaction-type", QStringLiteral("Order")},
                                       {"amount", QStringLiteral("1,00")}})
                                   .toUtf8();
         }(),
         {"Zeile 10", "'PLN'", "'EUR'", "mehreren Währungen"}},
        {"no currency", with([](Report& r) { r.currency.clear(); }), {"Zeile 2", "currency"}},
        {"no settlement-id",
         with([](Report& r) { r.settlementId.clear(); }),
         {"Zeile 2", "settlement-id"}},
        {"amount that is no number",
         with([](Report& r) { r.rows[2].amount = QStringLiteral("8,13x"); }),
         {"'8,13x'", "Zeile 5"}},
        {"amount in the other style",
         with([](Report& r) { r.rows[1].amount = QStringLiteral("4.90"); }),
         {"'4.90'", "Zeile 4"}},
        {"three decimals",
         with([](Report& r) { r.rows[0].amount = QStringLiteral("54,205"); }),
         {"'54,205'", "Zeile 3"}},
        {"empty amount",
         with([](Report& r) { r.rows[3].amount.clear(); }),
         {"Zeile 6", "fehlt der Betrag"}},
        {"total",
         with([](Report& r) { r.total = QStringLiteral("abc"); }),
         {"'abc'", "Zeile 2", "total-amount"}},
        {"column names repeated (two reports in one file)",
         [] {
             const QByteArray once = SmallReport().Utf8();
             return once + once;
         }(),
         {"Zeile 10 wiederholt die Spaltenüberschriften", "zwei Abrechnungen"}},
        {"posted-date that is no date",
         with([](Report& r) {
             // A QDate cannot hold the 99th of a month, so a valid date is set first and then
             // exchanged in the finished bytes.
             r.rows[1].posted = QDate(2026, 12, 10);
         }).replace("10.12.2026", "99.12.2026"),
         {"'posted-date'"}},
        // Not an error: the booking date then stays as it is.
        {"no deposit date", with([](Report& r) { r.deposit = QDate(); }), {}},
        {"huge amounts",
         with([](Report& r) {
             r.rows[0].amount = QStringLiteral("60000000000,00");
             r.rows[1].amount = QStringLiteral("60000000000,00");
         }),
         {"zu groß", "Zeile 4"}},
        // A number, but more than the books take: not "keine gültige Zahl".
        {"amount of 10^15",
         with([](Report& r) { r.rows[1].amount = QStringLiteral("1.000.000.000.000.000,00"); }),
         {"'1.000.000.000.000.000,00' in Zeile 4 ('amount') ist zu groß"}},
        {"payout of 10^15",
         with([](Report& r) { r.total = QStringLiteral("-1000000000000000,00"); }),
         {"'-1000000000000000,00' in Zeile 2 ('total-amount') ist zu groß"}},
        {"thirty digits",
         with([](Report& r) { r.rows[0].amount = QString(30, u'9'); }),
         {"in Zeile 3 ('amount') ist zu groß"}},
    };
    for (const Case& c : cases) {
        const CAbrechnungsLeser::Ergebnis result = CAbrechnungsLeser::Lesen(c.bytes);
        if (c.mustContain.isEmpty()) {
            // The message is printed here because a failure means that an error was reported where
            // none belongs.
            EXPECT_TRUE(result.m_bGelesen) << c.name << ": " << qPrintable(result.m_strFehler);
            continue;
        }
        EXPECT_FALSE(result.m_bGelesen) << c.name;
        // A failed reading must hand over no rows, not even those before the faulty line, so that
        // nobody goes on working with half a settlement.
        EXPECT_TRUE(result.m_abrechnung.m_arrZeilen.empty()) << c.name;
        for (const QString& part : c.mustContain)
            EXPECT_TRUE(result.m_strFehler.contains(part))
                << c.name << ": " << qPrintable(result.m_strFehler) << " lacks "
                << qPrintable(part);
    }
}

// What the mapping of a settlement across a month end needs: each row's
// month of posting and the settlement's own dates.
TEST(AbrechnungsLeser, ReadsEachRowsMonthAndTheSettlementsDates) {
    for (testreport::Style style : {testreport::Style::EU, testreport::Style::US}) {
        Report report = SmallReport();
        report.style = style;
        // Only the first row gets a posting date of its own, in the month before the settlement's
        // end.
        report.rows[0].posted = QDate(2026, 11, 30);
        const CAbrechnungsLeser::Ergebnis result = CAbrechnungsLeser::Lesen(report.Utf8());
        ASSERT_TRUE(result.m_bGelesen) << qPrintable(result.m_strFehler);
        const CAbrechnung& a = result.m_abrechnung;
        EXPECT_EQ(a.m_dateBeginn, report.start);
        EXPECT_EQ(a.m_dateEnde, report.end);
        // Months are held as year * 100 + month: 30.11.2026 becomes 2026 * 100 + 11 = 202611. Such
        // numbers sort and compare in the order of time.
        EXPECT_EQ(a.m_arrZeilen[0].m_nMonat, 202611);
        // The test sets no posting date for this row, and it has to end up in the month in which
        // the settlement ends.
        EXPECT_EQ(a.m_arrZeilen[1].m_nMonat, report.end.year() * 100 + report.end.month());
    }
}

// A stray byte or sequence in a UTF-8 file (a line pasted from elsewhere)
// keeps every umlaut of the rest, and the warning names its line. Besides a
// Windows-1252 byte, sequences that look like UTF-8 but that the decoder
// refuses: the finding of the line must agree with the decoder.
TEST(AbrechnungsLeser, StrayByteInUtf8IsNamedNotReadAsAnotherCodePage) {
    const struct {
        const char* what;
        const char* bytes;
    } cases[] = {
        {"Windows-1252 e-acute", "\xE9"},
        {"a lead byte above F4 before two continuation bytes", "\xFD\x8B\xBA"},
        {"a surrogate", "\xED\xA0\x80"},
        {"an overlong three-byte form", "\xE0\x80\x80"},
        {"a code point above U+10FFFF", "\xF4\x90\x80\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Report report = SmallReport();
        report.rows[0].description = QStringLiteral("Übergröße");
        QByteArray bytes = report.Utf8();
        const qsizetype line4 =
            bytes.indexOf("\n", bytes.indexOf("\n", bytes.indexOf("\n") + 1) + 1) + 1;
        bytes.insert(bytes.indexOf('\t', line4), c.bytes);
        const CAbrechnungsLeser::Ergebnis result = CAbrechnungsLeser::Lesen(bytes);
        // A stray byte is no reason to refuse the file: reading succeeds and the finding is in
        // m_strWarnung, not in m_strFehler.
        ASSERT_TRUE(result.m_bGelesen) << qPrintable(result.m_strFehler);
        EXPECT_TRUE(result.m_strWarnung.contains(QStringLiteral("Zeile 4")))
            << qPrintable(result.m_strWarnung);
        EXPECT_EQ(result.m_abrechnung.m_arrZeilen[0].m_strBeschreibung,
                  QStringLiteral("Übergröße"));
    }
    // Without any UTF-8 in it, a file is Windows-1252 as before, without a word.
    Report alt = SmallReport();
    alt.rows[0].description = QStringLiteral("Übergröße");
    // Here Ü, ö and ß are the single bytes DC, F6 and DF, and no valid multi-byte sequence speaks
    // for UTF-8.
    const CAbrechnungsLeser::Ergebnis old = CAbrechnungsLeser::Lesen(Windows1252(alt.Text()));
    ASSERT_TRUE(old.m_bGelesen);
    EXPECT_TRUE(old.m_strWarnung.isEmpty());
    EXPECT_EQ(old.m_abrechnung.m_arrZeilen[0].m_strBeschreibung, QStringLiteral("Übergröße"));
}

// Differs from a missing deposit date, which is accepted: a date that is there but does not exist,
// such as 31 February, is an error. The message quotes the cell as it stands in the file, with its
// time.
TEST(AbrechnungsLeser, BadDepositDateNamesLineAndText) {
    Report report = SmallReport();
    QString text = report.Text();
    // Works on the finished text because a QDate cannot hold the 31st of February. If the text
    // searched for were no longer in the report, nothing would be replaced and the EXPECT_FALSE
    // below would fail.
    text.replace(QStringLiteral("18.12.2026 08:00:00 UTC"),
                 QStringLiteral("31.02.2026 08:00:00 UTC"));
    const CAbrechnungsLeser::Ergebnis result = CAbrechnungsLeser::Lesen(text.toUtf8());
    EXPECT_FALSE(result.m_bGelesen);
    EXPECT_TRUE(result.m_strFehler.contains(QStringLiteral("'31.02.2026 08:00:00 UTC' in Zeile 2")))
        << qPrintable(result.m_strFehler);
}

// The file before its bytes: what keeps a path from being read is said in a
// sentence about the file; a file that can be read is read as its bytes are.
TEST(AbrechnungsLeser, FileThatCannotBeReadSaysWhy) {
    TempEnvironment env;
    const QString report = env.root() + QStringLiteral("/abrechnung.txt");
    ASSERT_TRUE(WriteFileBytes(report, SmallReport().Utf8()));
    const QString locked = env.root() + QStringLiteral("/gesperrt.txt");
    ASSERT_TRUE(WriteFileBytes(locked, SmallReport().Utf8()));
    // Takes away every permission, even the owner's, so that opening fails for anyone but root.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // Opening a file also needs search permission on the folders above it. Without that the case
    // below could fail because of a folder and would say nothing about the permissions of the file
    // itself.
    ASSERT_TRUE(MakeFoldersTraversable(env.root(), env.root()));

    // The counterpart to the failures below: the same folder and the same content, but readable.
    const CAbrechnungsLeser::Ergebnis good = CAbrechnungsLeser::LesenDatei(report);
    ASSERT_TRUE(good.m_bGelesen) << qPrintable(good.m_strFehler);
    EXPECT_EQ(good.m_abrechnung.SummeDerZeilen(), 3891);

    struct Case {
        const char* name;
        QString path;
        const char* reason;
        bool asNobody = false; // root reads any file: its permissions bind for "nobody"
    };
    const Case cases[] = {
        {"folder", env.root(), "Das ist ein Ordner, keine Datei."},
        {"missing", env.root() + QStringLiteral("/fehlt.txt"), "Sie existiert nicht."},
        {"no permission", locked, "Sie lässt sich nicht öffnen (keine Leseberechtigung?).", true},
        // Opens, but every read fails (nothing is mapped at address 0).
        {"read error", QStringLiteral("/proc/self/mem"), "Sie lässt sich nicht vollständig lesen."},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop only, so the changed identity ends with its case and the
        // next one runs as the original user again.
        std::optional<FileAccessAsNobody> nobody;
        if (c.asNobody) {
            nobody.emplace();
            // If the change of user failed and the process is still root, the locked file would
            // open and the case would prove nothing, so it is left out. An ordinary user needs no
            // change: the missing permissions bind him too.
            if (!nobody->dropped() && ::geteuid() == 0)
                continue;
        }
        const CAbrechnungsLeser::Ergebnis result = CAbrechnungsLeser::LesenDatei(c.path);
        EXPECT_FALSE(result.m_bGelesen) << c.name;
        // Compares the whole sentence, not a part of it, so any change of wording in the reader
        // has to be repeated in the table.
        EXPECT_EQ(result.m_strFehler, QString::fromUtf8(c.reason)) << c.name;
    }
}

TEST(AbrechnungsLeser, AmountsInCents) {
    struct Case {
        const char* text;
        CZahlenstil stil;
        // Empty means that the text must be refused; this is distinct from 0, which "-0,00" has to
        // give.
        std::optional<qint64> cents;
    };
    const auto EU = CZahlenstil::Europaeisch;
    const auto US = CZahlenstil::Amerikanisch;
    // The first half is accepted: one decimal counts as tenths ("0,5" is 50 cents), none as whole
    // units ("7" is 700), and blanks around the number do not matter. Refused are a separator
    // without digits on both sides, three decimals, and groups of the wrong length: "1.23,00" has
    // a group of two, "1234.567,00" four digits before the first point. "54.20" is refused in the
    // European style instead of being taken for 5420 units.
    const Case cases[] = {
        {"54,20", EU, 5420},
        {"-3,79", EU, -379},
        {"0,5", EU, 50},
        {"7", EU, 700},
        {" 12,00 ", EU, 1200},
        {"1.234,56", EU, 123456},
        {"1.234.567,00", EU, 123456700},
        {"54.20", US, 5420},
        {"-3.79", US, -379},
        {"1,234.56", US, 123456},
        {"-0,00", EU, 0},
        {"", EU, std::nullopt},
        {"-", EU, std::nullopt},
        {",50", EU, std::nullopt},
        {"54,", EU, std::nullopt},
        {"54,205", EU, std::nullopt},
        {"54.20", EU, std::nullopt},
        {"1.23,00", EU, std::nullopt},
        {"1234.567,00", EU, std::nullopt},
        {".123", EU, std::nullopt},
        {"1..234", EU, std::nullopt},
        {"+5", EU, std::nullopt},
        {"5 000", EU, std::nullopt},
        {"1e5", US, std::nullopt},
        {"--5", EU, std::nullopt},
        {"1234567890123", EU, std::nullopt},
        {"12345678901", EU, 1234567890100},
        {"123456789012", EU, std::nullopt}, // beyond what stays exact to the cent
        {"5,2x", EU, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<qint64> cents =
            CAbrechnungsLeser::BetragInCent(QString::fromUtf8(c.text), c.stil);
        // Checked apart from the value, so that a text accepted by mistake and one refused by
        // mistake both show up; the values are compared only if both exist.
        EXPECT_EQ(cents.has_value(), c.cents.has_value()) << c.text;
        if (cents && c.cents) {
            EXPECT_EQ(*cents, *c.cents) << c.text;
        }
    }
}

// An amount that is written as one but is beyond the bound is "zu groß",
// whatever its length; text that is no amount stays "keine Zahl".
TEST(AbrechnungsLeser, TooLargeIsToldApartFromNoNumber) {
    using Lage = zellen::Betrag::Lage;
    const auto EU = CZahlenstil::Europaeisch;
    const auto US = CZahlenstil::Amerikanisch;
    const struct {
        const char* text;
        CZahlenstil stil;
        Lage lage;
    } cases[] = {
        {"100.000.000.000,00", EU, Lage::Gelesen}, // the bound itself
        {"-100000000000,00", EU, Lage::Gelesen},
        {"100.000.000.000,01", EU, Lage::ZuGross},
        {"-100000000000,01", EU, Lage::ZuGross},
        {"1000000000000000,00", EU, Lage::ZuGross}, // 10^15
        {"1,000,000,000,000,000.00", US, Lage::ZuGross},
        {"99999999999999999999999999999999999999", EU, Lage::ZuGross},
        {"1000000000000000,001", EU, Lage::KeineZahl},
        {"1000000000000000x", EU, Lage::KeineZahl},
        {"1.000.000.000.000.0000,00", EU, Lage::KeineZahl},
        {"1000000000000000.00", EU, Lage::KeineZahl}, // the other style
    };
    for (const auto& c : cases) {
        const zellen::Betrag betrag =
            CAbrechnungsLeser::BetragLesen(QString::fromLatin1(c.text), c.stil);
        EXPECT_EQ(betrag.m_lage, c.lage) << c.text;
    }
    EXPECT_EQ(CAbrechnungsLeser::BetragLesen(u"100.000.000.000,00", EU).m_nCent,
              CAbrechnungsLeser::kGroessterBetragCent);

    // The same distinction seen from outside: Lesen must pass it on as a message with the text of
    // the cell, its line and its column.
    Report report = SmallReport();
    report.rows[1].amount = QStringLiteral("1000000000000000,00");
    const CAbrechnungsLeser::Ergebnis result = CAbrechnungsLeser::Lesen(report.Utf8());
    EXPECT_EQ(result.m_strFehler,
              QStringLiteral("Der Betrag '1000000000000000,00' in Zeile 4 ('amount') ist zu groß: "
                             "Beträge über 100.000.000.000,00 lassen sich nicht auf den Cent genau "
                             "buchen."));
}

// The date is taken from the start of the text, and a time behind it, after a blank or a 'T', is
// ignored. Day and month may have one digit in the European style, but the year needs four. A date
// in the other style or one that is not in the calendar gives an invalid QDate.
TEST(AbrechnungsLeser, DatesOfBothStyles) {
    const auto EU = CZahlenstil::Europaeisch;
    const auto US = CZahlenstil::Amerikanisch;
    EXPECT_EQ(CAbrechnungsLeser::Datum(u"16.12.2026 08:00:00 UTC", EU), QDate(2026, 12, 16));
    EXPECT_EQ(CAbrechnungsLeser::Datum(u"2026-12-16 08:00:00 UTC", US), QDate(2026, 12, 16));
    EXPECT_EQ(CAbrechnungsLeser::Datum(u"2026-12-16T08:00:00+00:00", US), QDate(2026, 12, 16));
    EXPECT_EQ(CAbrechnungsLeser::Datum(u"1.2.2026", EU), QDate(2026, 2, 1));
    EXPECT_FALSE(CAbrechnungsLeser::Datum(u"2026-12-16", EU).isValid());
    EXPECT_FALSE(CAbrechnungsLeser::Datum(u"16.12.26", EU).isValid());
    EXPECT_FALSE(CAbrechnungsLeser::Datum(u"30.02.2026", EU).isValid());
    EXPECT_EQ(CAbrechnungsLeser::StilDesDatums(u"16.12.2026 08:00:00 UTC"), EU);
    EXPECT_EQ(CAbrechnungsLeser::StilDesDatums(u"2026-12-16 08:00:00 UTC"), US);
    // Text that is no date gives no style at all rather than a default, which leaves the decision
    // to other cells.
    EXPECT_EQ(CAbrechnungsLeser::StilDesDatums(u"gestern"), std::nullopt);
}

} // namespace
