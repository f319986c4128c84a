// The baseline of bench_startup: the barest Qt Widgets program that shows a
// dialog, an empty one, and runs until it is killed.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Leerer Dialog"));
    dialog.show();
    return app.exec();
}
