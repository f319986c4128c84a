#pragma once

#include <QDialog>

// "Info über Saldino": icon, program name and version, OK.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
