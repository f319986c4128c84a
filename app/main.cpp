#include "app/amazon_app.h"
#include "app/stapel_kommando.h"
#include "platform/widgets/start_up_warm_up.h"
#include "resources/icons.h"
#include "settlement/zeilen_regeln.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    // A run without a window needs no display.
    if (CStapelKommando::IstAufruf(argc, argv)) {
        QCoreApplication app(argc, argv);
        return CStapelKommando::Ausfuehren(QCoreApplication::arguments());
    }
    // Started first, so that it runs beside the connection to the display:
    // the window's icon and the built-in row rules, which the main dialog
    // takes before it shows.
    platform::StartUpWarmUp warmUp([] {
        res::MainFrameImage();
        CZeilenRegeln::Standard();
    });
    CAmazonApp app(argc, argv);
    return app.InitInstance();
}
