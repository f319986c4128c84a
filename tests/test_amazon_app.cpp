// The start-up sequence and the three ways the program ends, run inside the
// test's own application object with scripted message boxes.
#include "app/amazon_app.h"
#include "controls/report_ctrl.h"
#include "dialogs/amazon_dlg.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/widgets/start_up_warm_up.h"
#include "resources/icons.h"
#include "resources/resource_ids.h"
#include "resources/string_table.h"
#include "settlement/gebuchte_abrechnungen.h"
#include "support/dialog_driver.h"
#include "support/private_bus.h"
#include "support/qt_printers.h"
#include "support/scripted_presenter.h"
#include "support/settlement_report.h"
#include "support/temp_environment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString kNichtLauffaehig = QStringLiteral(
    "Dieses Programm ist ein Zusatzmodul des Buchhaltungsprogramms 'fibulon.exe' und nicht "
    "selbständig lauffähig.");

// Main dialogs that exist right now, and how many of them are on screen.
int MainDialogs(bool visibleOnly) {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<CAmazonDlg*>(widget) && (!visibleOnly || widget->isVisible()))
            ++count;
    }
    return count;
}

// The program's own warm-up work has run, once, when the warm-up ends; the
// icon it read on its thread is the one the main window gets.
TEST(AmazonAppStartUp, TheWarmUpsWorkIsDoneWhenItEnds) {
    int runs = 0;
    const QImage* readBeside = nullptr;
    {
        platform::StartUpWarmUp warmUp([&] {
            ++runs;
            readBeside = &res::MainFrameImage();
        });
    }
    EXPECT_EQ(runs, 1);
    ASSERT_NE(readBeside, nullptr);
    EXPECT_EQ(readBeside, &res::MainFrameImage());
    ASSERT_FALSE(readBeside->isNull());
    const QIcon icon = res::LoadIcon(res::IDR_MAINFRAME);
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{readBeside->size()});
}

TEST(AmazonAppStartUp, WithoutSessionBusShowsString100AndNoWindow) {
    // The test main points the session bus at a socket that does not exist.
    TempEnvironment env;
    ScriptedPresenter boxes;
    int dialogsWhileBoxUp = -1;
    boxes.OnNextBox([&] { dialogsWhileBoxUp = MainDialogs(false); });
    EXPECT_EQ(CAmazonApp::StartUp(), CAmazonApp::kExitNoBus);
    EXPECT_EQ(boxes.texts(), QStringList{res::LoadString(res::IDS_OLE_INIT_FAILED)});
    EXPECT_EQ(boxes.texts().value(0),
              QStringLiteral("OLE-Initialisierungsfehler. Stellen Sie sicher, dass die "
                             "OLE-Bibliotheken in der richtigen Version vorliegen."));
    EXPECT_EQ(boxes.requests().at(0).caption, QStringLiteral("Saldino für Amazon® Marketplace"));
    EXPECT_EQ(dialogsWhileBoxUp, 0);
    EXPECT_EQ(MainDialogs(false), 0);
}

TEST(AmazonAppStartUp, HostRegisteredButNotRunningEndsWithCode1BeforeTheDialogShows) {
    TempEnvironment env;
    PrivateBus bus;
    ASSERT_TRUE(bus.Start(HostState::RegisteredNotRunning));
    ScriptedPresenter boxes;
    int visibleWhileBoxUp = -1;
    boxes.OnNextBox([&] { visibleWhileBoxUp = MainDialogs(true); });
    EXPECT_EQ(CAmazonApp::StartUp(), CAmazonApp::kExitHostNotRunning);
    EXPECT_EQ(boxes.texts(), QStringList{kNichtLauffaehig});
    EXPECT_EQ(visibleWhileBoxUp, 0);
    EXPECT_EQ(MainDialogs(false), 0);
    // Asking never starts the host.
    EXPECT_FALSE(bus.IsHostRunning());
}

// A Saldino whose bus refused the name holds the lock file all the same:
// a second start that finds it held ends at once, says why, and shows no
// window (nor does it offer or touch the first one's draft).
TEST(AmazonAppStartUp, ALockFileHeldByAnotherSaldinoEndsTheSecondStart) {
    TempEnvironment env;
    PrivateBus bus;
    ASSERT_TRUE(bus.Start());
    platform::InstanceLock erster(platform::InstanceLock::DefaultPath());
    ASSERT_EQ(erster.TryLock(), platform::InstanceLock::Result::Taken);
    ScriptedPresenter boxes;
    int dialogsWhileBoxUp = -1;
    boxes.OnNextBox([&] { dialogsWhileBoxUp = MainDialogs(true); });
    EXPECT_EQ(CAmazonApp::StartUp(), CAmazonApp::kExitClosed);
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Saldino läuft bereits. Ein zweites Saldino wird nicht "
                                         "gestartet, damit nicht beide dieselben Verkäufe "
                                         "buchen.\n\nSperrdatei: %1")
                              .arg(erster.Path())});
    EXPECT_EQ(dialogsWhileBoxUp, 0);
}

// Closing the main dialog ends the program with 0 and asks nothing, whatever
// the list holds.
TEST(AmazonAppStartUp, ClosingTheMainDialogEndsWithCode0) {
    TempEnvironment env;
    PrivateBus bus;
    ASSERT_TRUE(bus.Start());
    ScriptedPresenter boxes;
    bool modal = false;
    int rows = 0;
    ModalDriver driver(20000);
    driver.OnNext<CAmazonDlg>([&](CAmazonDlg* dlg) {
        modal = dlg->isModal() && dlg->isVisible();
        EXPECT_TRUE(EnterSale(*dlg, {"20,00", "3,00", "15,00", "1,35", "Bestellung 1", "8400"}));
        rows = dlg->m_listVerkaeufe->GetItemCount();
        dlg->close();
    });
    EXPECT_EQ(CAmazonApp::StartUp(), CAmazonApp::kExitClosed);
    EXPECT_TRUE(driver.AllRan());
    EXPECT_TRUE(modal);
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(MainDialogs(false), 0);

    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("quendel"));
    EXPECT_EQ(QCoreApplication::applicationName(),
              QStringLiteral("Saldino für Amazon® Marketplace"));
    // Qt's own texts (the buttons of every box) are German.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("&Nein"));
}

// A settlement an earlier version recorded as posted, in the folder that
// version kept its register in, is still guarded after the start-up: the
// register now lives in Saldino's own folder.
TEST(AmazonAppStartUp, TakesOverTheFormerRegisterOfPostedSettlements) {
    TempEnvironment env;
    PrivateBus bus;
    ASSERT_TRUE(bus.Start());
    ASSERT_TRUE(WriteFileBytes(
        CGebuchteAbrechnungen::FruehererPfad(),
        CGebuchteAbrechnungen::Text({{QStringLiteral("11223344556"), QDate(2026, 12, 18),
                                      QStringLiteral("AZ"), 17, QDate(), QString()}})));
    testreport::Report report;
    report.total = QStringLiteral("20,00");
    report.rows.push_back(
        {"Order", "302-0000001-0000001", "A1", "ItemPrice", "Principal", "20,00"});
    const QString path = env.root() + QStringLiteral("/abrechnung.txt");
    ASSERT_TRUE(WriteFileBytes(path, report.Utf8()));

    ScriptedPresenter boxes;
    boxes.AnswerNext(platform::IDNO);
    bool imported = true;
    ModalDriver driver(20000);
    driver.OnNext<CAmazonDlg>([&](CAmazonDlg* dlg) {
        imported = dlg->AbrechnungEinlesen(path);
        dlg->close();
    });
    EXPECT_EQ(CAmazonApp::StartUp(), CAmazonApp::kExitClosed);
    EXPECT_TRUE(driver.AllRan());
    EXPECT_FALSE(imported);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral(
                                 "Die Amazon-Abrechnung 11223344556 wurde bereits gebucht:\n"
                                 "- Buchungsdatum unbekannt, Belegkreis 'AZ', Belegnummer 17 "
                                 "(eingetragen am 18.12.2026)\n\nSoll sie trotzdem noch einmal "
                                 "eingelesen werden?")});
    EXPECT_FALSE(QFileInfo::exists(CGebuchteAbrechnungen::FruehererPfad()));
    EXPECT_TRUE(CGebuchteAbrechnungen::StandardPfad().startsWith(env.dataHome() +
                                                                 QStringLiteral("/saldino/")));
    EXPECT_TRUE(QFileInfo(CGebuchteAbrechnungen::StandardPfad()).isFile());
}

} // namespace
