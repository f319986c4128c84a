// Reading Amazon's settlement report into the main dialog: the button with
// its file dialog, a dropped file and the command line's file; the list,
// payout, booking date and main booking text it fills; the questions before
// a list is replaced or a posted settlement read again; bad files that
// change nothing; and a report posted end to end into the real fibulon.
#include "controls/report_ctrl.h"
#include "dialogs/abrechnungs_import.h"
#include "dialogs/amazon_dlg.h"
#include "dialogs/verkauf_dlg.h"
#include "platform/widgets/date_picker.h"
#include "platform/widgets/dialog_template_builder.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "resources/resource_ids.h"
#include "sales/entwurf.h"
#include "settlement/gebuchte_abrechnungen.h"
#include "support/dialog_driver.h"
#include "support/qt_printers.h"
#include "support/settlement_report.h"
#include "support/split_booking_fixture.h"
#include "support/waiting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using testreport::Report;
using testreport::Row;

// The boxes a step raised, without the import box that names the rows of
// unclear VAT treatment (these reports carry no Tax rows) and the like: the
// tests below look at the questions and messages around it.
bool IstImportHinweis(const platform::MessageRequest& r) {
    return r.text.startsWith(QStringLiteral("Die Amazon-Abrechnung ")) &&
           r.text.contains(QStringLiteral(" wurde eingelesen.\n\n"));
}

std::vector<platform::MessageRequest> Fragen(const ScriptedPresenter& boxes) {
    std::vector<platform::MessageRequest> out;
    for (const platform::MessageRequest& r : boxes.requests())
        if (!IstImportHinweis(r))
            out.push_back(r);
    return out;
}

QStringList Meldungen(const ScriptedPresenter& boxes) {
    QStringList out;
    for (const platform::MessageRequest& r : Fragen(boxes))
        out << r.text;
    return out;
}

// A report of the booking year 2010 that the fixture's fibulon keeps:
//   order A, two items      gross 23,00 + 10,00, fees 4,01 + 1,50
//   order B                 gross 58,00 (promotion -2,00), fees 1,95
//   refund of order C       gross -20,00, fees -2,40 (commission back, refund commission)
//   subscription fee        fee 39,00
//   reserve held back, reserve released: -5,00 and 12,00
// Payout 33,94; all of Amazon's fees 44,06.
Report PostingReport() {
    Report report;
    report.settlementId = QStringLiteral("13579246801");
    report.start = QDate(2010, 3, 1);
    report.end = QDate(2010, 3, 14);
    report.deposit = QDate(2010, 3, 15);
    report.total = QStringLiteral("33,94");
    auto& rows = report.rows;
    testreport::Append(rows, testreport::OrderItem("302-0000001-0000001", "A1", "20,00", "3,00",
                                                   "-3,00", "-1,01"));
    testreport::Append(
        rows, testreport::OrderItem("302-0000001-0000001", "A2", "10,00", "0,00", "-1,50", "0,00"));
    rows.push_back({"Order", "302-0000002-0000002", "B1", "ItemPrice", "Principal", "60,00"});
    rows.push_back({"Order", "302-0000002-0000002", "B1", "Promotion", "Principal", "-2,00"});
    rows.push_back({"Order", "302-0000002-0000002", "B1", "ItemFees", "Commission", "-1,95"});
    rows.push_back({"Refund", "302-0000003-0000003", "C1", "ItemPrice", "Principal", "-20,00"});
    rows.push_back({"Refund", "302-0000003-0000003", "C1", "ItemFees", "Commission", "3,00"});
    rows.push_back(
        {"Refund", "302-0000003-0000003", "C1", "ItemFees", "RefundCommission", "-0,60"});
    rows.push_back(
        {"other-transaction", "", "", "other-transaction", "Subscription Fee", "-39,00"});
    rows.push_back(
        {"other-transaction", "", "", "other-transaction", "Current Reserve Amount", "-5,00"});
    rows.push_back({"other-transaction", "", "", "other-transaction",
                    "Previous Reserve Amount Balance", "12,00"});
    return report;
}

// The fixture's books with the reserve account of the default settings.
BooksDescription BooksWithReserveAccount() {
    BooksDescription books = BooksDescription::Default();
    books.accounts.append({1360, QStringLiteral("Geldtransit"), 2, 5, 0, 0});
    return books;
}

QStringList Column(CReportCtrl* list, int column) {
    QStringList texts;
    for (int row = 0; row < list->GetItemCount(); ++row)
        texts << list->GetItemText(row, column);
    return texts;
}

// Types the path into the file dialog's name field and presses its OK, as a
// user would (selectFile leaves a name field that has the focus alone).
void ChooseFile(QFileDialog* fileDialog, const QString& path) {
    auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(path);
    static_cast<QDialog*>(fileDialog)->accept(); // QFileDialog's own is protected
}

class AbrechnungImport : public SplitBookingTest {
public:
    void SetUp() override {
        Open(BooksWithReserveAccount());
        boxes.clear();
    }
    QString WriteReport(const QByteArray& bytes,
                        const QString& name = QStringLiteral("abrechnung.txt")) {
        const QString path = env.root() + QStringLiteral("/downloads/") + name;
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }
    // Everything the dialog shows that an import may change.
    QStringList Shown() const {
        return QStringList{dlg->m_editUeberwiesen->text(),
                           dlg->m_editSummeSummen->text(),
                           dlg->m_editSummeFesteGebuehren->text(),
                           dlg->m_editSummeGebuehren->text(),
                           dlg->m_editRestbetrag->text(),
                           dlg->m_editBuchungstext->text(),
                           dlg->m_dateBuchungsdatum->date().toString(Qt::ISODate)} +
               Column(dlg->m_listVerkaeufe, 1) + Column(dlg->m_listVerkaeufe, 5);
    }
};

// The fee line's account follows the settlement's date and the dialog's
// "Ich habe eine USt.-Id": a 2018 settlement's fees (16,56) came from
// Luxembourg, under reverse charge with a VAT id and gross without one; from
// August 2024 Amazon invoices German VAT.
TEST_F(AbrechnungImport, FeesBookOnTheAccountOfTheirDateAndVatId) {
    struct Fall {
        QDate ende;
        bool ustId;
        const char* konto;
    };
    const Fall faelle[] = {{QDate(2018, 3, 14), false, "3100"},
                           {QDate(2018, 3, 14), true, "3123"},
                           {QDate(2024, 7, 31), true, "3123"},
                           {QDate(2024, 8, 14), false, "3106"},
                           {QDate(2024, 8, 14), true, "3106"}};
    // An empty list has no overview.
    auto* uebersicht = platform::FindControl<QPushButton>(dlg.get(), res::IDC_UEBERSICHT);
    ASSERT_TRUE(uebersicht);
    EXPECT_FALSE(uebersicht->isEnabled());
    for (const Fall& f : faelle) {
        Report report;
        report.start = f.ende.addDays(-13);
        report.end = f.ende;
        report.deposit = f.ende.addDays(1);
        report.total = QStringLiteral("-16,56");
        report.rows = {
            {"other-transaction", "", "", "other-transaction", "Subscription Fee", "-16,56"}};
        dlg->m_chkUStId->setChecked(f.ustId);
        dlg->SetzeVerkaeufe({});
        ASSERT_TRUE(dlg->AbrechnungEinlesen(WriteReport(report.Utf8())));
        EXPECT_TRUE(uebersicht->isEnabled());
        EXPECT_EQ(dlg->m_editGegenkonto->text(), QString::fromLatin1(f.konto))
            << f.ende.toString(Qt::ISODate).toStdString() << " " << f.ustId;
    }
}

TEST_F(AbrechnungImport, ACleanReportReconcilesToZeroWithoutAWord) {
    const QString path = WriteReport(PostingReport().Utf8());
    ASSERT_TRUE(dlg->AbrechnungEinlesen(path));
    EXPECT_EQ(Meldungen(boxes), QStringList());

    CReportCtrl* list = dlg->m_listVerkaeufe;
    EXPECT_EQ(Column(list, 0), (QStringList{"01", "01", "02", "03", "04", "05", "06"}));
    EXPECT_EQ(Column(list, 1),
              (QStringList{"Bestellung 302-0000001-0000001", "Bestellung 302-0000001-0000001",
                           "Bestellung 302-0000002-0000002", "Erstattung 302-0000003-0000003",
                           "Subscription Fee", "Current Reserve Amount",
                           "Previous Reserve Amount Balance"}));
    EXPECT_EQ(Column(list, 2),
              (QStringList{"8400", "8400", "8400", "8400", "8400", "1360", "1360"}));
    EXPECT_EQ(Column(list, 3),
              (QStringList{"23,00", "10,00", "58,00", "-20,00", "0,00", "-5,00", "12,00"}));
    EXPECT_EQ(Column(list, 4),
              (QStringList{"4,01", "1,50", "1,95", "-2,40", "39,00", "0,00", "0,00"}));
    EXPECT_EQ(Column(list, 5),
              (QStringList{"18,99", "8,50", "56,05", "-17,60", "-39,00", "-5,00", "12,00"}));

    EXPECT_EQ(dlg->m_editUeberwiesen->text(), QStringLiteral("33,94"));
    EXPECT_EQ(dlg->m_editSummeSummen->text(), QStringLiteral("33,94"));
    // The fixed fee per sale counts only sales typed by hand.
    EXPECT_EQ(dlg->m_editSummeFesteGebuehren->text(), QStringLiteral("0,00"));
    EXPECT_EQ(dlg->m_editSummeGebuehren->text(), QStringLiteral("44,06"));
    EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(dlg->m_btnBuchen->isEnabled());
    EXPECT_EQ(dlg->m_dateBuchungsdatum->date(), QDate(2010, 3, 15));
    EXPECT_EQ(dlg->m_editBuchungstext->text(), QStringLiteral("Amazon-Abrechnung 13579246801"));

    // Amazon's figures do not follow the fee rules.
    TypeInto(dlg->m_editUStLuxemburg, QStringLiteral("20,00"));
    QTest::mouseClick(dlg->m_chkPowerseller, Qt::LeftButton);
    QTest::mouseClick(dlg->m_chkUStId, Qt::LeftButton);
    EXPECT_EQ(Column(list, 4),
              (QStringList{"4,01", "1,50", "1,95", "-2,40", "39,00", "0,00", "0,00"}));
    EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));

    // A sale typed by hand next to them pays the fixed fee; the list then
    // needs the payout to follow.
    QTest::mouseClick(dlg->m_chkPowerseller, Qt::LeftButton);
    EXPECT_EQ(dlg->m_editSummeFesteGebuehren->text(), QStringLiteral("0,00"));
    ASSERT_TRUE(EnterSale(*dlg, Sale("10,00", "Bestellung von Hand", "8400")));
    EXPECT_EQ(dlg->m_editSummeFesteGebuehren->text(), QStringLiteral("0,99"));
}

TEST_F(AbrechnungImport, RowsThatDoNotAddUpAreImportedAndTheDifferenceNamed) {
    Report report = PostingReport();
    report.total = QStringLiteral("63,94"); // Amazon left out a row of 30,00
    ASSERT_TRUE(dlg->AbrechnungEinlesen(WriteReport(report.Utf8())));
    ASSERT_EQ(Meldungen(boxes).size(), 1);
    const QString text = Meldungen(boxes).first();
    for (const char* part :
         {"13579246801", "33,94 EUR", "63,94 EUR", "Unterschied von 30,00 EUR", "'Restbetrag'"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part)))
            << qPrintable(text) << " lacks " << part;
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 7);
    EXPECT_EQ(dlg->m_editUeberwiesen->text(), QStringLiteral("63,94"));
    EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("30,00"));
    EXPECT_FALSE(dlg->m_btnBuchen->isEnabled());

    // A row typed by hand for the missing amount resolves it (with the fixed fee off).
    QTest::mouseClick(dlg->m_chkPowerseller, Qt::LeftButton);
    ASSERT_TRUE(EnterSale(*dlg, {"33,90", "0,00", "10,00", "0,00", "Fehlende Zeile", "8400"}));
    EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(dlg->m_btnBuchen->isEnabled());
}

// A report without a deposit date: the booking date is its end date, and the
// import box says so, never a date left over from before.
TEST_F(AbrechnungImport, MissingDepositDateTakesTheEndDateAndSaysSo) {
    dlg->m_dateBuchungsdatum->setDate(QDate(2010, 1, 2));
    Report report = PostingReport();
    report.deposit = QDate();
    ASSERT_TRUE(dlg->AbrechnungEinlesen(WriteReport(report.Utf8())));
    EXPECT_EQ(dlg->m_dateBuchungsdatum->date(), QDate(2010, 3, 14));
    const QString alle = boxes.texts().join(QStringLiteral("|"));
    EXPECT_TRUE(alle.contains(QStringLiteral("kein Auszahlungsdatum")) &&
                alle.contains(QStringLiteral("14.03.2010")))
        << alle.toStdString();
}

// "Ja" books the difference on the reserve account as a line of its own;
// a row typed by hand without fees is a correction and brings no fixed fee.
TEST_F(AbrechnungImport, DifferenceIsBookedOnTheReserveAccountAfterYes) {
    Report report = PostingReport();
    report.total = QStringLiteral("63,94");
    boxes.AnswerNext(platform::IDYES);
    ASSERT_TRUE(dlg->AbrechnungEinlesen(WriteReport(report.Utf8())));
    ASSERT_EQ(Fragen(boxes).size(), 1u);
    EXPECT_EQ(Fragen(boxes)[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(Fragen(boxes)[0].defaultButton, platform::DefaultButton::Second);
    ASSERT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 8);
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemText(7, 1),
              QStringLiteral("Differenz zur Auszahlung laut Amazon"));
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemText(7, 2), QStringLiteral("1360"));
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemText(7, 5), QStringLiteral("30,00"));
    EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(dlg->m_btnBuchen->isEnabled());
}

TEST_F(AbrechnungImport, TypedCorrectionWithoutFeesResolvesADifference) {
    Report report = PostingReport();
    report.total = QStringLiteral("63,94");
    ASSERT_TRUE(dlg->AbrechnungEinlesen(WriteReport(report.Utf8())));
    EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("30,00"));
    ASSERT_TRUE(EnterSale(*dlg, {"30,00", "0,00", "0,00", "0,00", "Korrektur", "1360"}));
    EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(dlg->m_btnBuchen->isEnabled());
}

// A file that cannot be read as a report gets a message with its name and
// the reason, and the dialog stays exactly as it was.
TEST_F(AbrechnungImport, BadFilesChangeNothing) {
    ASSERT_TRUE(EnterSale(*dlg, Sale("10,00", "Bestellung 1", "8400")));
    TypeInto(dlg->m_editUeberwiesen, QStringLiteral("8,01"));
    const QStringList before = Shown();

    Report noAmountType = PostingReport();
    noAmountType.columns.removeAll(QStringLiteral("amount-type"));
    Report dollars = PostingReport();
    dollars.currency = QStringLiteral("USD");
    Report badAmount = PostingReport();
    badAmount.rows[4].amount = QStringLiteral("1O,00");
    struct Case {
        const char* name;
        QString path;
        QStringList parts;
    };
    QDir().mkpath(env.root() + QStringLiteral("/ordner.txt"));
    const Case cases[] = {
        {"missing column", WriteReport(noAmountType.Utf8(), "a.txt"), {"'a.txt'", "'amount-type'"}},
        {"currency without a monthly rate",
         WriteReport(dollars.Utf8(), "b.txt"),
         {"'b.txt'", "USD", "03/2010", "Kurse…"}},
        {"amount", WriteReport(badAmount.Utf8(), "c.txt"), {"'c.txt'", "'1O,00'", "Zeile 7"}},
        {"no report", WriteReport("Hallo\n", "d.csv"), {"'d.csv'", "keine Amazon-Abrechnung"}},
        {"no file", env.root() + QStringLiteral("/fehlt.txt"), {"'fehlt.txt'", "existiert nicht"}},
        {"a folder", env.root() + QStringLiteral("/ordner.txt"), {"'ordner.txt'", "Ordner"}},
    };
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_FALSE(dlg->AbrechnungEinlesen(c.path)) << c.name;
        ASSERT_EQ(Meldungen(boxes).size(), 1) << c.name;
        const QString text = Meldungen(boxes).first();
        for (const QString& part : c.parts)
            EXPECT_TRUE(text.contains(part)) << c.name << ": " << qPrintable(text);
        EXPECT_TRUE(text.endsWith(QStringLiteral("Es wurde nichts geändert."))) << c.name;
        EXPECT_EQ(Shown(), before) << c.name;
    }
}

// The rules of Amazon's row names are read when the dialog starts: the user's
// copy beside settings.ini decides how the rows of a report are booked, and a
// bad copy is named with its line at start while the built-in rules apply.
class AbrechnungMitEigenenRegeln : public AbrechnungImport {
public:
    void SetUp() override {}
    void OpenWithOwnRules(const QByteArray& rules) {
        ASSERT_TRUE(WriteFileBytes(OwnRules(), rules));
        Open(BooksWithReserveAccount());
    }
    QString OwnRules() const {
        return env.settingsFolder() + QStringLiteral("/amazon-zeilenarten.txt");
    }
    QString ImportWithANewRowType() {
        Report report;
        report.total = QStringLiteral("14,00");
        report.rows = {
            {"Order", "302-1", "A1", "ItemPrice", "Principal", "20,00"},
            {"other-transaction", "", "", "other-transaction", "Early Reviewer Program", "-6,00"}};
        boxes.clear();
        EXPECT_TRUE(dlg->AbrechnungEinlesen(WriteReport(report.Utf8())));
        EXPECT_EQ(Meldungen(boxes), QStringList());
        const QStringList texts = Column(dlg->m_listVerkaeufe, 1);
        return texts.value(1) + u'|' + Column(dlg->m_listVerkaeufe, 2).value(1) + u'|' +
               Column(dlg->m_listVerkaeufe, 3).value(1) + u'|' +
               Column(dlg->m_listVerkaeufe, 4).value(1);
    }
};

TEST_F(AbrechnungMitEigenenRegeln, ARuleInTheUsersCopyBooksANewRowType) {
    const QByteArray shipped =
        ReadFileBytes(QStringLiteral(SALDINO_SOURCE_DIR "/resources/amazon-zeilenarten.txt"));
    ASSERT_FALSE(shipped.isEmpty());
    OpenWithOwnRules(shipped +
                     "[Zeilenart]\nGebühr wenn amount-description enthält \"Early Reviewer\"\n");
    EXPECT_EQ(Meldungen(boxes), QStringList());
    EXPECT_EQ(ImportWithANewRowType(), QStringLiteral("Early Reviewer Program|8400|0,00|6,00"));
}

TEST_F(AbrechnungMitEigenenRegeln, ABadCopyIsNamedAtStartAndTheBuiltInRulesApply) {
    OpenWithOwnRules("[Zeilenart]\nGebühr wenn amount-description enthält Early\n");
    const QStringList meldungen = Meldungen(boxes);
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen.first().startsWith(
        QStringLiteral("Die Datei '%1' enthält in Zeile 2 eine fehlerhafte Regel: ")
            .arg(QDir::toNativeSeparators(OwnRules()))))
        << qPrintable(meldungen.first());
    EXPECT_EQ(ImportWithANewRowType(), QStringLiteral("Early Reviewer Program|1590|-6,00|0,00"));
}

TEST_F(AbrechnungImport, AListIsReplacedOnlyAfterYes) {
    ASSERT_TRUE(EnterSale(*dlg, Sale("10,00", "Bestellung 1", "8400")));
    const QStringList before = Shown();
    const QString path = WriteReport(PostingReport().Utf8());

    boxes.AnswerNext(platform::IDNO);
    EXPECT_FALSE(dlg->AbrechnungEinlesen(path));
    ASSERT_EQ(Fragen(boxes).size(), 1u);
    const platform::MessageRequest question = Fragen(boxes)[0];
    EXPECT_EQ(question.buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(question.defaultButton, platform::DefaultButton::Second);
    EXPECT_EQ(question.text, QStringLiteral("Die Liste enthält bereits einen Einzelverkauf. Sollen "
                                            "sie durch die Verkäufe der Abrechnung 13579246801 "
                                            "ersetzt werden?"));
    EXPECT_EQ(Shown(), before);

    boxes.clear();
    boxes.AnswerNext(platform::IDYES);
    EXPECT_TRUE(dlg->AbrechnungEinlesen(path));
    EXPECT_EQ(Meldungen(boxes).size(), 1);
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 7);
    EXPECT_EQ(dlg->m_arrVerkaeufe.size(), 7);
    EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
}

// The button opens a file dialog for reports that starts in the folder the
// last report came from.
TEST_F(AbrechnungImport, ButtonOpensAFileDialogThatRemembersTheFolder) {
    const QString path = WriteReport(PostingReport().Utf8());
    auto* button = dlg->findChild<QPushButton*>(QString::number(res::IDC_ABRECHNUNG_EINLESEN));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Abrechnung einlesen…"));

    QString firstFolder;
    QStringList filters;
    {
        ModalDriver driver;
        driver.OnNext<QFileDialog>([&](QFileDialog* fileDialog) {
            firstFolder = fileDialog->directory().absolutePath();
            filters = fileDialog->nameFilters();
            ChooseFile(fileDialog, path);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(driver.AllRan());
    }
    EXPECT_EQ(firstFolder, QDir(env.home()).absolutePath());
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.first().contains(QStringLiteral("*.txt *.tsv *.csv")));
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 7);

    QString secondFolder;
    {
        ModalDriver driver;
        driver.OnNext<QFileDialog>([&](QFileDialog* fileDialog) {
            secondFolder = fileDialog->directory().absolutePath();
            static_cast<QDialog*>(fileDialog)->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(driver.AllRan());
    }
    EXPECT_EQ(secondFolder, QFileInfo(path).absolutePath());
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 7); // cancelled: nothing asked, nothing changed
}

// A file dropped on any part of the window is imported; the field it was
// dropped on does not take its path as text.
TEST_F(AbrechnungImport, DroppedFileIsImported) {
    const QString path = WriteReport(PostingReport().Utf8());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QWidget* target = dlg->m_editBuchungstext;
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    QTRY_COMPARE(dlg->m_listVerkaeufe->GetItemCount(), 7);
    EXPECT_EQ(dlg->m_editBuchungstext->text(), QStringLiteral("Amazon-Abrechnung 13579246801"));

    // Text is still dropped as text.
    QMimeData text;
    text.setText(QStringLiteral("Hallo"));
    QDragEnterEvent textEnter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &textEnter);
    EXPECT_TRUE(textEnter.isAccepted());
}

// "Verkauf ändern" on an imported row: booking text and account can be
// changed, Amazon's figures are shown and cannot.
TEST_F(AbrechnungImport, ChangingAnImportedSaleKeepsAmazonsFigures) {
    ASSERT_TRUE(dlg->AbrechnungEinlesen(WriteReport(PostingReport().Utf8())));
    dlg->m_listVerkaeufe->SetItemState(4, CReportCtrl::LVIS_SELECTED, CReportCtrl::LVIS_SELECTED);
    ASSERT_TRUE(dlg->m_btnAendern->isEnabled());
    bool readOnly = false;
    QStringList shown;
    ModalDriver driver;
    driver.OnNext<CVerkaufDlg>([&](CVerkaufDlg* v) {
        readOnly = v->m_editVerkaufspreis->isReadOnly() && v->m_editVersandkosten->isReadOnly() &&
                   v->m_editProvision->isReadOnly() && v->m_editAbschlussgebuehr->isReadOnly() &&
                   !v->m_comboKategorie->isEnabled() &&
                   !v->m_chkOhneAbschlussgebuehr->isEnabled() &&
                   !v->m_editBuchungstext->isReadOnly() && !v->m_editKonto->isReadOnly();
        shown = {v->m_editVerkaufspreis->text(), v->m_editBrutto->text(),
                 v->m_editGebuehren->text(), v->m_editSumme->text()};
        TypeInto(v->m_editBuchungstext, QStringLiteral("Grundgebühr Dezember"));
        TypeInto(v->m_editKonto, QStringLiteral("8401"));
        // A charge of its own has a gross of 0,00 and still passes.
        QTest::mouseClick(v->findChild<QPushButton*>(QString::number(res::IDOK)), Qt::LeftButton);
    });
    QTest::mouseClick(dlg->m_btnAendern, Qt::LeftButton);
    EXPECT_TRUE(driver.AllRan());
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(shown, (QStringList{"0,00", "0,00", "39,00", "-39,00"}));
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemText(4, 1), QStringLiteral("Grundgebühr Dezember"));
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemText(4, 2), QStringLiteral("8401"));
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemText(4, 4), QStringLiteral("39,00"));
    EXPECT_TRUE(dlg->m_arrVerkaeufe[4].m_bGebuehrenAusAbrechnung);
    EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
}

// End to end: the report read through the file dialog, posted into
// fibulon's batch, compared line by line; then the same report again.
// A settlement in the books is never posted again unasked: not after a
// re-import answered "Ja", not from a restored draft, not from a second
// window that read it before the first posted it. "Nein" is the default.
TEST_F(AbrechnungImport, PostingASettlementAgainAsksOnEveryPath) {
    const QString path = WriteReport(PostingReport().Utf8());
    ASSERT_TRUE(dlg->AbrechnungEinlesen(path));
    auto choose = [](CAmazonDlg& d) {
        d.m_comboBelegkreis->setCurrentIndex(d.m_comboBelegkreis->findText(QStringLiteral("AZ")));
    };
    choose(*dlg);
    const CEntwurf vorher = dlg->EntwurfNehmen();
    // A second window with the same list, read before the first posted.
    CAmazonDlg second;
    ASSERT_EQ(second.OnInitDialog(), CAmazonDlg::InitResult::Ready);
    second.EntwurfWiederherstellen(vorher);
    Post();
    ASSERT_EQ(bus.ListBookings().size(), 1);
    const QString frage =
        QStringLiteral(
            "Die Amazon-Abrechnung 13579246801 ist bereits im Buchungsstapel:\n"
            "- Buchungsdatum 15.03.2010, Belegkreis 'AZ', Belegnummer 17 (eingetragen am %1)\n\n"
            "Soll sie wirklich noch einmal gebucht werden?")
            .arg(Today());

    const std::vector<std::pair<const char*, std::function<void()>>> paths = {
        {"second window", [&] { second.OnSplittbuchung(); }},
        {"restored draft",
         [&] {
             dlg->EntwurfWiederherstellen(vorher);
             dlg->OnSplittbuchung();
         }},
        {"re-import answered Ja",
         [&] {
             boxes.AnswerNext(platform::IDYES); // read it in again
             boxes.AnswerNext(platform::IDYES); // in place of the restored list
             ASSERT_TRUE(dlg->AbrechnungEinlesen(path));
             choose(*dlg);
             boxes.clear();
             dlg->OnSplittbuchung();
         }},
    };
    for (const auto& [name, post] : paths) {
        boxes.clear();
        post();
        ASSERT_FALSE(Fragen(boxes).empty()) << name;
        EXPECT_EQ(Fragen(boxes)[0].text, frage) << name;
        EXPECT_EQ(Fragen(boxes)[0].buttons, platform::MessageButtons::YesNo) << name;
        EXPECT_EQ(Fragen(boxes)[0].defaultButton, platform::DefaultButton::Second) << name;
        EXPECT_EQ(bus.ListBookings().size(), 1) << name << ": posted again after Nein";
    }

    // "Ja" posts it a second time, and the register keeps both postings.
    boxes.clear();
    boxes.AnswerNext(platform::IDYES);
    dlg->OnSplittbuchung();
    EXPECT_EQ(bus.ListBookings().size(), 2);
    CGebuchteAbrechnungen posted(CGebuchteAbrechnungen::StandardPfad());
    ASSERT_EQ(posted.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen);
    const QList<CGebuchteAbrechnung> alle = posted.Alle(QStringLiteral("13579246801"));
    ASSERT_EQ(alle.size(), 2);
    EXPECT_EQ(alle[0].m_nBelegnummer, 17);
    EXPECT_EQ(alle[1].m_nBelegnummer, 18);
}

// A settlement from 20 March to 2 April 2010, paid on 4 April: March's order
// and April's order with a reserve held back.
Report ZweiMonate() {
    Report report;
    report.settlementId = QStringLiteral("24681357902");
    report.start = QDate(2010, 3, 20);
    report.end = QDate(2010, 4, 2);
    report.deposit = QDate(2010, 4, 4);
    report.total = QStringLiteral("54,50");
    report.rows = {{"Order",
                    "302-0000001-0000001",
                    "A1",
                    "ItemPrice",
                    "Principal",
                    "50,00",
                    {},
                    {},
                    QDate(2010, 3, 25)},
                   {"Order",
                    "302-0000001-0000001",
                    "A1",
                    "ItemFees",
                    "Commission",
                    "-7,50",
                    {},
                    {},
                    QDate(2010, 3, 25)},
                   {"Order",
                    "302-0000002-0000002",
                    "B1",
                    "ItemPrice",
                    "Principal",
                    "20,00",
                    {},
                    {},
                    QDate(2010, 4, 1)},
                   {"Order",
                    "302-0000002-0000002",
                    "B1",
                    "ItemFees",
                    "Commission",
                    "-3,00",
                    {},
                    {},
                    QDate(2010, 4, 1)},
                   {"other-transaction",
                    "",
                    "",
                    "other-transaction",
                    "Current Reserve Amount",
                    "-5,00",
                    {},
                    {},
                    QDate(2010, 4, 2)}};
    return report;
}

// A settlement of 2010 without a VAT id: Amazon's fees came from
// Luxembourg with VAT that is not deductible, so they book gross on 3100.
const QStringList kMaerz = {
    ";;\"\";;\"Bestellung 302-0000001-0000001\";50,00;;8400;0;\"\";\"\";\"EUR\"",
    ";;\"\";;\"Gebühren Amazon\";-7,50;;3100;0;\"\";\"\";\"EUR\""};
const QStringList kApril = {
    ";;\"\";;\"Bestellung 302-0000002-0000002\";20,00;;8400;0;\"\";\"\";\"EUR\"",
    ";;\"\";;\"Current Reserve Amount\";-5,00;;1360;0;\"\";\"\";\"EUR\"",
    ";;\"\";;\"Übertrag Amazon-Abrechnung 24681357902 aus "
    "03.2010\";42,50;;1360;0;\"\";\"\";\"EUR\"",
    ";;\"\";;\"Gebühren Amazon\";-3,00;;3100;0;\"\";\"\";\"EUR\""};

QString Kopf(const char* datum, int nummer, const char* teil, const char* betrag, int konto) {
    return QStringLiteral(
               "%1;%2;\"AZ\";%3;\"Amazon-Abrechnung 24681357902 (%4)\";%5;%6;0;0;\"\";\"\";\"EUR\"")
        .arg(QLatin1String(datum), Today())
        .arg(nummer)
        .arg(QString::fromUtf8(teil), QLatin1String(betrag))
        .arg(konto);
}

QStringList Teile(const CGebuchteAbrechnungen& reg) {
    QStringList teile;
    for (const CGebuchteAbrechnung& e : reg.Alle(QStringLiteral("24681357902")))
        teile << QStringLiteral("%1:%2").arg(e.m_strTeil).arg(e.m_nBelegnummer);
    return teile;
}

TEST_F(AbrechnungImport, SettlementAcrossAMonthEndIsBookedInItsMonths) {
    ASSERT_TRUE(dlg->AbrechnungEinlesen(WriteReport(ZweiMonate().Utf8())));
    ASSERT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
    dlg->m_comboBelegkreis->setCurrentIndex(dlg->m_comboBelegkreis->findText(QStringLiteral("AZ")));
    ASSERT_TRUE(bus.ResetHostCallCounts());
    Post();
    // Each account asked about once (8400, the reserve's and transit
    // account 1360, 3100, 1200); part 2's number came with part 1's commit.
    EXPECT_TRUE(bus.HostCallCountsAre({
        {"Booking", HostBookingInterface::kAccountExists, 4},
        {"Booking", HostBookingInterface::kGetAccountInfo, 4},
        {"Document", HostDocument::kGetBookingYear, 1},
        {"Booking", HostBookingInterface::kGetNextDocumentNumber, 2},
        {"Booking", HostBookingInterface::kPostBookingText, 2},
        {"Booking", HostBookingInterface::kCommitDocumentNumber, 2},
    }));
    ASSERT_EQ(Meldungen(boxes).size(), 1);
    EXPECT_TRUE(Meldungen(boxes)[0].contains(QStringLiteral("in 2 Buchungen")))
        << Meldungen(boxes)[0].toStdString();
    const auto bookings = bus.ListBookings();
    ASSERT_EQ(bookings.size(), 2);
    EXPECT_EQ(bookings[0].text.split(u'\n'),
              QStringList{Kopf("31.03.2010", 17, "Teil 1 von 2, 03.2010", "42,50", 1360)} + kMaerz);
    EXPECT_EQ(bookings[1].text.split(u'\n'),
              QStringList{Kopf("04.04.2010", 18, "Teil 2 von 2, 04.2010", "54,50", 1200)} + kApril);
    EXPECT_EQ(bus.CheckData(), QStringLiteral("ok\n"));
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 0);
    CGebuchteAbrechnungen reg(CGebuchteAbrechnungen::StandardPfad());
    ASSERT_EQ(reg.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen);
    EXPECT_EQ(Teile(reg), (QStringList{"1/2:17", "2/2:18"}));
}

// The host dies between the parts: March is in the books, April is not. The
// next click, in a program started afresh from the draft, posts April only.
TEST_F(AbrechnungImport, HostFailingAtPartTwoLeavesPartOneAndTheRetryPostsPartTwoOnly) {
    ASSERT_TRUE(dlg->AbrechnungEinlesen(WriteReport(ZweiMonate().Utf8())));
    dlg->m_comboBelegkreis->setCurrentIndex(dlg->m_comboBelegkreis->findText(QStringLiteral("AZ")));
    const CEntwurf entwurf = dlg->EntwurfNehmen();
    // Dies when part 1's number is committed: part 1 is stored, part 2 never gets a number.
    ASSERT_TRUE(bus.RestartHost({QStringLiteral("--kill-on-call"), QStringLiteral("23")}));
    Post();
    ASSERT_EQ(bus.ListBookings().size(), 1);
    const QString gemeldet = Meldungen(boxes).join(QStringLiteral("|"));
    EXPECT_TRUE(
        gemeldet.contains(QStringLiteral("Im Buchungsstapel: Teil 1. Nicht gebucht: Teil 2")))
        << gemeldet.toStdString();
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 3) << "the list stays for the missing part";
    CGebuchteAbrechnungen reg(CGebuchteAbrechnungen::StandardPfad());
    ASSERT_EQ(reg.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen);
    EXPECT_EQ(Teile(reg), QStringList{"1/2:17"});

    // Saldino started again with the draft, the host running again.
    ASSERT_TRUE(bus.RestartHost({}));
    dlg = std::make_unique<CAmazonDlg>();
    ASSERT_EQ(dlg->OnInitDialog(), CAmazonDlg::InitResult::Ready);
    dlg->show();
    dlg->EntwurfWiederherstellen(entwurf);
    boxes.clear();
    Post();
    const auto bookings = bus.ListBookings();
    ASSERT_EQ(bookings.size(), 2) << Meldungen(boxes).join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(bookings[1].text.split(u'\n').mid(1), kApril);
    ASSERT_EQ(reg.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen);
    EXPECT_EQ(Teile(reg).size(), 2);
    EXPECT_TRUE(Teile(reg)[1].startsWith(QStringLiteral("2/2:")));

    // Both parts in the books: posting it again asks first, and Nein posts nothing.
    dlg->EntwurfWiederherstellen(entwurf);
    boxes.clear();
    Post();
    ASSERT_FALSE(Fragen(boxes).empty());
    EXPECT_EQ(Fragen(boxes)[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(bus.ListBookings().size(), 2);
}

// The host takes part 1 but its answer is lost: it hangs past the timeout
// and stores the booking once it runs again. The part is not in the
// register, so the next click asks, as for any unconfirmed posting, before
// that part goes again; Nein posts nothing, and part 2 does not go alone.
TEST_F(AbrechnungImport, LostReplyAtAPartAsksBeforeThatPartIsPostedAgain) {
    ASSERT_TRUE(dlg->AbrechnungEinlesen(WriteReport(ZweiMonate().Utf8())));
    dlg->m_comboBelegkreis->setCurrentIndex(dlg->m_comboBelegkreis->findText(QStringLiteral("AZ")));
    ASSERT_TRUE(bus.RestartHost({QStringLiteral("--stop-on-call"), QStringLiteral("Booking.22")}));
    dlg->m_dispDocument.SetTimeout(1500);
    dlg->m_dispBooking.SetTimeout(1500);
    boxes.clear();
    Post();
    const QString gemeldet = Meldungen(boxes).join(QStringLiteral("|"));
    EXPECT_TRUE(gemeldet.contains(
        QStringLiteral("Das Buchhaltungsprogramm hat die Buchung nicht bestätigt.")))
        << gemeldet.toStdString();
    bus.ContinueHost();
    ASSERT_TRUE(waiting::UntilProcessingEvents([&] { return bus.ListBookings().size() == 1; }));
    CGebuchteAbrechnungen reg(CGebuchteAbrechnungen::StandardPfad());
    reg.Laden();
    EXPECT_EQ(Teile(reg), QStringList());

    boxes.clear();
    boxes.AnswerNext(platform::IDNO);
    boxes.AnswerNext(platform::IDNO);
    Post();
    // The part by its number: post it again? And if not: is it in the batch?
    ASSERT_EQ(Fragen(boxes).size(), 2u) << Meldungen(boxes).join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(Fragen(boxes)[0].text.startsWith(QStringLiteral("Teil 1 von 2 der Abrechnung ")))
        << Fragen(boxes)[0].text.toStdString();
    EXPECT_TRUE(Fragen(boxes)[0].text.contains(
        QStringLiteral("Belegnummer 17) wurde vom Buchhaltungsprogramm nicht bestätigt")))
        << Fragen(boxes)[0].text.toStdString();
    EXPECT_TRUE(Fragen(boxes)[1].text.startsWith(QStringLiteral("Steht Teil 1 der Abrechnung ")))
        << Fragen(boxes)[1].text.toStdString();
    for (const auto& frage : Fragen(boxes)) {
        EXPECT_EQ(frage.buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(frage.defaultButton, platform::DefaultButton::Second);
    }
    EXPECT_EQ(bus.ListBookings().size(), 1);
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 3) << "the list stays";
}

// The transit account is checked as a money account before anything is
// posted. It is asked about together with the money account, but the money
// account is still the first one named.
struct UebertragskontoCase {
    const char* name;
    std::function<void(BooksDescription&)> books;
    const char* meldung;
};

class UebertragskontoPruefung : public AbrechnungImport,
                                public ::testing::WithParamInterface<UebertragskontoCase> {};

TEST_P(UebertragskontoPruefung, RefusesBeforeThePostingOfAnyPart) {
    // Without the reserve row: 1360 is then only the transit account.
    Report report = ZweiMonate();
    report.rows.pop_back();
    report.total = QStringLiteral("59,50");
    BooksDescription books = BooksWithReserveAccount();
    GetParam().books(books);
    ASSERT_TRUE(bus.WriteBooks(books));
    ASSERT_TRUE(bus.RestartHost());
    ASSERT_TRUE(dlg->AbrechnungEinlesen(WriteReport(report.Utf8())));
    ASSERT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
    dlg->m_comboBelegkreis->setCurrentIndex(dlg->m_comboBelegkreis->findText(QStringLiteral("AZ")));
    Post();
    EXPECT_EQ(Meldungen(boxes), QStringList{QString::fromUtf8(GetParam().meldung)});
    EXPECT_TRUE(bus.ListBookings().isEmpty());
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 2);
}

void OhneKonto(BooksDescription& books, qint32 konto) {
    books.accounts.removeIf([konto](const BooksAccount& a) { return a.number == konto; });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UebertragskontoPruefung,
    ::testing::Values(UebertragskontoCase{"TransitAccountMissing",
                                          [](BooksDescription& b) { OhneKonto(b, 1360); },
                                          "Das Geldkonto '1360' existiert nicht!"},
                      UebertragskontoCase{
                          "TransitAccountNoMoneyAccount",
                          [](BooksDescription& b) {
                              OhneKonto(b, 1360);
                              b.accounts.append({1360, QStringLiteral("Geldtransit"), 2, 0, 0, 0});
                          },
                          "Das angegebene Geldkonto '1360' muss ein 'neutrales Finanzkonto' sein!"},
                      UebertragskontoCase{"MoneyAccountMissingIsNamedFirst",
                                          [](BooksDescription& b) {
                                              OhneKonto(b, 1200);
                                              OhneKonto(b, 1360);
                                          },
                                          "Das Geldkonto '1200' existiert nicht!"}),
    [](const ::testing::TestParamInfo<UebertragskontoCase>& info) {
        return std::string(info.param.name);
    });

// Read in again after only March got into the books: the question names the
// part that is in and offers to read it in for the rest, No by default; read
// in, the next click posts April alone.
TEST_F(AbrechnungImport, ReimportOfAPartlyPostedSettlementOffersToPostTheRest) {
    const QString path = WriteReport(ZweiMonate().Utf8());
    ASSERT_TRUE(dlg->AbrechnungEinlesen(path));
    dlg->m_comboBelegkreis->setCurrentIndex(dlg->m_comboBelegkreis->findText(QStringLiteral("AZ")));
    ASSERT_TRUE(bus.RestartHost({QStringLiteral("--kill-on-call"), QStringLiteral("23")}));
    Post();
    ASSERT_EQ(bus.ListBookings().size(), 1);
    ASSERT_TRUE(bus.RestartHost({}));

    boxes.clear();
    boxes.AnswerNext(platform::IDNO);
    EXPECT_FALSE(dlg->AbrechnungEinlesen(path));
    ASSERT_EQ(Fragen(boxes).size(), 1u);
    EXPECT_EQ(
        Fragen(boxes)[0].text,
        QStringLiteral("Von der Amazon-Abrechnung 24681357902 ist erst 1 von 2 Teilen gebucht:\n"
                       "- Teil 1/2: Buchungsdatum 31.03.2010, Belegkreis 'AZ', Belegnummer 17 "
                       "(eingetragen am %1)\n\nSoll sie eingelesen werden, um die übrigen Teile zu "
                       "buchen? Ein Klick auf 'Splittbuchung' bucht dann nur die fehlenden Teile.")
            .arg(Today()));
    EXPECT_EQ(Fragen(boxes)[0].defaultButton, platform::DefaultButton::Second);

    boxes.clear();
    boxes.AnswerNext(platform::IDYES); // read it in for the rest
    boxes.AnswerNext(platform::IDYES); // in place of the list left from the failed click
    ASSERT_TRUE(dlg->AbrechnungEinlesen(path));
    dlg->m_comboBelegkreis->setCurrentIndex(dlg->m_comboBelegkreis->findText(QStringLiteral("AZ")));
    boxes.clear();
    Post();
    const auto bookings = bus.ListBookings();
    ASSERT_EQ(bookings.size(), 2) << Meldungen(boxes).join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(bookings[1].text.split(u'\n').mid(1), kApril);
    CGebuchteAbrechnungen reg(CGebuchteAbrechnungen::StandardPfad());
    ASSERT_EQ(reg.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen);
    ASSERT_EQ(Teile(reg).size(), 2);
    EXPECT_TRUE(Teile(reg)[1].startsWith(QStringLiteral("2/2:")));

    // Whole now: reading it in again is the question of a posted settlement.
    boxes.clear();
    boxes.AnswerNext(platform::IDNO);
    EXPECT_FALSE(dlg->AbrechnungEinlesen(path));
    ASSERT_EQ(Fragen(boxes).size(), 1u);
    EXPECT_TRUE(Fragen(boxes)[0].text.startsWith(
        QStringLiteral("Die Amazon-Abrechnung 24681357902 wurde bereits gebucht:")));
}

// A settlement from December into January cannot go into one booking year:
// nothing is posted, and the message names the part of the other year.
TEST_F(AbrechnungImport, PartsInTwoBookingYearsPostNothing) {
    Report report = ZweiMonate();
    report.start = QDate(2010, 12, 20);
    report.end = QDate(2011, 1, 2);
    report.deposit = QDate(2011, 1, 4);
    for (auto& row : report.rows)
        row.posted = row.posted.month() == 3 ? QDate(2010, 12, 28) : QDate(2011, 1, 2);
    ASSERT_TRUE(dlg->AbrechnungEinlesen(WriteReport(report.Utf8())));
    dlg->m_comboBelegkreis->setCurrentIndex(dlg->m_comboBelegkreis->findText(QStringLiteral("AZ")));
    Post();
    ASSERT_EQ(Meldungen(boxes).size(), 1);
    EXPECT_TRUE(Meldungen(boxes)[0].contains(QStringLiteral("Teil 2 von 2 (01.2011): Jahr 2011")))
        << Meldungen(boxes)[0].toStdString();
    EXPECT_TRUE(bus.ListBookings().isEmpty());
}

// Everything held back as reserve: Amazon paid 0,00, and the settlement
// still has fees and reserve to book. A list typed by hand keeps its refusal.
TEST_F(AbrechnungImport, SettlementOfZeroIsPosted) {
    Report report = PostingReport();
    report.total = QStringLiteral("0,00");
    report.rows.push_back(
        {"other-transaction", "", "", "other-transaction", "Current Reserve Amount", "-33,94"});
    ASSERT_TRUE(dlg->AbrechnungEinlesen(WriteReport(report.Utf8())));
    ASSERT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
    dlg->m_comboBelegkreis->setCurrentIndex(dlg->m_comboBelegkreis->findText(QStringLiteral("AZ")));
    Post();
    EXPECT_EQ(Meldungen(boxes), QStringList{kGebucht});
    const auto bookings = bus.ListBookings();
    ASSERT_EQ(bookings.size(), 1);
    EXPECT_TRUE(bookings[0].text.startsWith(
        QStringLiteral("15.03.2010;%1;\"AZ\";17;\"Amazon-Abrechnung 13579246801\";0,00;1200;")
            .arg(Today())))
        << qPrintable(bookings[0].text);
    EXPECT_EQ(bus.CheckData(), QStringLiteral("ok\n"));
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 0);

    // Typed by hand, a payout of 0,00 is still refused before any host call.
    ASSERT_TRUE(EnterSale(*dlg, {"10,00", "0,00", "10,00", "0,00", "Bestellung 9", "8400"}));
    TypeInto(dlg->m_editUeberwiesen, QStringLiteral("0,00"));
    boxes.clear();
    dlg->OnSplittbuchung();
    EXPECT_EQ(Meldungen(boxes), QStringList{QStringLiteral(
                                    "Der überwiesene Betrag von Amazon darf nicht 0,00 sein!")});
}

TEST_F(AbrechnungImport, PostedReportIsStoredLineByLineAndRecorded) {
    const QString path = WriteReport(PostingReport().Utf8());
    {
        ModalDriver driver;
        driver.OnNext<QFileDialog>([&](QFileDialog* fileDialog) { ChooseFile(fileDialog, path); });
        QTest::mouseClick(
            dlg->findChild<QPushButton*>(QString::number(res::IDC_ABRECHNUNG_EINLESEN)),
            Qt::LeftButton);
        ASSERT_TRUE(driver.AllRan());
    }
    dlg->m_comboBelegkreis->setCurrentIndex(dlg->m_comboBelegkreis->findText(QStringLiteral("AZ")));
    Post();
    EXPECT_EQ(Meldungen(boxes), QStringList{kGebucht});

    const auto bookings = bus.ListBookings();
    ASSERT_EQ(bookings.size(), 1);
    const QStringList expected = {
        QStringLiteral("15.03.2010;%1;\"AZ\";17;\"Amazon-Abrechnung "
                       "13579246801\";33,94;1200;0;0;\"\";\"\";\"EUR\"")
            .arg(Today()),
        ";;\"\";;\"Bestellung 302-0000001-0000001\";33,00;;8400;0;\"\";\"\";\"EUR\"",
        ";;\"\";;\"Bestellung 302-0000002-0000002\";58,00;;8400;0;\"\";\"\";\"EUR\"",
        ";;\"\";;\"Erstattung 302-0000003-0000003\";-20,00;;8400;0;\"\";\"\";\"EUR\"",
        // The subscription fee has no line of its own: it is in the fee line.
        ";;\"\";;\"Current Reserve Amount\";-5,00;;1360;0;\"\";\"\";\"EUR\"",
        ";;\"\";;\"Previous Reserve Amount Balance\";12,00;;1360;0;\"\";\"\";\"EUR\"",
        ";;\"\";;\"Gebühren Amazon\";-44,06;;3100;0;\"\";\"\";\"EUR\"",
    };
    const QStringList stored = bookings[0].text.split(u'\n');
    ASSERT_EQ(stored.size(), expected.size()) << qPrintable(bookings[0].text);
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(stored[i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(bus.CheckData(), QStringLiteral("ok\n"));
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 0);

    // Recorded where the user's data lives.
    CGebuchteAbrechnungen posted(CGebuchteAbrechnungen::StandardPfad());
    ASSERT_EQ(posted.Laden(), CGebuchteAbrechnungen::Zustand::Gelesen);
    EXPECT_TRUE(CGebuchteAbrechnungen::StandardPfad().startsWith(env.dataHome()));
    EXPECT_EQ(posted.Suchen(QStringLiteral("13579246801")),
              (CGebuchteAbrechnung{"13579246801", QDate::currentDate(), "AZ", 17,
                                   QDate(2010, 3, 15), ""}));

    // The same report again: a question naming where it was booked, No by default.
    boxes.clear();
    boxes.AnswerNext(platform::IDNO);
    EXPECT_FALSE(dlg->AbrechnungEinlesen(path));
    ASSERT_EQ(Fragen(boxes).size(), 1u);
    EXPECT_EQ(Fragen(boxes)[0].text,
              QStringLiteral(
                  "Die Amazon-Abrechnung 13579246801 wurde bereits gebucht:\n"
                  "- Buchungsdatum 15.03.2010, Belegkreis 'AZ', Belegnummer 17 (eingetragen am %1)"
                  "\n\nSoll sie trotzdem noch einmal eingelesen werden?")
                  .arg(Today()));
    EXPECT_EQ(Fragen(boxes)[0].defaultButton, platform::DefaultButton::Second);
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 0);

    boxes.clear();
    boxes.AnswerNext(platform::IDYES);
    EXPECT_TRUE(dlg->AbrechnungEinlesen(path));
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 7);
}

// The bookings an expected file of tests/data/golden names, each as its
// lines, in order.
QList<QStringList> GoldeneBuchungen(const QString& erwartet) {
    QList<QStringList> buchungen;
    bool inBuchung = false;
    for (const QString& zeile : QString::fromUtf8(ReadFileBytes(erwartet)).split(u'\n')) {
        if (zeile.startsWith(QStringLiteral("Buchung "))) {
            buchungen.append(QStringList());
            inBuchung = true;
        } else if (inBuchung && zeile.startsWith(QStringLiteral("    "))) {
            buchungen.last() << zeile.mid(4);
        } else {
            inBuchung = false;
        }
    }
    return buchungen;
}

// The golden files say what an import books, taking the dialog's steps
// without the dialog (test_import_golden.cpp). Here the dialog takes them
// itself: the host receives the bookings of the expected file, with the day
// of entry, circle and number that the posting adds.
TEST_F(AbrechnungImport, PostsTheBookingsItsGoldenFileSays) {
    BooksDescription books = BooksWithReserveAccount();
    books.bookingYear = QStringLiteral("2026");
    ASSERT_TRUE(bus.WriteBooks(books));
    ASSERT_TRUE(bus.RestartHost());
    const QString ordner = QStringLiteral(SALDINO_SOURCE_DIR "/tests/data/golden/monatsende");
    ASSERT_TRUE(dlg->AbrechnungEinlesen(ordner + QStringLiteral("/abrechnung.txt")));
    dlg->m_comboBelegkreis->setCurrentIndex(dlg->m_comboBelegkreis->findText(QStringLiteral("AZ")));
    Post();
    QList<QStringList> gebucht;
    for (const PostedBooking& b : bus.ListBookings()) {
        QStringList zeilen = b.text.split(u'\n');
        QStringList kopf = zeilen[0].split(u';');
        EXPECT_EQ(kopf.mid(1, 2), (QStringList{Today(), QStringLiteral("\"AZ\"")}));
        kopf[1].clear();
        kopf[2] = QStringLiteral("\"\"");
        kopf[3] = QStringLiteral("0");
        zeilen[0] = kopf.join(u';');
        gebucht << zeilen;
    }
    const QList<QStringList> erwartet = GoldeneBuchungen(ordner + QStringLiteral("/erwartet.txt"));
    ASSERT_EQ(erwartet.size(), 2);
    EXPECT_EQ(gebucht, erwartet);
}

// A damaged register is reported once per run and never stops an import.
TEST_F(AbrechnungImport, DamagedRegisterIsReportedOnce) {
    ASSERT_TRUE(WriteFileBytes(CGebuchteAbrechnungen::StandardPfad(), "kaputt\n"));
    const QString path = WriteReport(PostingReport().Utf8());
    EXPECT_TRUE(dlg->AbrechnungEinlesen(path));
    ASSERT_EQ(Meldungen(boxes).size(), 1);
    EXPECT_TRUE(Meldungen(boxes).first().contains(QStringLiteral("beschädigt")));
    boxes.clear();
    boxes.AnswerNext(platform::IDYES); // replace the list
    EXPECT_TRUE(dlg->AbrechnungEinlesen(path));
    EXPECT_EQ(Meldungen(boxes).size(), 1); // only the question
}

} // namespace
