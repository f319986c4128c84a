#include "app/amazon_app.h"

int main(int argc, char** argv) {
    CAmazonApp app(argc, argv);
    return app.InitInstance();
}
