// The main dialog through its real widgets, with the host stand-in on a
// private bus: the sales list and its numbering, the payout reconciliation,
// the fee-rule switches and their settings, keyboard and window menu, tab
// order, and the three ways of meeting the host at start.
#include "controls/check_edit.h"
#include "controls/dm_edit.h"
#include "controls/report_ctrl.h"
#include "dialogs/about_dlg.h"
#include "dialogs/amazon_dlg.h"
#include "dialogs/verkauf_dlg.h"
#include "platform/widgets/date_picker.h"
#include "resources/resource_ids.h"
#include "sales/reconciliation.h"
#include "sales/sale_numbering.h"
#include "support/dialog_driver.h"
#include "support/private_bus.h"
#include "support/qt_printers.h"
#include "support/recording_file_opener.h"
#include "support/scripted_presenter.h"
#include "support/settings_texts.h"
#include "support/temp_environment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDBusConnection>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace res;

// Belongs to the case in which the bus knows no host at all: the dialog still opens after this
// box. The text below it goes with a host that is registered but not running, where DoModal
// returns -1 and the dialog stays hidden.
const QString kNotRegistered = QStringLiteral("FIBULON.EXE nicht gefunden.");
const QString kNotRunning = QStringLiteral(
    "Dieses Programm ist ein Zusatzmodul des Buchhaltungsprogramms 'fibulon.exe' und nicht "
    "selbständig lauffähig.");
const QString kDeleteQuestion =
    QStringLiteral("Soll dieser Einzelverkauf wirklich entfernt werden?");

// The worked example's fee rules; the one preset proposes the terms of its
// product sales (closing fee 1,35, 15 % commission, shipping 3,00).
QByteArray Settings(const QByteArray& amazonLines = {}) {
    // Extra lines go between the section header and the default keys, so a key given here stands
    // twice in the section and the first one counts. Called without an argument, this is also the
    // exact content the reset button must restore, byte for byte.
    return kAmazonSectionHeader + amazonLines + kAmazonDefaultKeys +
           "\n[Eingabe Einzelproduktverkauf]\n"
           "Erlöskonto/Debitor=8400\n"
           "Vorauswahl_Produktkategorie_0=Bücher|1,35|15,00|3,00|0\n";
}

// A product sale at the preset's terms.
SaleInput Sale(const char* buchungstext, const char* preis = "20,00",
               const char* abschluss = nullptr) {
    // A null closing fee leaves the preset's 1,35 in place. That is why a plain Sale("A") shows
    // fees of 5,00: 15 % of 20,00 is 3,00, plus 1,35 is 4,35, times 1,15 for VAT is 5,0025.
    SaleInput sale;
    sale.verkaufspreis = preis;
    sale.abschlussgebuehr = abschluss;
    sale.buchungstext = buchungstext;
    return sale;
}

// Runs an action on the next popup menu that opens while the code under test
// runs (a menu's exec has a loop of its own) and keeps its entries ("-" for
// a separator). A watchdog closes a popup that no action took.
class PopupDriver {
public:
    // Polling starts at construction, so the driver has to exist before the call that opens the
    // menu. That call does not return while the menu is up, and the timers then fire from the
    // menu's own event loop.
    explicit PopupDriver(std::function<void(QMenu*)> action) : m_action(std::move(action)) {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start();
        m_watchdog.setSingleShot(true);
        // Without this a menu that no action closes would keep its exec, and with it the test,
        // waiting forever. The five seconds count from construction, not from the moment the menu
        // opens.
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        m_watchdog.start(5000);
    }

    // Becomes true as soon as a visible menu is found, before the action runs. Tests that expect
    // no menu assert that it stayed false.
    bool Seen() const { return m_seen; }
    const QStringList& Entries() const { return m_entries; }

private:
    // Runs every 10 ms until the first visible QMenu is the active popup. Other popups, such as a
    // combo box list, fail the cast and are passed over.
    void Poll() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || m_seen)
            return;
        // Set before the action runs, as is the stop of the timer below: the action may process
        // events itself, and a second poll must not run it again on the same menu.
        m_seen = true;
        // The texts are copied now because the action usually closes the menu, and the code under
        // test may destroy it before the test reads the entries.
        for (const QAction* action : menu->actions())
            m_entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        m_poll.stop();
        m_action(menu);
    }

    // Called once at most, with a menu that is still open. It has to close that menu, by a click
    // or by close(), or the watchdog does so later.
    std::function<void(QMenu*)> m_action;
    QTimer m_poll;
    QTimer m_watchdog;
    bool m_seen = false;
    QStringList m_entries;
};

// Clicks with the mouse at the middle of the entry instead of triggering the action, so the menu
// closes and its exec returns as it does for a user. The text must match exactly, including the
// "&" of a mnemonic.
void ClickMenuEntry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    // A missing entry fails the test without ending it, so the menu is closed here; otherwise its
    // exec would go on until the watchdog fires.
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    menu->close();
}

// Remembers whether a widget was ever shown.
class ShowSpy : public QObject {
public:
    // Has to be installed before the code that might show the widget. It also catches a window
    // that was shown briefly and hidden again, which isVisible() afterwards could not tell.
    explicit ShowSpy(QWidget* widget) { widget->installEventFilter(this); }
    bool shown = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            shown = true;
        // False passes the event on, so watching does not change how the widget behaves.
        return false;
    }
};

// Tests with a running host call Open and work on dlg. Tests of the other host states skip Open,
// start the bus themselves and create a dialog of their own, leaving dlg null.
class AmazonDlgTest : public ::testing::Test {
protected:
    // Builds and initialises the main dialog beside a host in the given state,
    // shown and active as the start-up leaves it.
    void Open(const QByteArray& settings = Settings(), const PrivateBusOptions& options = {}) {
        // The order matters: the settings file and the host must both be there before the dialog
        // is created and initialised, since its fields and the list of document circles are filled
        // from them.
        env.WriteDefaultSettings(settings);
        ASSERT_TRUE(bus.Start(options));
        dlg = std::make_unique<CAmazonDlg>();
        // Called directly instead of through DoModal, so no modal loop runs and the test can go on
        // using the dialog step by step. The result is kept for tests that check it.
        initResult = dlg->OnInitDialog();
        dlg->show();
        dlg->activateWindow();
        // Activation arrives asynchronously from the window system. Focus and key tests would
        // depend on timing without this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }

    // "Neuer Verkauf" with the sale typed in; afterwards the main dialog has
    // the keyboard focus back, as a user types on there.
    ::testing::AssertionResult Enter(const SaleInput& sale) {
        // EnterSale returns after the sale dialog has closed, but the main window becomes active
        // again a little later, hence the wait. Returning an AssertionResult lets ASSERT_TRUE
        // print which of the two steps failed.
        if (!EnterSale(*dlg, sale))
            return ::testing::AssertionFailure() << "sale not entered";
        if (!QTest::qWaitForWindowActive(dlg.get()))
            return ::testing::AssertionFailure() << "main dialog not active again";
        return ::testing::AssertionSuccess();
    }

    // The worked example: payout 27,90, product sales A and B.
    void EnterWorkedExample(const char* textB = "Bestellung 2") {
        // Sale A brings in 23,00 less 5,00, sale B 15,49 less 3,31, together 30,18. With two fixed
        // fees of 1,14 the payout of 27,90 leaves nothing over. Passing a text for B that equals
        // A's makes them one sale with one fixed fee.
        TypeInto(dlg->m_editUeberwiesen, QStringLiteral("27,90"));
        ASSERT_TRUE(Enter(Sale("Bestellung 1")));
        ASSERT_TRUE(Enter(Sale(textB, "12,49", "1,01")));
    }

    // Reads the first six of the eight columns, from the sale number to the net sum. The last two,
    // "USt" and "Monat", are left out.
    QStringList Row(int row) const {
        QStringList texts;
        for (int column = 0; column < 6; ++column)
            texts << dlg->m_listVerkaeufe->GetItemText(row, column);
        return texts;
    }
    // Column 0 gives the sale numbers and column 1 the booking texts, in the order of the rows,
    // which is the order of entry.
    QStringList Column(int column) const {
        QStringList texts;
        for (int row = 0; row < dlg->m_listVerkaeufe->GetItemCount(); ++row)
            texts << dlg->m_listVerkaeufe->GetItemText(row, column);
        return texts;
    }
    // Fields 1011, 1016, 1019 and 1012.
    QStringList Totals() const {
        // The fixed fees count once per sale number, not per row. Total fees are the rows' fees
        // plus the fixed fees, and the remaining amount is the payout minus the sum of sums plus
        // the fixed fees.
        return {dlg->m_editSummeSummen->text(), dlg->m_editSummeFesteGebuehren->text(),
                dlg->m_editSummeGebuehren->text(), dlg->m_editRestbetrag->text()};
    }
    // Enabled state of 1008, 1009 and 1002.
    std::vector<bool> Buttons() const {
        // The first two follow the selection in the list. The third follows the reconciliation: it
        // needs at least one sale and a remaining amount of 0,00.
        return {dlg->m_btnAendern->isEnabled(), dlg->m_btnLoeschen->isEnabled(),
                dlg->m_btnBuchen->isEnabled()};
    }

    void ClickRow(int row) {
        CReportCtrl* list = dlg->m_listVerkaeufe;
        // The rectangle is in viewport coordinates, so the click goes to the viewport and the row
        // has to be in sight. Column 1 is the widest and gives an easy target.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 1)).center());
    }
    void ClickCheckBox(QCheckBox* box) {
        // A check box reacts only to clicks on its indicator and label. The widget can be wider
        // than both, so the middle might miss; four pixels from the left edge hits the indicator.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    }
    // Controls carry their decimal resource id as object name, which is also what the tab order
    // test compares. The result is null if no push button has that id.
    QPushButton* Button(int id) const { return dlg->findChild<QPushButton*>(QString::number(id)); }

    // "Verkauf ändern" on the row, with a new booking text typed in.
    void ChangeBookingText(int row, const QString& text) {
        // The row is selected first because the change button is disabled without a selection.
        ClickRow(row);
        ModalDriver driver;
        // Queued before the click, because the click does not return until the sale dialog has
        // closed again. The step presses OK itself, so the modal loop ends.
        driver.OnNext<CVerkaufDlg>([text](CVerkaufDlg* verkauf) {
            TypeInto(verkauf->m_editBuchungstext, text);
            verkauf->findChild<QPushButton*>(QString::number(IDOK))->click();
        });
        QTest::mouseClick(dlg->m_btnAendern, Qt::LeftButton);
        EXPECT_TRUE(driver.AllRan());
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }

    // Delivered synchronously: a menu opened by this event runs its whole exec inside the call,
    // and so does anything the chosen entry opens. Each driver needed has to be set up beforehand.
    void SendContextMenu(QWidget* target, QPoint pos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
        QApplication::sendEvent(target, &event);
    }

    // Members are destroyed in reverse order, so the dialog goes first, while the message box
    // script, the bus and the temporary environment still exist. Keep dlg below them.
    TempEnvironment env;
    PrivateBus bus;
    ScriptedPresenter boxes;
    std::unique_ptr<CAmazonDlg> dlg;
    CAmazonDlg::InitResult initResult = CAmazonDlg::InitResult::Ready;
};

// --- Reconciliation -----------------------------------------------------------

TEST_F(AmazonDlgTest, WorkedExampleReconcilesToZeroAndEnablesPosting) {
    Open();
    ASSERT_EQ(initResult, CAmazonDlg::InitResult::Ready);
    EnterWorkedExample();
    // The commission is taken on the price of 20,00 without the shipping: (3,00 + 1,35) × 1,15
    // gives 5,00, and 23,00 − 5,00 leaves 18,00. For the second row it is 1,87 + 1,01 = 2,88,
    // times 1,15 is 3,312, shown as 3,31.
    EXPECT_EQ(Row(0), (QStringList{"01", "Bestellung 1", "8400", "23,00", "5,00", "18,00"}));
    EXPECT_EQ(Row(1), (QStringList{"02", "Bestellung 2", "8400", "15,49", "3,31", "12,18"}));
    // Sum of sums; 2 × (1,15 × 0,99 stored as 1,14); 8,31 + 2,28; 27,90 − 30,18 + 2,28.
    EXPECT_EQ(Totals(), (QStringList{"30,18", "2,28", "10,59", "0,00"}));
    // Posting is enabled although no row is selected; entering a sale leaves the selection empty.
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(boxes.texts(), QStringList());

    // One more cent paid out: the remaining amount leaves 0,00 at once.
    TypeInto(dlg->m_editUeberwiesen, QStringLiteral("27,91"));
    // 27,91 − 30,18 + 2,28 is 0,01. A single cent either way has to block posting.
    EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,01"));
    EXPECT_FALSE(dlg->m_btnBuchen->isEnabled());
}

TEST_F(AmazonDlgTest, LowerCaseTextWithBlanksJoinsTheFirstSale) {
    Open();
    // Blanks at both ends and the case of A to Z are ignored when texts are compared, but the list
    // keeps the text as it was typed.
    EnterWorkedExample(" bestellung 1 ");
    EXPECT_EQ(Column(0), (QStringList{"01", "01"}));
    EXPECT_EQ(Column(1), (QStringList{"Bestellung 1", " bestellung 1 "}));
    // One sale number means one fixed fee: 1,14 instead of 2,28. The total fees become 8,31 + 1,14
    // = 9,45, and 27,90 − 30,18 + 1,14 leaves −1,14.
    EXPECT_EQ(Totals(), (QStringList{"30,18", "1,14", "9,45", "-1,14"}));
    EXPECT_FALSE(dlg->m_btnBuchen->isEnabled());
}

TEST_F(AmazonDlgTest, ResetAfterPostingEmptiesTheSalesAndKeepsTheRest) {
    Open();
    EnterWorkedExample();
    TypeInto(dlg->m_editBuchungstext, QStringLiteral("Amazon Auszahlung"));
    // Selects a row so that the change and delete buttons are on before the reset and the check
    // below sees them go off.
    ClickRow(0);
    dlg->ResetAfterPosting();
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 0);
    EXPECT_TRUE(dlg->m_arrVerkaeufe.isEmpty());
    EXPECT_EQ(dlg->m_editUeberwiesen->text(), QStringLiteral("0,00"));
    EXPECT_EQ(Totals(), (QStringList{"0,00", "0,00", "0,00", "0,00"}));
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(dlg->m_editBuchungstext->text(), QStringLiteral("Amazon Auszahlung"));
    // The fee rules and the booking text outlive a posting; what is emptied is the sales, the
    // payout and the totals built from them.
    EXPECT_EQ(dlg->m_editUStLuxemburg->text(), QStringLiteral("15,00"));
}

TEST_F(AmazonDlgTest, AnEmptyListNeverEnablesTheButtons) {
    Open();
    EXPECT_EQ(Totals(), (QStringList{"0,00", "0,00", "0,00", "0,00"}));
    // The remaining amount is already 0,00 here, so the amount alone cannot decide about posting:
    // there must be a sale as well.
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false}));
    TypeInto(dlg->m_editUeberwiesen, QStringLiteral("5,00"));
    EXPECT_EQ(Totals(), (QStringList{"0,00", "0,00", "0,00", "5,00"}));
    // Typing the payout back to zero recomputes the totals and reaches a remaining amount of 0,00
    // a second time, now through the edit path instead of the initial state.
    TypeInto(dlg->m_editUeberwiesen, QStringLiteral("0,00"));
    EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false}));
}

// --- Numbering ----------------------------------------------------------------

struct NumberingCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    QStringList texts;
    // Runs parallel to the texts: the entry at a position is the number expected for the sale
    // entered at that position.
    QStringList numbers;
};

// Found by googletest through argument-dependent lookup; a failing case then shows its name
// instead of a dump of the struct's bytes.
void PrintTo(const NumberingCase& c, std::ostream* os) {
    *os << c.name;
}

class AmazonDlgNumbering : public AmazonDlgTest,
                           public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(AmazonDlgNumbering, EqualBookingTextsShareANumber) {
    Open();
    for (const QString& text : GetParam().texts) {
        // A named variable, because the sale is built from a plain pointer into these bytes and
        // they must stay alive while it is typed in.
        const QByteArray utf8 = text.toUtf8();
        ASSERT_TRUE(Enter(Sale(utf8.constData())));
    }
    EXPECT_EQ(Column(0), GetParam().numbers);
}

// Numbers are given in the order in which texts first appear: X gets 01, Y gets 02, and x finds X
// and takes 01 again. Empty texts are the exception and do not match each other.
INSTANTIATE_TEST_SUITE_P(
    Texts, AmazonDlgNumbering,
    ::testing::Values(NumberingCase{"XYx", {"X", "Y", "x"}, {"01", "02", "01"}},
                      NumberingCase{"EmptyTextsAreSalesOfTheirOwn", {"", ""}, {"01", "02"}},
                      // Only A to Z compare without regard to case.
                      NumberingCase{"UmlautsKeepTheirCase", {"Ä", "ä"}, {"01", "02"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AmazonDlgTest, DeletingAskedFirstThenRenumbers) {
    Open();
    for (const char* text : {"S1", "S2", "S3", "S2"})
        ASSERT_TRUE(Enter(Sale(text)));
    ASSERT_EQ(Column(0), (QStringList{"01", "02", "03", "02"}));
    // Four rows but three sale numbers, so three fixed fees of 1,14.
    ASSERT_EQ(dlg->m_editSummeFesteGebuehren->text(), QStringLiteral("3,42"));
    ClickRow(0); // the only product sale of sale 01
    // The payout is still 0,00, so 0,00 − 72,00 + 3,42 leaves −68,58 and posting stays off, while
    // the selection turns on the other two.
    EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, false}));

    // The answer is queued before the click, since the question is asked and answered while the
    // click is being handled. "No" must leave both the list and the records as they were.
    boxes.AnswerNext(platform::IDNO);
    QTest::mouseClick(dlg->m_btnLoeschen, Qt::LeftButton);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, kDeleteQuestion);
    EXPECT_EQ(boxes.requests()[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(Column(1), (QStringList{"S1", "S2", "S3", "S2"}));
    EXPECT_EQ(dlg->m_arrVerkaeufe.size(), 4);

    boxes.AnswerNext(platform::IDYES);
    QTest::mouseClick(dlg->m_btnLoeschen, Qt::LeftButton);
    EXPECT_EQ(Column(1), (QStringList{"S2", "S3", "S2"}));
    // With sale 01 gone, both rows of S2 move from 02 to 01 and S3 from 03 to 02, so the numbers
    // stay without a gap.
    EXPECT_EQ(Column(0), (QStringList{"01", "02", "01"}));
    ASSERT_EQ(dlg->m_arrVerkaeufe.size(), 3);
    // The records follow the rows by index, so row 1 and record 1 must describe the same sale
    // after a deletion, including the new number.
    EXPECT_EQ(dlg->m_arrVerkaeufe[1].m_strBuchungstext, QStringLiteral("S3"));
    EXPECT_EQ(dlg->m_arrVerkaeufe[1].m_nVerkaufNr, 2);
    // Two sale numbers are left, so the fixed fee counts twice: 2 × 1,14.
    EXPECT_EQ(dlg->m_editSummeFesteGebuehren->text(), QStringLiteral("2,28"));
    // Nothing stays selected, so nothing can be changed or deleted by mistake.
    EXPECT_EQ(dlg->m_listVerkaeufe->GetFirstSelectedItem(), -1);
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false}));
}

TEST_F(AmazonDlgTest, ChangeOrDeleteWithoutASelectionOnlyBeeps) {
    Open();
    ASSERT_TRUE(Enter(Sale("S1")));
    // The handlers are called directly because the buttons are disabled without a selection and a
    // click would not reach them.
    dlg->OnVerkaufAendern();
    dlg->OnVerkaufLoeschen();
    EXPECT_EQ(boxes.beeps(), 2);
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 1);
}

TEST_F(AmazonDlgTest, ChangingABookingTextJoinsTwoSalesAndClosesTheGap) {
    Open();
    for (const char* text : {"A", "B", "C"})
        ASSERT_TRUE(Enter(Sale(text)));
    ASSERT_EQ(dlg->m_editSummeFesteGebuehren->text(), QStringLiteral("3,42"));

    // " a" equals "A" once trimmed and compared without case, so row 1 joins sale 01 and C moves
    // up from 03 to 02. The fixed fees drop from three to two.
    ChangeBookingText(1, QStringLiteral(" a"));
    EXPECT_EQ(Row(1), (QStringList{"01", " a", "8400", "23,00", "5,00", "18,00"}));
    EXPECT_EQ(Column(0), (QStringList{"01", "01", "02"}));
    EXPECT_EQ(dlg->m_editSummeFesteGebuehren->text(), QStringLiteral("2,28"));

    // The way back: the row leaves sale 01 again and the later numbers shift up, since numbering
    // is worked out over all rows and not just the changed one.
    ChangeBookingText(1, QStringLiteral("B"));
    EXPECT_EQ(Column(0), (QStringList{"01", "02", "03"}));
}

// --- Fee rules ----------------------------------------------------------------

TEST_F(AmazonDlgTest, PowersellerZeroesTheFixedFeeAndGivesItBack) {
    Open();
    ASSERT_TRUE(Enter(Sale("A")));
    ASSERT_EQ(dlg->m_editSummeFesteGebuehren->text(), QStringLiteral("1,14"));

    ClickCheckBox(dlg->m_chkPowerseller);
    EXPECT_EQ(dlg->m_editFesteGebuehr->text(), QStringLiteral("0,00"));
    EXPECT_FALSE(dlg->m_editFesteGebuehr->isEnabled());
    // Two values are kept: the one the totals are computed with, now zero, and the remembered one
    // that fills the field again when the box is cleared.
    EXPECT_EQ(QString(dlg->m_ldFesteGebuehr), QStringLiteral("0,00"));
    EXPECT_EQ(QString(dlg->m_ldFesteGebuehrGemerkt), QStringLiteral("0,99"));
    EXPECT_EQ(dlg->m_editSummeFesteGebuehren->text(), QStringLiteral("0,00"));

    ClickCheckBox(dlg->m_chkPowerseller);
    EXPECT_EQ(dlg->m_editFesteGebuehr->text(), QStringLiteral("0,99"));
    EXPECT_TRUE(dlg->m_editFesteGebuehr->isEnabled());
    EXPECT_EQ(QString(dlg->m_ldFesteGebuehr), QStringLiteral("0,99"));
    EXPECT_EQ(dlg->m_editSummeFesteGebuehren->text(), QStringLiteral("1,14"));

    // Every keystroke in the fee field counts at once.
    TypeInto(dlg->m_editFesteGebuehr, QStringLiteral("2"));
    // The bare "2" counts as 2,00; with 15 % VAT and one sale that makes 2,30.
    EXPECT_EQ(dlg->m_editSummeFesteGebuehren->text(), QStringLiteral("2,30"));
}

TEST_F(AmazonDlgTest, VatIdRecomputesWithoutVatAndSwitchesTheCounterAccount) {
    Open();
    ASSERT_TRUE(Enter(Sale("A")));
    // An account typed by hand shows that the check box replaces whatever the field holds:
    // checking sets 3125, and clearing sets 3100 instead of bringing 4971 back.
    TypeInto(dlg->m_editGegenkonto, QStringLiteral("4971"));

    ClickCheckBox(dlg->m_chkUStId);
    EXPECT_EQ(dlg->m_editUStLuxemburg->text(), QStringLiteral("0,00"));
    EXPECT_FALSE(dlg->m_editUStLuxemburg->isEnabled());
    EXPECT_EQ(QString(dlg->m_ldUStLuxemburg), QStringLiteral("0,00"));
    EXPECT_EQ(QString(dlg->m_ldUStLuxemburgGemerkt), QStringLiteral("15,00"));
    EXPECT_EQ(dlg->m_editGegenkonto->text(), QStringLiteral("3125"));
    // Without VAT the fees are 3,00 + 1,35 = 4,35 and the net sum rises from 18,00 to 18,65. The
    // fixed fee, too, falls back to the plain 0,99.
    EXPECT_EQ(Row(0), (QStringList{"01", "A", "8400", "23,00", "4,35", "18,65"}));
    EXPECT_EQ(dlg->m_editSummeFesteGebuehren->text(), QStringLiteral("0,99"));

    ClickCheckBox(dlg->m_chkUStId);
    EXPECT_EQ(dlg->m_editUStLuxemburg->text(), QStringLiteral("15,00"));
    EXPECT_TRUE(dlg->m_editUStLuxemburg->isEnabled());
    EXPECT_EQ(dlg->m_editGegenkonto->text(), QStringLiteral("3100"));
    EXPECT_EQ(Row(0), (QStringList{"01", "A", "8400", "23,00", "5,00", "18,00"}));
    EXPECT_EQ(dlg->m_editSummeFesteGebuehren->text(), QStringLiteral("1,14"));

    // Typing the percent recomputes every row; the counter account follows
    // only the check box.
    TypeInto(dlg->m_editUStLuxemburg, QStringLiteral("0,00"));
    // A typed rate of 0,00 gives the same amounts as the checked box, but the counter account
    // stays, unlike when the dialog reads a zero rate from the settings.
    EXPECT_EQ(Row(0), (QStringList{"01", "A", "8400", "23,00", "4,35", "18,65"}));
    EXPECT_EQ(dlg->m_editGegenkonto->text(), QStringLiteral("3100"));
}

// One start-up state: the settings lines put in front of the defaults and what the fields must
// show after opening. A checked box also means that its value field is disabled.
struct SettingsCase {
    const char* name;
    QByteArray lines; // read before the defaults of the section, so they win
    bool ustId;
    QString ust;        // 1004
    QString gegenkonto; // 1013
    bool powerseller;
    QString festeGebuehr; // 1015
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

class AmazonDlgSettings : public AmazonDlgTest,
                          public ::testing::WithParamInterface<SettingsCase> {};

// Each case opens a fresh dialog on its own settings. Nothing is clicked before the first checks,
// so they see purely what initialisation made of the file.
TEST_P(AmazonDlgSettings, OpenAsTheSettingsSay) {
    const SettingsCase& c = GetParam();
    Open(Settings(c.lines));
    EXPECT_EQ(dlg->m_chkUStId->isChecked(), c.ustId);
    EXPECT_EQ(dlg->m_editUStLuxemburg->isEnabled(), !c.ustId);
    EXPECT_EQ(dlg->m_editUStLuxemburg->text(), c.ust);
    EXPECT_EQ(dlg->m_editGegenkonto->text(), c.gegenkonto);
    EXPECT_EQ(dlg->m_chkPowerseller->isChecked(), c.powerseller);
    EXPECT_EQ(dlg->m_editFesteGebuehr->isEnabled(), !c.powerseller);
    EXPECT_EQ(dlg->m_editFesteGebuehr->text(), c.festeGebuehr);
    EXPECT_EQ(dlg->m_editGeldkonto->text(), QStringLiteral("1200"));

    // A box checked by the settings gives back the value the settings gave.
    if (c.ustId) {
        // The field opened with 0,00, yet the 15,00 from the settings must have been remembered
        // during initialisation, or clearing the box would have nothing to give back.
        ClickCheckBox(dlg->m_chkUStId);
        EXPECT_EQ(dlg->m_editUStLuxemburg->text(), QStringLiteral("15,00"));
        EXPECT_EQ(dlg->m_editGegenkonto->text(), QStringLiteral("3100"));
    }
    if (c.powerseller) {
        ClickCheckBox(dlg->m_chkPowerseller);
        EXPECT_EQ(dlg->m_editFesteGebuehr->text(), QStringLiteral("0,99"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AmazonDlgSettings,
    ::testing::Values(SettingsCase{"Defaults", "", false, "15,00", "3100", false, "0,99"},
                      SettingsCase{"VatId", "Ich_habe_eine_USt-Id=1\n", true, "0,00", "3125", false,
                                   "0,99"},
                      SettingsCase{"Powerseller", "Ich_bin_Powerseller=1\n", false, "15,00", "3100",
                                   true, "0,00"},
                      // The counter account follows the percentage, not the box.
                      SettingsCase{"VatZeroWithoutVatId", "USt_Luxemburg=0,00\n", false, "0,00",
                                   "3125", false, "0,99"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AmazonDlgTest, SettingsButtonsOpenAndResetTheUsersFile) {
    Open();
    // Created before the click so that it records the request to open the file.
    RecordingFileOpener opener;
    QTest::mouseClick(Button(IDC_EINSTELLUNGEN), Qt::LeftButton);
    EXPECT_EQ(opener.opened(), QStringList{env.settingsPath()});

    // Changes the user's file so that the comparison after the reset can fail; an untouched file
    // would match the defaults anyway.
    ASSERT_TRUE(
        WriteFileBytes(env.settingsPath(), "[Amazon® Marketplace® Saldino]\nGeldkonto=1000\n"));
    // Drops the boxes recorded so far, so that the first request below is the reset question.
    boxes.clear();
    boxes.AnswerNext(platform::IDYES);
    QTest::mouseClick(Button(IDC_EINSTELLUNGEN_ZURUECKSETZEN), Qt::LeftButton);
    ASSERT_FALSE(boxes.requests().empty());
    EXPECT_EQ(boxes.requests()[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(ReadFileBytes(env.settingsPath()), Settings());
    EXPECT_EQ(dlg->m_editGeldkonto->text(), QStringLiteral("1200")); // nothing is read again
}

// --- List -----------------------------------------------------------------------

TEST_F(AmazonDlgTest, EightColumnsTheFirstRightAlignedAndHeadersDoNotSort) {
    Open();
    CReportCtrl* list = dlg->m_listVerkaeufe;
    ASSERT_EQ(list->GetColumnCount(), 8);
    const QStringList headers{"Verkauf-Nr.",     "Buchungstext", "Konto", "Brutto",
                              "Abzgl. Gebühren", "Summe",        "USt",   "Monat"};
    const Qt::Alignment aligns[] = {Qt::AlignRight, Qt::AlignLeft,  Qt::AlignLeft, Qt::AlignRight,
                                    Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft};
    // Together within the list's width, so that "Monat" is never cut off.
    const int widths[] = {70, 200, 50, 65, 100, 65, 80, 55};
    // The widths add up to 685. Alignment is compared through the horizontal mask, because the
    // header's value may carry a vertical part as well.
    for (int column = 0; column < 8; ++column) {
        const QAbstractItemModel* model = list->model();
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), headers[column]);
        EXPECT_EQ(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)
                          .value<Qt::Alignment>() &
                      Qt::AlignHorizontal_Mask,
                  aligns[column])
            << column;
        EXPECT_EQ(list->header()->sectionSize(column), widths[column]) << column;
    }

    // Entered in descending order, so an ascending sort by the clicked column would swap the rows
    // and show up in the check.
    ASSERT_TRUE(Enter(Sale("B")));
    ASSERT_TRUE(Enter(Sale("A")));
    QHeaderView* header = list->header();
    // Twenty pixels inside the section keeps clear of its left edge, where a press would start
    // resizing instead of counting as a click on the header.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 20, header->height() / 2));
    EXPECT_EQ(Column(1), (QStringList{"B", "A"}));
    EXPECT_EQ(list->GetSortColumn(), -1);
}

// --- Host at start -----------------------------------------------------------------

TEST_F(AmazonDlgTest, DocumentCirclesBlankFirstThenSortedNoneSelected) {
    PrivateBusOptions options;
    // Deliberately unsorted, so the order in the box must come from sorting and not from the order
    // in which the host lists them.
    options.books.documentCircles = {{"ZK", 1}, {"AZ", 17}, {"Mitte", 3}, {"BANK", 1}};
    Open(Settings(), options);
    QStringList entries;
    for (int i = 0; i < dlg->m_comboBelegkreis->count(); ++i)
        entries << dlg->m_comboBelegkreis->itemText(i);
    EXPECT_EQ(entries, (QStringList{" ", "AZ", "BANK", "Mitte", "ZK"}));
    // No entry is chosen at the start, not even the blank one; a user's choice of the blank entry
    // therefore remains distinguishable.
    EXPECT_EQ(dlg->m_comboBelegkreis->currentIndex(), -1);
}

TEST_F(AmazonDlgTest, AHostWithoutDocumentCirclesLeavesTheBlankEntry) {
    PrivateBusOptions options;
    // The host takes its books from the options when the bus starts, so they have to be emptied
    // before Open.
    options.books.documentCircles.clear();
    Open(Settings(), options);
    ASSERT_EQ(dlg->m_comboBelegkreis->count(), 1);
    EXPECT_EQ(dlg->m_comboBelegkreis->itemText(0), QStringLiteral(" "));
    EXPECT_EQ(dlg->m_comboBelegkreis->currentIndex(), -1);
}

TEST_F(AmazonDlgTest, HostNotRegisteredTheDialogOpensWithoutDocumentCircles) {
    env.WriteDefaultSettings(Settings());
    ASSERT_TRUE(bus.Start(HostState::NotRegistered));
    CAmazonDlg main;
    // DoModal blocks, so if the driver's step never ran the test would hang. This rejects the
    // dialog after ten seconds, and tying it to the dialog cancels it once the dialog is gone.
    QTimer::singleShot(10000, &main, &QDialog::reject); // a dialog that never became modal
    bool shown = false;
    int circles = -1;
    ModalDriver driver;
    driver.OnNext<CAmazonDlg>([&](CAmazonDlg* running) {
        shown = running->isVisible();
        circles = running->m_comboBelegkreis->count();
        // Still usable for collecting the payout.
        TypeInto(running->m_editUeberwiesen, QStringLiteral("12,00"));
        running->close();
    });
    // Closing the window counts as cancel. The -1 of a host that is not running is a different
    // result, meaning the dialog was not shown at all.
    EXPECT_EQ(main.DoModal(), platform::IDCANCEL);
    EXPECT_TRUE(driver.AllRan());
    EXPECT_TRUE(shown);
    // The count is 0 here but 1 when a host answers without any circles, so the two cases can be
    // told apart.
    EXPECT_EQ(circles, 0); // not even the blank entry
    EXPECT_EQ(main.m_editRestbetrag->text(), QStringLiteral("12,00"));
    EXPECT_EQ(boxes.texts(), QStringList{kNotRegistered});
}

TEST_F(AmazonDlgTest, HostRegisteredButNotRunningEndsBeforeTheDialogIsShown) {
    env.WriteDefaultSettings(Settings());
    ASSERT_TRUE(bus.Start(HostState::RegisteredNotRunning));
    CAmazonDlg main;
    // Installed between construction and DoModal, so even a short flash of the window during
    // initialisation would be noticed.
    ShowSpy spy(&main);
    EXPECT_EQ(main.DoModal(), -1);
    EXPECT_FALSE(spy.shown);
    EXPECT_EQ(boxes.texts(), QStringList{kNotRunning});
    EXPECT_FALSE(bus.IsHostRunning()); // the module never starts the host
}

// A program that owns the host's name but has no document object behind it
// (a small peer of the test's own): no box, both drivers empty, the circle
// list with its blank entry only, and the dialog usable.
TEST_F(AmazonDlgTest, HostWithoutDocumentObjectLeavesTheDriversEmptySilently) {
    env.WriteDefaultSettings(Settings());
    // Starting without a registered host leaves the name free, so that the peer below can claim
    // it.
    ASSERT_TRUE(bus.Start(HostState::NotRegistered));
    // A named connection of its own makes the peer a separate participant on the bus, distinct
    // from the connection the dialog uses.
    QDBusConnection peer =
        QDBusConnection::connectToBus(bus.Address(), QStringLiteral("peer-without-document"));
    ASSERT_TRUE(peer.isConnected());
    ASSERT_TRUE(peer.registerService(QString::fromLatin1(PrivateBus::kHostName)));
    {
        // The inner scope destroys the dialog while the peer still owns the host's name; only then
        // are the name and the connection given up.
        CAmazonDlg main;
        // Finding the name owned is enough to pass as a running host; the missing document object
        // then shows up as this result, without a box.
        EXPECT_EQ(main.OnInitDialog(), CAmazonDlg::InitResult::WithoutAutomation);
        EXPECT_EQ(boxes.texts(), QStringList());
        EXPECT_FALSE(main.m_dispDocument.IsAttached());
        EXPECT_FALSE(main.m_dispBooking.IsAttached());
        ASSERT_EQ(main.m_comboBelegkreis->count(), 1);
        EXPECT_EQ(main.m_comboBelegkreis->itemText(0), QStringLiteral(" "));
        EXPECT_EQ(main.m_comboBelegkreis->currentIndex(), -1);
        TypeInto(main.m_editUeberwiesen, QStringLiteral("12,00"));
        EXPECT_EQ(main.m_editRestbetrag->text(), QStringLiteral("12,00"));
    }
    peer.unregisterService(QString::fromLatin1(PrivateBus::kHostName));
    QDBusConnection::disconnectFromBus(QStringLiteral("peer-without-document"));
}

// --- Keyboard and window menu --------------------------------------------------------

TEST_F(AmazonDlgTest, EnterAndEscapeLeaveTheDialogOpen) {
    Open();
    ASSERT_TRUE(Enter(Sale("A")));
    ClickRow(0);
    // Fields of every kind in the dialog, including the list and the date picker, because each
    // widget type can treat Enter and Escape in its own way.
    const QList<QWidget*> fields{
        dlg->m_chkUStId,          dlg->m_editUStLuxemburg, dlg->m_editGegenkonto,
        dlg->m_chkPowerseller,    dlg->m_editFesteGebuehr, dlg->m_editUeberwiesen,
        dlg->m_dateBuchungsdatum, dlg->m_comboBelegkreis,  dlg->m_editBuchungstext,
        dlg->m_editGeldkonto,     dlg->m_listVerkaeufe};
    for (QWidget* field : fields) {
        field->setFocus(Qt::TabFocusReason);
        // Stops at the field that did not take the focus; otherwise the key presses below would
        // say nothing about a focused field.
        ASSERT_EQ(QApplication::focusWidget(), field) << field->objectName().toStdString();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_TRUE(dlg->isVisible()) << field->objectName().toStdString();
        // 0 is also the value of QDialog::Rejected, so this check cannot detect an Escape that
        // closed the dialog; the visibility check above does that, and this one excludes an
        // accept.
        EXPECT_EQ(dlg->result(), 0) << field->objectName().toStdString();
    }
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 1);

    // A focused push button is still pressed by Enter.
    Button(IDC_TIPP)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Button(IDC_TIPP), Qt::Key_Return);
    // Asserted before the first text is read, since indexing an empty list would crash the test.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(
        boxes.texts()[0].startsWith(QStringLiteral("Falls bei Ihnen aus irgendwelchen Gründen")));
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(AmazonDlgTest, TabFollowsTheTemplateSkippingDisabledAndReadOnlyFields) {
    Open();
    // Starts at the widget that has the focus and notes object names until Tab comes back to the
    // first check box, so callers put the focus there first. The limit of 25 lies above the
    // longest round here, 22 stops, and ends the loop if Tab never returns.
    auto tabRound = [&] {
        QStringList order;
        for (int i = 0; i < 25; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus)
                break;
            order << focus->objectName();
            QTest::keyClick(focus, Qt::Key_Tab);
            if (QApplication::focusWidget() == dlg->m_chkUStId)
                break;
        }
        return order;
    };
    EXPECT_EQ(QApplication::focusWidget(), dlg->m_chkUStId); // the first tab stop after opening
    // "Übersicht…" (1042) is disabled while the list is empty, and
    // "Gutgeschrieben (EUR)" (1043) without a settlement in another currency.
    EXPECT_EQ(tabRound(), (QStringList{"1003", "1004", "1013", "1014", "1015", "1010", "1031",
                                       "1017", "1018", "1040", "1026", "1032", "1025", "1005",
                                       "1006", "1007", "1041", "1044"}));

    // A balanced list with a row selected enables posting, changing and deleting, which brings
    // 1008, 1009, 1002 and 1042 into the round.
    EnterWorkedExample();
    ClickRow(0);
    ASSERT_EQ(Buttons(), (std::vector<bool>{true, true, true}));
    dlg->m_chkUStId->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(tabRound(),
              (QStringList{"1003", "1004", "1013", "1014", "1015", "1010", "1031", "1017",
                           "1018", "1040", "1026", "1032", "1025", "1005", "1006", "1007",
                           "1008", "1009", "1002", "1041", "1042", "1044"}));

    ClickCheckBox(dlg->m_chkUStId); // 1004 is disabled while the box is checked
    dlg->m_chkUStId->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(tabRound().contains(QStringLiteral("1004")));
}

TEST_F(AmazonDlgTest, WindowMenuClosesOrShowsTheAboutBox) {
    Open();
    // A label does not handle a right click itself, so the event reaches the window and opens its
    // menu.
    QLabel* label = nullptr;
    for (QLabel* candidate : dlg->findChildren<QLabel*>())
        if (candidate->text() == QStringLiteral("Verkäufe:"))
            label = candidate;
    ASSERT_TRUE(label);

    // About: the last entry, after a separator; its OK leads back.
    bool aboutShown = false;
    // Both drivers are set up before the event is sent: the menu's loop and then the About box's
    // modal loop run inside that one call, one after the other.
    ModalDriver about;
    about.OnNext<CAboutDlg>([&](CAboutDlg* box) {
        aboutShown = box->windowTitle() == QStringLiteral("Info über Saldino");
        box->findChild<QPushButton*>(QString::number(IDOK))->click();
    });
    PopupDriver aboutEntry(
        [](QMenu* menu) { ClickMenuEntry(menu, QStringLiteral("&Info über Amazon® Saldino...")); });
    SendContextMenu(label, QPoint(2, 2));
    EXPECT_TRUE(aboutEntry.Seen());
    EXPECT_EQ(aboutEntry.Entries(),
              (QStringList{"Schließen", "-", "&Info über Amazon® Saldino..."}));
    EXPECT_TRUE(about.AllRan());
    EXPECT_TRUE(aboutShown);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));

    // A right click on a button or in the list is theirs, not the window's.
    for (QWidget* target :
         {static_cast<QWidget*>(Button(IDC_NEUER_VERKAUF)), dlg->m_listVerkaeufe->viewport()}) {
        // The action closes the menu in case one does appear, so a failure is reported at once
        // instead of waiting for the watchdog.
        PopupDriver none([](QMenu* menu) { menu->close(); });
        SendContextMenu(target, QPoint(5, 5));
        EXPECT_FALSE(none.Seen());
    }

    // Alt+Space comes before the focused field: no blank typed, no beep.
    dlg->m_editUeberwiesen->setFocus(Qt::TabFocusReason);
    // Armed before the key press, as the menu runs while the key is being handled. Choosing
    // "Schließen" ends the dialog, so this part has to come last.
    PopupDriver keyboard([](QMenu* menu) { ClickMenuEntry(menu, QStringLiteral("Schließen")); });
    QTest::keyClick(dlg->m_editUeberwiesen, Qt::Key_Space, Qt::AltModifier);
    EXPECT_TRUE(keyboard.Seen());
    EXPECT_EQ(dlg->m_editUeberwiesen->text(), QStringLiteral("0,00"));
    EXPECT_EQ(boxes.beeps(), 0);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

// The visible way to the About box: a small button "Info…" at the bottom
// right, beside the hint line; the window menu keeps its entry.
TEST_F(AmazonDlgTest, InfoButtonShowsTheAboutBox) {
    Open();
    QPushButton* info = Button(IDC_INFO);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text(), QStringLiteral("Info…"));
    EXPECT_TRUE(info->isVisible());
    EXPECT_TRUE(info->isEnabled());
    // The geometry is relative to the dialog, so this fails if the button is partly cut off by the
    // window's edge.
    EXPECT_TRUE(dlg->rect().contains(info->geometry()));
    bool aboutShown = false;
    ModalDriver about;
    about.OnNext<CAboutDlg>([&](CAboutDlg* box) {
        aboutShown = box->windowTitle() == QStringLiteral("Info über Saldino");
        box->findChild<QPushButton*>(QString::number(IDOK))->click();
    });
    QTest::mouseClick(info, Qt::LeftButton);
    EXPECT_TRUE(about.AllRan());
    EXPECT_TRUE(aboutShown);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(boxes.texts(), QStringList());
}

TEST_F(AmazonDlgTest, AboutBoxShowsTheIconAndVersion) {
    // Needs no host and no settings, so it is examined before Open is called.
    CAboutDlg about;
    QStringList texts;
    bool icon = false;
    for (QLabel* label : about.findChildren<QLabel*>()) {
        texts << label->text();
        icon = icon || !label->pixmap().isNull();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Amazon® Saldino, Version 1.0.01")));
    EXPECT_TRUE(icon);
    Open();
    EXPECT_FALSE(dlg->windowIcon().isNull());
}

// A list of thousands: a keystroke in 1004 recomputes every row and the
// totals exactly as writing every row's texts and adding them up did, while
// the list keeps no texts of its own (it draws the rows in sight from the
// records).
TEST_F(AmazonDlgTest, ManySalesFollowAVatKeystrokeInEveryRowAndTheTotals) {
    Open();
    constexpr int kSales = 2000;
    for (int i = 0; i < kSales; ++i) {
        CVerkaufData sale;
        // Prices run from 5,00 up to 101 euros with changing cents; the padding to two digits
        // keeps 7 cents as ",07" and not ",7". Mixed amounts exercise the rounding in many rows.
        sale.m_strVerkaufspreis =
            QStringLiteral("%1,%2").arg(5 + i % 97).arg(i % 100, 2, 10, QLatin1Char('0'));
        sale.m_strVersandkosten = QStringLiteral("3,00");
        sale.m_strProvision = QStringLiteral("15,00");
        sale.m_strAbschlussgebuehr = QStringLiteral("1,35");
        // Every seventh record has no closing fee even though the amount is filled in, so the flag
        // and not the text must decide.
        sale.m_bOhneAbschlussgebuehr = i % 7 == 0;
        sale.m_strKonto = QStringLiteral("8400");
        // Three rows in a row share a text and therefore a sale number: rows 0 to 2 are sale 1,
        // rows 3 to 5 sale 2.
        sale.m_strBuchungstext = QStringLiteral("Bestellung %1").arg(i / 3);
        // Appended directly instead of through the sale dialog, which would take far too long for
        // 2000 rows. The totals are then worked out once after the loop.
        dlg->VerkaufAnhaengen(sale);
    }
    dlg->RecalcTotals();
    TypeInto(dlg->m_editUeberwiesen, QStringLiteral("12345,67"));
    dlg->m_editUStLuxemburg->setFocus();
    // Behind the "5" of "15,00", so a single Backspace removes that digit. Replacing the text as a
    // whole could fire several changes and would not test one keystroke.
    dlg->m_editUStLuxemburg->setCursorPosition(2);
    QTest::keyClick(dlg->m_editUStLuxemburg, Qt::Key_Backspace); // 15,00 -> 1,00
    ASSERT_EQ(dlg->m_editUStLuxemburg->text(), QStringLiteral("1,00"));
    QCoreApplication::processEvents();

    const CLDString vat(QStringLiteral("1,00"));
    QStringList sums, fees;
    for (int row = 0; row < kSales; ++row) {
        CLDString gross, fee, net;
        // Works out the expected amounts from the record itself, so the displayed texts are
        // compared with a separate calculation and not with values taken from the list.
        ComputeSaleFees(dlg->m_arrVerkaeufe[row], vat, gross, fee, net);
        ASSERT_EQ(Row(row), (QStringList{VerkaufNrText(row / 3 + 1),
                                         QStringLiteral("Bestellung %1").arg(row / 3), "8400",
                                         gross, fee, net}))
            << row;
        sums << net;
        fees << fee;
        // Shows that the list asks for this row's texts when it needs them and holds none itself.
        EXPECT_TRUE(dlg->m_listVerkaeufe->IsCallbackItem(row)) << row;
    }
    // The sale count is 2000 / 3 rounded up: (2000 + 2) / 3 = 667, the last sale having two rows.
    // 0,99 is the fixed fee from the default settings.
    const CAbgleichSummen totals = BerechneAbgleich(QStringLiteral("12345,67"), sums, fees,
                                                    (kSales + 2) / 3, vat, CLDString(0.99));
    EXPECT_EQ(Totals(), (QStringList{totals.summeSummen, totals.summeFesteGebuehren,
                                     totals.summeGebuehren, totals.restbetrag}));
}

} // namespace
