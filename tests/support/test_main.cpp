// Test entry point: one QApplication for the whole run, offscreen unless a
// display is asked for explicitly.
#include "support/scripted_presenter.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No test may reach the developer's session bus: one that needs a bus
    // starts its own (support/private_bus.h), anything else finds none.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/saldino-tests-use-a-private-bus", 1);
    unsetenv("DBUS_STARTER_ADDRESS");
    unsetenv("DBUS_STARTER_BUS_TYPE");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // No test may show a real box: an unscripted one is recorded and answered OK.
    ScriptedPresenter fallback;
    return RUN_ALL_TESTS();
}
