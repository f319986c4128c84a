// The split booking end to end: everything typed through the main dialog and
// the single-sale dialog, posted into the real fibulon on a private bus, and
// read back from fibulon's booking batch.
#include "controls/report_ctrl.h"
#include "dialogs/amazon_dlg.h"
#include "dialogs/verkauf_dlg.h"
#include "platform/widgets/date_picker.h"
#include "posting/booking_text.h"
#include "posting/host_booking_interface.h"
#include "posting/host_document.h"
#include "posting/plan_bauer.h"
#include "support/dialog_driver.h"
#include "support/private_bus.h"
#include "support/qt_printers.h"
#include "support/split_booking_fixture.h"
#include "support/verkauf_builder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kHint =
    QStringLiteral("\n\nSie müssen eventuell die Steuersätze im Buchhaltungsprogramm korrigieren");
const QString kWarnungListenkonten =
    QStringLiteral("Einige Ihrer Listenkonten sind Erfolgskonten mit vorgegebenen Steuersätzen, "
                   "aber ohne Automatikfunktion") +
    kHint;
const QString kWarnungBeide = QStringLiteral("Einige Ihrer Konten sind Erfolgkonten mit "
                                             "vorgegebenen Steuersätzen, aber ohne "
                                             "Automatikfunktion") +
                              kHint;

// The lines between the header and the fee line.
QStringList SplitLines(const QString& text) {
    const QStringList lines = text.split(u'\n');
    return lines.size() < 2 ? QStringList() : lines.mid(1, lines.size() - 2);
}

// A fee account that raises warning W1: revenue, tax rate, no automatic function.
BooksDescription BooksWithRevenueFeeAccount() {
    BooksDescription books = BooksDescription::Default();
    books.accounts.append({3190, QStringLiteral("Amazon-Gebühren mit Steuersatz"), 0, 0, 0, 19});
    return books;
}

TEST_F(SplitBookingTest, WorkedExampleEndsAsFourLinesAndCommitsTheNumber) {
    Open();
    TypeWorkedExample();
    Post();
    EXPECT_EQ(boxes.texts(), QStringList{kGebucht});
    const auto bookings = bus.ListBookings();
    ASSERT_EQ(bookings.size(), 1);
    EXPECT_EQ(bookings[0].documentCircle, QStringLiteral("AZ"));
    EXPECT_EQ(bookings[0].documentNumber, 17);
    EXPECT_EQ(bookings[0].text,
              QStringLiteral(
                  "15.03.2010;%1;\"AZ\";17;\"Amazon Auszahlung\";27,90;1200;0;0;\"\";\"\";\"EUR\"\n"
                  ";;\"\";;\"Bestellung 1\";23,00;;8400;0;\"\";\"\";\"EUR\"\n"
                  ";;\"\";;\"Bestellung 2\";15,49;;8400;0;\"\";\"\";\"EUR\"\n"
                  ";;\"\";;\"Gebühren Amazon\";-10,59;;3100;0;\"\";\"\";\"EUR\"")
                  .arg(Today()));
    EXPECT_EQ(NextNumber(QStringLiteral("AZ")), 18);
    EXPECT_EQ(bus.CheckData(), QStringLiteral("ok\n"));

    // Ready for the next payout: the sales and amounts are gone, the posting
    // settings stay.
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 0);
    EXPECT_TRUE(dlg->m_arrVerkaeufe.isEmpty());
    for (QLineEdit* field :
         {static_cast<QLineEdit*>(dlg->m_editUeberwiesen),
          static_cast<QLineEdit*>(dlg->m_editSummeSummen), dlg->m_editSummeFesteGebuehren,
          static_cast<QLineEdit*>(dlg->m_editRestbetrag),
          static_cast<QLineEdit*>(dlg->m_editSummeGebuehren)})
        EXPECT_EQ(field->text(), QStringLiteral("0,00")) << field->objectName().toStdString();
    EXPECT_FALSE(dlg->m_btnBuchen->isEnabled());
    EXPECT_EQ(dlg->m_dateBuchungsdatum->date(), QDate(2010, 3, 15));
    EXPECT_EQ(dlg->m_comboBelegkreis->currentText(), QStringLiteral("AZ"));
    EXPECT_EQ(dlg->m_editBuchungstext->text(), QStringLiteral("Amazon Auszahlung"));
    EXPECT_EQ(dlg->m_editGeldkonto->text(), QStringLiteral("1200"));
    EXPECT_EQ(dlg->m_editGegenkonto->text(), QStringLiteral("3100"));
    // The payout field waits for the next payout, its text selected, so that
    // typing replaces it (and a Space switches no check box).
    EXPECT_EQ(dlg->focusWidget(), dlg->m_editUeberwiesen);
    EXPECT_EQ(dlg->m_editUeberwiesen->selectedText(), QStringLiteral("0,00"));
}

// --- Grouping -----------------------------------------------------------------

// Which sales share a line is the plan builder's rule, tested there
// (test_buchungsplan.cpp). Here: the list as the dialog numbers it (equal
// texts without regard to case are one sale) reaches the host as the plan
// builder groups it, in list order, with the fee line of field 1019.
TEST_F(SplitBookingTest, TheDialogsListReachesTheHostAsThePlanGroupsIt) {
    Open();
    EnterSales({Sale("10,00", "Bestellung 7", "8400"), Sale("5,50", "bestellung 7", "08400"),
                Sale("20,00", "Bestellung 8", "8400"), Sale("3,00", "Bestellung 7", "8401")});
    Reconcile();
    SetPosting(QDate(2010, 6, 1), QStringLiteral("AZ"), QStringLiteral("Auszahlung"));
    const QList<CVerkaufData> liste = dlg->m_arrVerkaeufe;
    QList<int> nummern;
    for (const CVerkaufData& v : liste)
        nummern << v.m_nVerkaufNr;
    EXPECT_EQ(nummern, (QList<int>{1, 1, 2, 1}));
    const QString fees = dlg->m_editSummeGebuehren->text();
    Post();
    EXPECT_EQ(boxes.texts(), (QStringList{kWarnungListenkonten, kGebucht}));
    const auto bookings = bus.ListBookings();
    ASSERT_EQ(bookings.size(), 1);

    BookingHeader kopf = WorkedExampleHeader();
    kopf.summeGebuehren = fees;
    const QStringList geplant =
        CBookingText::Drucken(CPlanBauer::Buchung(kopf, liste, dlg->m_ldUStLuxemburg))
            .split(u'\n')
            .mid(1);
    EXPECT_EQ(bookings[0].text.split(u'\n').mid(1), geplant);
    EXPECT_EQ(SplitLines(bookings[0].text),
              (QStringList{";;\"\";;\"bestellung 7\";15,50;;8400;0;\"\";\"\";\"EUR\"",
                           ";;\"\";;\"Bestellung 8\";20,00;;8400;0;\"\";\"\";\"EUR\"",
                           ";;\"\";;\"Bestellung 7\";3,00;;8401;0;\"\";\"\";\"EUR\""}));
    EXPECT_TRUE(bookings[0].text.endsWith(
        QStringLiteral("\n;;\"\";;\"Gebühren Amazon\";-%1;;3100;0;\"\";\"\";\"EUR\"").arg(fees)));
}

// --- Warnings -------------------------------------------------------------------

struct WarningCase {
    const char* name;
    const char* gegenkonto; // fee counter account, field 1013
    const char* konto;      // account of the second product sale
    QString warning;        // the one warning shown before the posting goes on
};

void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitBookingWarnings : public SplitBookingTest,
                             public ::testing::WithParamInterface<WarningCase> {};

TEST_P(SplitBookingWarnings, AtMostOneWarningThenPosted) {
    Open(BooksWithRevenueFeeAccount());
    TypeInto(dlg->m_editGegenkonto, QString::fromUtf8(GetParam().gegenkonto));
    EnterSales(
        {Sale("10,00", "Bestellung 1", "8400"), Sale("5,50", "Bestellung 2", GetParam().konto)});
    Reconcile();
    SetPosting(QDate(2010, 6, 1), QStringLiteral("AZ"), QStringLiteral("Auszahlung"));
    Post();
    EXPECT_EQ(boxes.texts(), (QStringList{GetParam().warning, kGebucht}));
    const auto bookings = bus.ListBookings();
    ASSERT_EQ(bookings.size(), 1);
    EXPECT_TRUE(bookings[0].text.section(u'\n', -1).contains(
        QStringLiteral(";;%1;0;").arg(QString::fromUtf8(GetParam().gegenkonto))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitBookingWarnings,
    ::testing::Values(
        WarningCase{"FeeAccountAndListAccount", "3190", "8401", kWarnungBeide},
        WarningCase{"FeeAccountOnly", "3190", "8400",
                    QStringLiteral("Ihr angegebenes Gegenkonto für die Amazongebühren '3190' ist "
                                   "ein Erlöskonto ohne Automatikfunktion!") +
                        kHint},
        WarningCase{"RevenueListAccount", "3100", "8401", kWarnungListenkonten},
        // Any profit-and-loss account counts for the list, not only revenue.
        WarningCase{"ProfitAndLossListAccount", "3100", "4971", kWarnungListenkonten}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Refusals before anything is posted -----------------------------------------

struct RefusalCase {
    const char* name;
    // Brings the dialog (and the host) into the state to be refused.
    std::function<void(SplitBookingTest&)> prepare;
    QStringList boxes;
    // The control that has the focus afterwards; 0 for the posting button.
    int focusId;
    // Whether prepare killed the host (to prove no host call happens).
    bool hostGone = false;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitBookingRefusals : public SplitBookingTest,
                             public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SplitBookingRefusals, StopsWithItsMessageAndChangesNothing) {
    Open();
    GetParam().prepare(*this);
    if (HasFatalFailure())
        return;
    const int rows = dlg->m_listVerkaeufe->GetItemCount();
    const QString payout = dlg->m_editUeberwiesen->text();
    Post();
    EXPECT_EQ(boxes.texts(), GetParam().boxes);
    QWidget* focus = GetParam().focusId == 0
                         ? static_cast<QWidget*>(dlg->m_btnBuchen)
                         : dlg->findChild<QWidget*>(QString::number(GetParam().focusId));
    EXPECT_EQ(dlg->focusWidget(), focus);
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), rows);
    EXPECT_EQ(dlg->m_editUeberwiesen->text(), payout);
    EXPECT_TRUE(dlg->m_btnBuchen->isEnabled());
    EXPECT_TRUE(bus.ListBookings().isEmpty());
    if (!GetParam().hostGone) {
        EXPECT_EQ(NextNumber(QStringLiteral("AZ")), 17);
    }
}

using Fixture = SplitBookingTest;

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitBookingRefusals,
    ::testing::Values(
        // A sale whose net (2,28 less a closing fee of 0,99 + 15 %) is exactly
        // the fixed fee (also 1,14) reconciles with a payout of 0,00. The host
        // is gone: any call to it would show an automation error instead.
        RefusalCase{"PayoutZero",
                    [](Fixture& t) {
                        t.EnterSales({{"2,28", "0,00", "0,00", "0,99", "Bestellung 1", "8400"}});
                        ASSERT_EQ(t.dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
                        ASSERT_EQ(t.dlg->m_editUeberwiesen->text(), QStringLiteral("0,00"));
                        t.SetPosting(QDate(2010, 6, 1), QStringLiteral("AZ"),
                                     QStringLiteral("Auszahlung"));
                        ASSERT_TRUE(t.bus.KillHost());
                    },
                    {QStringLiteral("Der überwiesene Betrag von Amazon darf nicht 0,00 sein!")},
                    0,
                    true},
        // A closing fee credited back (-0,99 + 15 %) cancels the fixed fee.
        RefusalCase{"FeesZero",
                    [](Fixture& t) {
                        t.EnterSales({{"10,00", "0,00", "0,00", "-0,99", "Bestellung 1", "8400"}});
                        TypeInto(t.dlg->m_editUeberwiesen, QStringLiteral("10,00"));
                        ASSERT_EQ(t.dlg->m_editSummeGebuehren->text(), QStringLiteral("0,00"));
                        t.SetPosting(QDate(2010, 6, 1), QStringLiteral("AZ"),
                                     QStringLiteral("Auszahlung"));
                        ASSERT_TRUE(t.bus.KillHost());
                    },
                    {QStringLiteral("Die Summe aller Amazongebühren darf nicht 0,00 sein!")},
                    0,
                    true},
        RefusalCase{
            "FeeAccountUnknown",
            [](Fixture& t) {
                t.TypeWorkedExample();
                TypeInto(t.dlg->m_editGegenkonto, QStringLiteral("3999"));
            },
            {QStringLiteral("Das Gegenkonto für die Amazongebühren '3999' existiert nicht!")},
            0},
        // The host's books lost the account after the sale was entered.
        RefusalCase{"ListAccountGone",
                    [](Fixture& t) {
                        t.TypeWorkedExample();
                        BooksDescription books = BooksDescription::Default();
                        books.accounts.removeIf(
                            [](const BooksAccount& a) { return a.number == 8400; });
                        ASSERT_TRUE(t.bus.WriteBooks(books));
                        ASSERT_TRUE(t.bus.RestartHost());
                    },
                    {QStringLiteral("Das Listenkonto '8400' existiert nicht!")},
                    0},
        RefusalCase{"MoneyAccountUnknown",
                    [](Fixture& t) {
                        t.TypeWorkedExample();
                        TypeInto(t.dlg->m_editGeldkonto, QStringLiteral("1300"));
                    },
                    {QStringLiteral("Das Geldkonto '1300' existiert nicht!")},
                    0},
        // The warning of the checks before comes first.
        RefusalCase{"MoneyAccountNotNeutralFinancialAfterWarning",
                    [](Fixture& t) {
                        t.EnterSales({Sale("10,00", "Bestellung 1", "8400"),
                                      Sale("5,50", "Bestellung 2", "8401")});
                        t.Reconcile();
                        t.SetPosting(QDate(2010, 6, 1), QStringLiteral("AZ"),
                                     QStringLiteral("Auszahlung"));
                        TypeInto(t.dlg->m_editGeldkonto, QStringLiteral("1800"));
                    },
                    {kWarnungListenkonten,
                     QStringLiteral(
                         "Das angegebene Geldkonto '1800' muss ein 'neutrales Finanzkonto' sein!")},
                    0},
        RefusalCase{"MainTextEmpty",
                    [](Fixture& t) {
                        t.TypeWorkedExample();
                        TypeInto(t.dlg->m_editBuchungstext, QString());
                    },
                    {QStringLiteral("Bitte geben Sie einen Buchungstext ein!")},
                    1025},
        RefusalCase{"WrongYear",
                    [](Fixture& t) {
                        t.TypeWorkedExample();
                        t.dlg->m_dateBuchungsdatum->setDate(QDate(2009, 12, 31));
                    },
                    {QStringLiteral("Buchungsjahr im Buchhaltungsprogramm '2010' stimmt nicht mit "
                                    "dem Jahr der Buchung '2009' überein!")},
                    1026}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Document circle and main text ------------------------------------------------

struct CircleCase {
    const char* name;
    int index;      // entry selected in list 1032, -1 for none
    QString field3; // as the header line carries it
};

void PrintTo(const CircleCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitBookingCircles : public SplitBookingTest,
                            public ::testing::WithParamInterface<CircleCase> {};

// Without a circle the host numbers the booking on its own counter; the
// text it is asked with is the one it is told to advance.
TEST_P(SplitBookingCircles, NumberAskedAndCommittedWithTheCircleText) {
    Open();
    TypeWorkedExample();
    dlg->m_comboBelegkreis->setCurrentIndex(GetParam().index);
    const qint32 number = NextNumber(QString());
    Post();
    EXPECT_EQ(boxes.texts(), QStringList{kGebucht});
    const auto bookings = bus.ListBookings();
    ASSERT_EQ(bookings.size(), 1);
    EXPECT_TRUE(bookings[0].text.startsWith(
        QStringLiteral("15.03.2010;%1;%2;%3;\"Amazon Auszahlung\";27,90;1200;0;0;")
            .arg(Today(), GetParam().field3, QString::number(number))))
        << bookings[0].text.toStdString();
    EXPECT_EQ(NextNumber(QString()), number + 1);
    EXPECT_EQ(NextNumber(QStringLiteral("AZ")), 17);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitBookingCircles,
                         ::testing::Values(CircleCase{"NoneSelected", -1, QStringLiteral("\"\"")},
                                           CircleCase{"BlankEntry", 0, QStringLiteral("\" \"")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplitBookingTest, MainTextOfOneBlankPasses) {
    Open();
    TypeWorkedExample();
    TypeInto(dlg->m_editBuchungstext, QStringLiteral(" "));
    Post();
    EXPECT_EQ(boxes.texts(), QStringList{kGebucht});
    const auto bookings = bus.ListBookings();
    ASSERT_EQ(bookings.size(), 1);
    EXPECT_TRUE(bookings[0].text.startsWith(
        QStringLiteral("15.03.2010;%1;\"AZ\";17;\" \";27,90;").arg(Today())));
}

// A '"' or ';' in a booking text or circle name must not shift the fields the
// host reads, and a pasted line break must not end a line of the record.
TEST_F(SplitBookingTest, QuotesSemicolonsAndLineBreaksKeepTheFields) {
    BooksDescription books = BooksDescription::Default();
    books.documentCircles.append({QStringLiteral("Amazon \"DE\"; Q1"), 5});
    Open(books);
    TypeInto(dlg->m_editUeberwiesen, QStringLiteral("27,90"));
    ASSERT_TRUE(EnterSale(*dlg, {"20,00", "3,00", "15,00", "1,35", "Bestellung \"A\"; 1", "8400"}));

    // The second booking text comes from the clipboard with a Windows line break.
    SaleInput b = kVerkaufB;
    b.buchungstext = nullptr;
    QString pasted;
    {
        ModalDriver driver;
        driver.OnNext<CVerkaufDlg>([&](CVerkaufDlg* verkauf) {
            QLineEdit* field = verkauf->m_editBuchungstext;
            field->setFocus(Qt::TabFocusReason);
            field->selectAll();
            QApplication::clipboard()->setText(QStringLiteral("Bestellung\r\n2"));
            QTest::keySequence(field, QKeySequence::Paste);
            pasted = field->text();
            FillVerkaufDlg(verkauf, b);
        });
        dlg->findChild<QPushButton*>(QStringLiteral("1007"))->click();
        ASSERT_TRUE(driver.AllRan());
    }
    ASSERT_EQ(pasted, QStringLiteral("Bestellung\r\n2"));
    ASSERT_EQ(dlg->m_arrVerkaeufe.size(), 2);
    SetPosting(QDate(2010, 3, 15), QStringLiteral("Amazon \"DE\"; Q1"),
               QStringLiteral("Auszahlung \"März\"; Teil 1"));
    Post();
    EXPECT_EQ(boxes.texts(), QStringList{kGebucht});
    const auto bookings = bus.ListBookings();
    ASSERT_EQ(bookings.size(), 1);
    EXPECT_EQ(bookings[0].documentCircle, QStringLiteral("Amazon \"DE\"; Q1"));
    EXPECT_EQ(bookings[0].documentNumber, 5);
    EXPECT_EQ(bookings[0].text,
              QStringLiteral("15.03.2010;%1;\"Amazon \"\"DE\"\"; Q1\";5;\"Auszahlung \"\"März\"\"; "
                             "Teil 1\";27,90;1200;0;0;\"\";\"\";\"EUR\"\n"
                             ";;\"\";;\"Bestellung \"\"A\"\"; 1\";23,00;;8400;0;\"\";\"\";\"EUR\"\n"
                             ";;\"\";;\"Bestellung 2\";15,49;;8400;0;\"\";\"\";\"EUR\"\n"
                             ";;\"\";;\"Gebühren Amazon\";-10,59;;3100;0;\"\";\"\";\"EUR\"")
                  .arg(Today()));
    EXPECT_EQ(NextNumber(QStringLiteral("Amazon \"DE\"; Q1")), 6);
    EXPECT_EQ(NextNumber(QStringLiteral("AZ")), 17);
}

// --- How often the host is asked ---------------------------------------------------

// Each distinct account is asked about once per click, however many sales
// name it: fee account 3100, list accounts 8400 and 8401 (08400 is 8400),
// money account 1200. The answers shape the warning exactly as before.
TEST_F(SplitBookingTest, EachAccountIsAskedOncePerClick) {
    Open();
    EnterSales({Sale("10,00", "Bestellung 1", "8400"), Sale("5,50", "Bestellung 2", "8401"),
                Sale("7,00", "Bestellung 3", "8400"), Sale("3,00", "Bestellung 4", "08400"),
                Sale("4,00", "Bestellung 5", "8401"), Sale("2,00", "Bestellung 6", "3100")});
    Reconcile();
    SetPosting(QDate(2010, 6, 1), QStringLiteral("AZ"), QStringLiteral("Auszahlung"));
    ASSERT_TRUE(bus.ResetHostCallCounts());
    Post();
    EXPECT_EQ(boxes.texts(), (QStringList{kWarnungListenkonten, kGebucht}));
    ASSERT_EQ(bus.ListBookings().size(), 1);
    EXPECT_TRUE(bus.HostCallCountsAre({
        {"Booking", HostBookingInterface::kAccountExists, 4},
        {"Booking", HostBookingInterface::kGetAccountInfo, 4},
        {"Document", HostDocument::kGetBookingYear, 1},
        {"Booking", HostBookingInterface::kGetNextDocumentNumber, 1},
        {"Booking", HostBookingInterface::kPostBookingText, 1},
        {"Booking", HostBookingInterface::kCommitDocumentNumber, 1},
        {"Document", HostDocument::kGetErrorText, 0},
    }));
}

// The host lost account 8401 after the sales were entered. The first sale in
// list order that names it is the one the message shows ("08401", not the
// later "8401"), nothing is posted, and every click asks the host anew.
TEST_F(SplitBookingTest, FailingListAccountIsReportedByItsFirstSale) {
    Open();
    EnterSales({Sale("10,00", "Bestellung 1", "8400"), Sale("5,50", "Bestellung 2", "8400"),
                Sale("7,00", "Bestellung 3", "08401"), Sale("3,00", "Bestellung 4", "8401"),
                Sale("4,00", "Bestellung 5", "8400")});
    Reconcile();
    SetPosting(QDate(2010, 6, 1), QStringLiteral("AZ"), QStringLiteral("Auszahlung"));
    BooksDescription books = BooksDescription::Default();
    books.accounts.removeIf([](const BooksAccount& a) { return a.number == 8401; });
    ASSERT_TRUE(bus.WriteBooks(books));
    ASSERT_TRUE(bus.RestartHost());

    for (int click = 1; click <= 2; ++click) {
        Post();
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("Das Listenkonto '08401' existiert nicht!")});
        // 3100, 8400 and 8401 asked whether they exist; only 3100 and 8400 got as
        // far as their account information.
        EXPECT_EQ(
            bus.HostCallCount(QStringLiteral("Booking"), HostBookingInterface::kAccountExists),
            3 * click);
        EXPECT_EQ(
            bus.HostCallCount(QStringLiteral("Booking"), HostBookingInterface::kGetAccountInfo),
            2 * click);
        EXPECT_EQ(bus.HostCallCount(QStringLiteral("Document"), HostDocument::kGetBookingYear), 0);
    }
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 5);
    EXPECT_TRUE(bus.ListBookings().isEmpty());
}

// --- The host refuses or fails ------------------------------------------------------

TEST_F(SplitBookingTest, HostRefusalShowsItsNumberAndTextAndTheNextClickStartsAfresh) {
    Open();
    TypeWorkedExample();
    // Nothing typed into the dialogs can unbalance the booking; a sale changed
    // behind the list's back gives the host's balance check something to refuse.
    dlg->m_arrVerkaeufe[0].m_strVerkaufspreis = QStringLiteral("21,00");
    Post();
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Buchungseinstellung gescheitert.\nFehlernummer 5\n\n"
                                         "(Soll und Haben stimmen nicht überein.)")});
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 2);
    EXPECT_EQ(dlg->m_editUeberwiesen->text(), QStringLiteral("27,90"));
    EXPECT_TRUE(bus.ListBookings().isEmpty());
    EXPECT_EQ(NextNumber(QStringLiteral("AZ")), 17);

    // Meanwhile someone books number 17 in the host: the next click must ask
    // for the number again instead of reusing the one it was given.
    HostBookingInterface other;
    ASSERT_TRUE(AttachOwnBooking(other));
    other.CommitDocumentNumber(QStringLiteral("AZ"));
    dlg->m_arrVerkaeufe[0].m_strVerkaufspreis = QStringLiteral("20,00");
    Post();
    EXPECT_EQ(boxes.texts(), QStringList{kGebucht});
    const auto bookings = bus.ListBookings();
    ASSERT_EQ(bookings.size(), 1);
    EXPECT_EQ(bookings[0].documentNumber, 18);
    EXPECT_TRUE(
        bookings[0].text.startsWith(QStringLiteral("15.03.2010;%1;\"AZ\";18;").arg(Today())));
    EXPECT_EQ(NextNumber(QStringLiteral("AZ")), 19);
}

} // namespace
