// The baseline of bench_startup: the barest Qt Widgets program that shows a
// dialog, an empty one, and runs until it is killed. With --text the dialog
// carries one label, so that the program also has to set up the fonts, as
// every dialog with text must.
#include <QApplication>
#include <QDialog>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Leerer Dialog"));
    if (argc > 1 && QByteArray(argv[1]) == "--text")
        new QLabel(QStringLiteral("Von Amazon® überwiesener Betrag"), &dialog);
    dialog.show();
    return app.exec();
}
