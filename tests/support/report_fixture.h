#pragma once

#include "controls/report_ctrl.h"
#include "support/scripted_presenter.h"

#include <QDialog>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A shown, active dialog holding one report list (single selection, as the
// sales list) with the sales list's six columns.
class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&dialog);
        list = new CReportCtrl(&dialog);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        layout->addWidget(list);
        dialog.resize(640, 360);
    }

    void Show() {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    void AddSalesColumns() {
        list->InsertColumn(0, QStringLiteral("Dummy"), CReportCtrl::LVCFMT_RIGHT, 30);
        list->InsertColumn(1, QStringLiteral("Verkauf-Nr."), CReportCtrl::LVCFMT_RIGHT, 70);
        list->InsertColumn(2, QStringLiteral("Buchungstext"), CReportCtrl::LVCFMT_LEFT, 220);
        list->InsertColumn(3, QStringLiteral("Konto"), CReportCtrl::LVCFMT_LEFT, 70);
        list->InsertColumn(4, QStringLiteral("Brutto"), CReportCtrl::LVCFMT_RIGHT, 70);
        list->InsertColumn(5, QStringLiteral("Abzgl. Gebühren"), CReportCtrl::LVCFMT_RIGHT, 110);
        list->InsertColumn(6, QStringLiteral("Summe"), CReportCtrl::LVCFMT_RIGHT, 70);
        list->DeleteColumn(0);
    }

    QStringList Column(int column) const {
        QStringList texts;
        for (int row = 0; row < list->GetItemCount(); ++row)
            texts << list->GetItemText(row, column);
        return texts;
    }

    QPoint CellCenter(int row, int column) const {
        return list->visualRect(list->model()->index(row, column)).center();
    }

    void ClickCell(int row, int column, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(list->viewport(), button, {}, CellCenter(row, column));
    }

    void ClickHeader(int column) {
        CSortHeaderCtrl* header = list->GetHeaderCtrl();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    ScriptedPresenter presenter;
    QDialog dialog;
    CReportCtrl* list = nullptr;
};
