// Fault runs of the posting against the real fibulon on a private bus: the
// host dies or hangs at each of its calls in turn, or is restarted between
// two postings. Each run ends with the dialog still usable, the sales kept
// wherever no booking was taken, and the batch holding every booking whole
// or not at all, never twice.
#include "controls/report_ctrl.h"
#include "support/qt_printers.h"
#include "support/split_booking_fixture.h"
#include "support/waiting.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

const QString kAufrufFehler =
    QStringLiteral("Fehler beim Aufruf des Buchhaltungsprogramms (Dispatch-Id %1)");
const QString kUnbestaetigt =
    QStringLiteral("Das Buchhaltungsprogramm hat die Buchung nicht bestätigt.\n\n");
// The booking sent and never confirmed, by its date, payout and number.
const QString kErneutBuchen = QStringLiteral(
    "Die Buchung vom 15.03.2010 über 27,90 EUR (Belegkreis 'AZ', Belegnummer 17) wurde vom "
    "Buchhaltungsprogramm nicht bestätigt und steht vielleicht schon im Buchungsstapel.\n\nBuchen "
    "Sie sie nur dann, wenn sie dort fehlt. Jetzt buchen?");
const QString kImStapel = QStringLiteral(
    "Steht die Buchung (Belegkreis 'AZ', Belegnummer 17) schon im Buchungsstapel?\n\nJa: Saldino "
    "nimmt sie als gebucht an, ohne sie erneut zu buchen, und leert die Liste.\nNein: Es wird "
    "nichts gebucht.");
const QString kNichtWeitergezaehlt = QStringLiteral(
    "Die Buchung wurde in das Buchhaltungsprogramm eingestellt, aber die Belegnummer des "
    "Belegkreises 'AZ' konnte nicht weitergezählt werden.");

// A hung host is waited for this long; the program's own limit is longer.
constexpr int kShortTimeoutMs = 1500;

class HostFaultTest : public SplitBookingTest {
public:
    // The state of everything the user typed: unchanged after a failed posting.
    void ExpectSalesKept() {
        EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 2);
        EXPECT_EQ(dlg->m_arrVerkaeufe.size(), 2);
        EXPECT_EQ(dlg->m_editUeberwiesen->text(), QStringLiteral("27,90"));
        EXPECT_EQ(dlg->m_editRestbetrag->text(), QStringLiteral("0,00"));
        EXPECT_TRUE(dlg->m_btnBuchen->isEnabled());
    }

    void ExpectSalesCleared() {
        EXPECT_EQ(dlg->m_listVerkaeufe->GetItemCount(), 0);
        EXPECT_TRUE(dlg->m_arrVerkaeufe.isEmpty());
        EXPECT_FALSE(dlg->m_btnBuchen->isEnabled());
    }

    // The worked example as the one booking of the batch, with its number.
    void ExpectOneWholeBooking(qint64 number) {
        const auto bookings = bus.ListBookings();
        ASSERT_EQ(bookings.size(), 1);
        EXPECT_EQ(bookings[0].documentNumber, number);
        EXPECT_TRUE(bookings[0].text.startsWith(
            QStringLiteral("15.03.2010;%1;\"AZ\";%2;").arg(Today()).arg(number)));
        EXPECT_EQ(bookings[0].text.count(u'\n'), 3); // header, two sales, fees
        EXPECT_EQ(bus.CheckData(), QStringLiteral("ok\n"));
    }

    // The one box the last click raised.
    QString OnlyBox() {
        const QStringList texts = boxes.texts();
        EXPECT_EQ(texts.size(), 1) << texts.join(u'|').toStdString();
        return texts.value(0);
    }

    void RestartCleanHost() {
        ASSERT_TRUE(bus.WaitForHostGone());
        ASSERT_TRUE(bus.StartHost());
    }

    void ShortenTimeouts() {
        dlg->m_dispDocument.SetTimeout(kShortTimeoutMs);
        dlg->m_dispBooking.SetTimeout(kShortTimeoutMs);
    }

    // The host answers again after a hang: wait until it has worked through
    // the call it was stopped in.
    ::testing::AssertionResult WaitForBookings(qsizetype count) {
        if (waiting::UntilProcessingEvents([&] { return bus.ListBookings().size() == count; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "bookings in the batch: " << bus.ListBookings().size() << ", expected " << count;
    }
};

// --- The host dies at one of its calls --------------------------------------

struct HostDeathCase {
    const char* name;
    const char* killOnCall; // nullptr: the host is gone before the click
    int failingDispId;
    bool refusedFirst = false; // the host refuses the booking, then dies on its error text
};

void PrintTo(const HostDeathCase& c, std::ostream* os) {
    *os << c.name;
}

class HostDiesBeforeTheBooking : public HostFaultTest,
                                 public ::testing::WithParamInterface<HostDeathCase> {};

// None of these calls stores anything, so the sales stay and the next click
// after the user restarted the host posts the booking once, without asking.
TEST_P(HostDiesBeforeTheBooking, ErrorShownSalesKeptNextClickPostsOnce) {
    const HostDeathCase& c = GetParam();
    Open();
    TypeWorkedExample();
    if (c.refusedFirst) // a price changed behind the list's back: unbalanced
        dlg->m_arrVerkaeufe[0].m_strVerkaufspreis = QStringLiteral("21,00");
    if (c.killOnCall)
        ASSERT_TRUE(
            bus.RestartHost({QStringLiteral("--kill-on-call"), QString::fromLatin1(c.killOnCall)}));
    else
        ASSERT_TRUE(bus.KillHost());

    Post();
    const QString message = OnlyBox();
    EXPECT_TRUE(message.startsWith(kAufrufFehler.arg(c.failingDispId))) << message.toStdString();
    ExpectSalesKept();
    EXPECT_TRUE(bus.ListBookings().isEmpty());
    EXPECT_EQ(bus.CheckData(), QStringLiteral("ok\n"));

    RestartCleanHost();
    if (c.refusedFirst)
        dlg->m_arrVerkaeufe[0].m_strVerkaufspreis = QStringLiteral("20,00");
    Post();
    EXPECT_EQ(boxes.texts(), QStringList{kGebucht});
    ExpectOneWholeBooking(17);
    EXPECT_EQ(NextNumber(QStringLiteral("AZ")), 18);
    ExpectSalesCleared();
}

INSTANTIATE_TEST_SUITE_P(Calls, HostDiesBeforeTheBooking,
                         ::testing::Values(HostDeathCase{"GoneBeforeTheClick", nullptr, 11},
                                           HostDeathCase{"AccountExists", "Booking.11", 11},
                                           HostDeathCase{"GetAccountInfo", "Booking.17", 17},
                                           HostDeathCase{"GetBookingYear", "Document.10", 10},
                                           HostDeathCase{"GetNextDocumentNumber", "Booking.4", 4},
                                           HostDeathCase{"GetErrorTextAfterARefusal", "Document.2",
                                                         2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The host dies with the booking in hand. Whether it stored it first cannot
// be seen from here, so the sales stay and the next click asks first; No is
// the default and posts nothing, Yes posts once.
TEST_F(HostFaultTest, DyingOnThePostKeepsTheSalesAndAsksBeforePostingAgain) {
    Open();
    TypeWorkedExample();
    ASSERT_TRUE(bus.RestartHost({QStringLiteral("--kill-on-call"), QStringLiteral("Booking.22")}));
    Post();
    const QString message = OnlyBox();
    EXPECT_TRUE(message.startsWith(kUnbestaetigt + kAufrufFehler.arg(22))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Bitte sehen Sie im Buchungsstapel")));
    ExpectSalesKept();
    EXPECT_TRUE(bus.ListBookings().isEmpty());

    RestartCleanHost();
    Post({platform::IDNO, platform::IDNO});
    ASSERT_EQ(boxes.texts(), (QStringList{kErneutBuchen, kImStapel}));
    for (const platform::MessageRequest& frage : boxes.requests()) {
        EXPECT_EQ(frage.buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(frage.defaultButton, platform::DefaultButton::Second);
    }
    ExpectSalesKept();
    EXPECT_TRUE(bus.ListBookings().isEmpty());

    Post({platform::IDYES});
    EXPECT_EQ(boxes.texts(), (QStringList{kErneutBuchen, kGebucht}));
    ExpectOneWholeBooking(17);
    ExpectSalesCleared();

    // Once a posting went through, the next payout is posted without asking.
    TypeWorkedExample();
    Post();
    EXPECT_EQ(boxes.texts(), QStringList{kGebucht});
    EXPECT_EQ(bus.ListBookings().size(), 2);
}

// The booking is in the batch when the host dies on the number: the sales
// must go, or the next click would post the same payout a second time.
TEST_F(HostFaultTest, DyingOnTheCommitStillEmptiesTheList) {
    Open();
    TypeWorkedExample();
    ASSERT_TRUE(bus.RestartHost({QStringLiteral("--kill-on-call"), QStringLiteral("23")}));
    Post();
    const QString message = OnlyBox();
    EXPECT_TRUE(message.startsWith(kNichtWeitergezaehlt)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("(Dispatch-Id 23)"))) << message.toStdString();
    ExpectOneWholeBooking(17);
    ExpectSalesCleared();

    RestartCleanHost();
    // The host never heard the commit, but hands out no number its batch holds.
    EXPECT_EQ(NextNumber(QStringLiteral("AZ")), 18);
    EXPECT_EQ(bus.ListBookings().size(), 1);
}

// --- The host hangs in one of its calls -------------------------------------

enum class AfterTheHang {
    NothingStored, // the next click posts once
    PostedLate,    // the host stores the booking once it runs again
    CommittedLate, // the booking was stored; the host advances the number late
};

struct HostHangCase {
    const char* name;
    const char* stopOnCall;
    int dispId;
    AfterTheHang after;
};

void PrintTo(const HostHangCase& c, std::ostream* os) {
    *os << c.name;
}

class HostHangs : public HostFaultTest, public ::testing::WithParamInterface<HostHangCase> {};

// The click must come back after the timeout with a message, and the host
// that later wakes up and finishes the call must not lead to a second
// booking of the same payout.
TEST_P(HostHangs, ClickReturnsAfterTheTimeoutAndNothingIsPostedTwice) {
    const HostHangCase& c = GetParam();
    Open();
    TypeWorkedExample();
    ASSERT_TRUE(
        bus.RestartHost({QStringLiteral("--stop-on-call"), QString::fromLatin1(c.stopOnCall)}));
    ShortenTimeouts();

    Post();
    const QString message = OnlyBox();
    const QString noAnswer = kAufrufFehler.arg(c.dispId) +
                             QStringLiteral(":\nDas Buchhaltungsprogramm antwortet nicht.");
    switch (c.after) {
    case AfterTheHang::NothingStored:
        EXPECT_EQ(message, noAnswer);
        ExpectSalesKept();
        break;
    case AfterTheHang::PostedLate:
        EXPECT_TRUE(message.startsWith(kUnbestaetigt + noAnswer)) << message.toStdString();
        ExpectSalesKept();
        break;
    case AfterTheHang::CommittedLate:
        EXPECT_TRUE(message.startsWith(kNichtWeitergezaehlt)) << message.toStdString();
        EXPECT_TRUE(message.contains(noAnswer)) << message.toStdString();
        ExpectSalesCleared();
        break;
    }

    bus.ContinueHost();
    switch (c.after) {
    case AfterTheHang::NothingStored:
        ASSERT_TRUE(
            waiting::UntilProcessingEvents([&] { return NextNumber(QStringLiteral("AZ")) == 17; }));
        EXPECT_TRUE(bus.ListBookings().isEmpty());
        Post();
        EXPECT_EQ(boxes.texts(), QStringList{kGebucht});
        ExpectOneWholeBooking(17);
        ExpectSalesCleared();
        break;
    case AfterTheHang::PostedLate:
        ASSERT_TRUE(WaitForBookings(1));
        Post({platform::IDNO, platform::IDYES}); // the user found it in the batch
        EXPECT_EQ(boxes.texts(),
                  (QStringList{kErneutBuchen, kImStapel,
                               QStringLiteral("Die Buchung (Belegkreis 'AZ', Belegnummer 17) "
                                              "steht im Buchungsstapel und wurde nicht noch "
                                              "einmal gebucht.")}));
        ExpectOneWholeBooking(17);
        ExpectSalesCleared();
        break;
    case AfterTheHang::CommittedLate:
        ASSERT_TRUE(
            waiting::UntilProcessingEvents([&] { return NextNumber(QStringLiteral("AZ")) == 18; }));
        ExpectOneWholeBooking(17);
        break;
    }
    EXPECT_TRUE(bus.IsHostRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, HostHangs,
    ::testing::Values(
        HostHangCase{"AccountExists", "Booking.11", 11, AfterTheHang::NothingStored},
        HostHangCase{"GetBookingYear", "Document.10", 10, AfterTheHang::NothingStored},
        HostHangCase{"GetNextDocumentNumber", "Booking.4", 4, AfterTheHang::NothingStored},
        HostHangCase{"PostBookingText", "Booking.22", 22, AfterTheHang::PostedLate},
        HostHangCase{"CommitDocumentNumber", "Booking.23", 23, AfterTheHang::CommittedLate}),
    [](const auto& info) { return std::string(info.param.name); });

// The module keeps its drivers across a host restart: the second payout goes
// to the new host process and gets the next number.
TEST_F(HostFaultTest, HostRestartedBetweenTwoPostings) {
    Open();
    TypeWorkedExample();
    Post();
    ASSERT_EQ(boxes.texts(), QStringList{kGebucht});
    const qint64 firstHost = bus.HostPid();

    ASSERT_TRUE(bus.RestartHost());
    ASSERT_NE(bus.HostPid(), firstHost);
    TypeWorkedExample();
    Post();
    EXPECT_EQ(boxes.texts(), QStringList{kGebucht});
    const auto bookings = bus.ListBookings();
    ASSERT_EQ(bookings.size(), 2);
    EXPECT_EQ(bookings[0].documentNumber, 17);
    EXPECT_EQ(bookings[1].documentNumber, 18);
    EXPECT_EQ(bookings[0].text.section(u';', 4, -1), bookings[1].text.section(u';', 4, -1));
    EXPECT_EQ(NextNumber(QStringLiteral("AZ")), 19);
    EXPECT_EQ(bus.CheckData(), QStringLiteral("ok\n"));
    ExpectSalesCleared();
}

} // namespace
