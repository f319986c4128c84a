// Test entry point: one QApplication for the whole run, offscreen unless a
// display is asked for explicitly.
#include "support/scripted_presenter.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // No test may show a real box: an unscripted one is recorded and answered OK.
    ScriptedPresenter fallback;
    return RUN_ALL_TESTS();
}
