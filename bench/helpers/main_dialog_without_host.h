#pragma once

#include "dialogs/amazon_dlg.h"
#include "support/private_bus.h"
#include "support/scripted_presenter.h"
#include "support/settings_texts.h"
#include "support/temp_environment.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

// The main dialog as the program shows it, without a host: default settings,
// a private bus on which the host is not registered, boxes answered by
// script. Benchmarks fill it first and call Show() when it is ready.
class MainDialogWithoutHost {
public:
    MainDialogWithoutHost() {
        env.WriteDefaultSettings(QByteArray(kAmazonSectionHeader) + kAmazonDefaultKeys);
        if (!bus.Start(HostState::NotRegistered)) {
            std::fprintf(stderr, "private bus not started\n");
            std::exit(1);
        }
        dlg = std::make_unique<CAmazonDlg>();
        dlg->OnInitDialog();
    }

    void Show() {
        dlg->show();
        dlg->activateWindow();
        if (!QTest::qWaitForWindowActive(dlg.get()))
            std::fprintf(stderr, "main dialog not active\n");
        QCoreApplication::processEvents();
    }

    TempEnvironment env;
    PrivateBus bus;
    ScriptedPresenter boxes;
    std::unique_ptr<CAmazonDlg> dlg;
};
