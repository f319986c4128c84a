// The report list on a real widget: rows with their colour records, column
// slots, alternating backgrounds as drawn, selection queries and the mouse
// and keyboard rules, check-box modes, switching sorting off.
#include "support/report_fixture.h"

#include <QImage>
#include <QSignalSpy>

namespace {

class ReportList : public ReportFixture {};

TEST_F(ReportList, InsertItemFillsCellsUpToNullAndColumnCount) {
    AddSalesColumns();
    EXPECT_EQ(
        list->InsertItem(0, "01", "Bestellung 1", "8400", "23,00", "5,00", "18,00", "zu viel"), 0);
    EXPECT_EQ(list->InsertItem(1, QStringLiteral("02"), QStringLiteral("Bestellung 2"), QString(),
                               QStringLiteral("15,49")),
              1);
    EXPECT_EQ(list->InsertItem(99, QStringList{"03"}), 2); // beyond the end: appended
    EXPECT_EQ(list->InsertItem(-1, "x"), -1);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(Column(5), (QStringList{"18,00", "", ""}));
    EXPECT_EQ(list->GetItemText(1, 1), QStringLiteral("Bestellung 2"));
    EXPECT_EQ(list->GetItemText(1, 3), QString()); // the null text ended the list
    EXPECT_EQ(list->GetItemText(1, 6), QString());
    const ReportItemData* record = list->GetRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->dwUserData, 0u);
    EXPECT_EQ(record->arrTextColors.size(), kSpalten);
    EXPECT_EQ(record->arrBkColors.size(), kSpalten);
    EXPECT_EQ(record->arrBkColors[0], list->palette().color(QPalette::Base));
}

TEST_F(ReportList, PlaceholderColumnLeavesOneSlotPerColumn) {
    list->InsertColumn(0, QStringLiteral("Dummy"), CReportCtrl::LVCFMT_RIGHT, 30);
    list->InsertItem(0, "d");
    for (int c = 1; c <= 6; ++c)
        list->InsertColumn(c, QStringLiteral("Spalte %1").arg(c), CReportCtrl::LVCFMT_RIGHT, 70);
    list->InsertItem(1, "d", "1", "2", "3", "4", "5", "6");
    EXPECT_TRUE(list->DeleteColumn(0));
    EXPECT_FALSE(list->DeleteColumn(6));
    list->InsertItem(2, "01", "x");
    ASSERT_EQ(list->GetColumnCount(), 6);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list->GetRecord(row)->arrTextColors.size(), 6u) << row;
        EXPECT_EQ(list->GetRecord(row)->arrBkColors.size(), 6u) << row;
    }
    EXPECT_EQ(list->GetItemText(1, 0), QStringLiteral("1")); // cells moved with their columns
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Spalte 1"));
    EXPECT_TRUE(list->model()->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt() &
                Qt::AlignRight);
}

TEST_F(ReportList, InsertedColumnGetsSlotAtItsPlace) {
    AddSalesColumns();
    list->InsertItem(0, "01", "a");
    list->SetItemBkColor(0, 1, Qt::red);
    list->InsertColumn(1, QStringLiteral("Neu"));
    const ReportItemData* record = list->GetRecord(0);
    ASSERT_EQ(record->arrBkColors.size(), kSpalten + 1);
    EXPECT_EQ(record->arrBkColors[2], QColor(Qt::red));
    EXPECT_EQ(record->arrBkColors[1], list->palette().color(QPalette::Base));
    EXPECT_EQ(list->GetItemText(0, 2), QStringLiteral("a"));
}

// Samples the middle of an empty cell of each row, away from text and grid.
std::vector<QColor> DrawnRowColors(CReportCtrl* list, int rows, int column) {
    const QImage image = list->viewport()->grab().toImage();
    std::vector<QColor> colors;
    for (int row = 0; row < rows; ++row) {
        const QRect cell = list->visualRect(list->model()->index(row, column));
        colors.push_back(image.pixelColor(cell.center() * image.devicePixelRatio()));
    }
    return colors;
}

TEST_F(ReportList, AlternationColoursAsDrawnOverCellBackgrounds) {
    AddSalesColumns();
    for (int row = 0; row < 3; ++row) {
        list->InsertItem(row, "01", "Text");
        list->SetItemBkColor(row, 3, Qt::red);
    }
    const QColor window = list->palette().color(QPalette::Base);
    const QColor odd(245, 245, 245);
    list->ShowGridLines();
    Show();
    list->clearFocus(); // the focused row has a tint of its own
    EXPECT_EQ(DrawnRowColors(list, 3, 3), (std::vector<QColor>{Qt::red, Qt::red, Qt::red}));

    list->SetAlternateRowColors(window, odd);
    list->viewport()->repaint();
    EXPECT_EQ(DrawnRowColors(list, 3, 3), (std::vector<QColor>{window, odd, window}));
    EXPECT_EQ(DrawnRowColors(list, 3, 4), (std::vector<QColor>{window, odd, window}));
}

TEST_F(ReportList, CellTextColoursReachTheDrawing) {
    AddSalesColumns();
    list->InsertItem(0, "01", "Text");
    list->SetItemTextColor(0, 1, Qt::blue);
    const QAbstractItemModel* model = list->model();
    EXPECT_EQ(model->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    list->SetRowTextColor(-1, Qt::green);
    EXPECT_EQ(model->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::green));
    EXPECT_EQ(model->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::green));
}

TEST_F(ReportList, GridLinesAreDrawnBetweenColumns) {
    AddSalesColumns();
    list->InsertItem(0, "01", "Text");
    Show();
    CSortHeaderCtrl* header = list->GetHeaderCtrl();
    const int x = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    const int y = CellCenter(0, 0).y();
    const QColor plain = list->viewport()->grab().toImage().pixelColor(x, y);
    list->ShowGridLines();
    const QColor grid = list->viewport()->grab().toImage().pixelColor(x, y);
    EXPECT_NE(plain, grid);
    EXPECT_EQ(grid.rgb(), list->palette().color(QPalette::Midlight).rgb());
    EXPECT_EQ(list->viewport()->grab().toImage().pixelColor(x, list->viewport()->height() - 2),
              grid);
}

TEST_F(ReportList, SetGetDeleteAndCounts) {
    AddSalesColumns();
    EXPECT_EQ(list->DeleteAllItems(), 0);
    for (int row = 0; row < 4; ++row)
        list->InsertItem(row, QString::number(row));
    EXPECT_TRUE(list->SetItemText(2, 5, QStringLiteral("9,99")));
    EXPECT_FALSE(list->SetItemText(4, 0, QStringLiteral("x")));
    EXPECT_FALSE(list->SetItemText(0, static_cast<int>(kSpalten), QStringLiteral("x")));
    EXPECT_EQ(list->GetItemText(2, 5), QStringLiteral("9,99"));
    EXPECT_EQ(list->GetItemText(7, 0), QString());
    EXPECT_TRUE(list->DeleteItem(1));
    EXPECT_FALSE(list->DeleteItem(3));
    EXPECT_EQ(Column(0), (QStringList{"0", "2", "3"}));
    EXPECT_EQ(list->DeleteAllItems(), 3);
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(ReportList, SelectionQueriesAndItemChanged) {
    AddSalesColumns();
    for (int row = 0; row < 3; ++row)
        list->InsertItem(row, QString::number(row));
    Show();
    QSignalSpy changed(list, &CReportCtrl::itemChanged);
    EXPECT_EQ(list->GetFirstSelectedItem(), -1);
    ClickCell(1, 2);
    EXPECT_EQ(list->GetFirstSelectedItem(), 1);
    EXPECT_EQ(list->GetNextItem(1, CReportCtrl::LVNI_SELECTED), -1);
    EXPECT_EQ(list->GetNextItem(-1, CReportCtrl::LVNI_FOCUSED), 1);
    EXPECT_GT(changed.count(), 0);
    changed.clear();
    EXPECT_TRUE(list->SetItemState(1, 0, CReportCtrl::LVIS_SELECTED));
    EXPECT_EQ(list->GetFirstSelectedItem(), -1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
}

TEST_F(ReportList, DeletingTheSelectedRowLeavesNoSelection) {
    AddSalesColumns();
    for (int row = 0; row < 3; ++row)
        list->InsertItem(row, QString::number(row));
    Show();
    ClickCell(1, 0);
    ASSERT_EQ(list->GetFirstSelectedItem(), 1);
    list->DeleteItem(1);
    EXPECT_EQ(list->GetFirstSelectedItem(), -1);
    ClickCell(0, 0);
    list->DeleteItem(1); // another row: the selection stays with its row
    EXPECT_EQ(list->GetFirstSelectedItem(), 0);
}

TEST_F(ReportList, RightClickSelectsRowAndFocusesList) {
    AddSalesColumns();
    for (int row = 0; row < 3; ++row)
        list->InsertItem(row, QString::number(row));
    auto* other = new QLineEdit(&dialog);
    dialog.layout()->addWidget(other);
    Show();
    other->setFocus();
    ClickCell(2, 3, Qt::RightButton);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(list->GetFirstSelectedItem(), 2);
    // A right click below the last row leaves no row selected.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {},
                      QPoint(5, list->viewport()->height() - 3));
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(list->GetFirstSelectedItem(), -1);
}

TEST_F(ReportList, SpaceBarChangesNothing) {
    AddSalesColumns();
    list->SetCheckboxes(true);
    for (int row = 0; row < 2; ++row)
        list->InsertItem(row, QString::number(row));
    Show();
    list->setFocus();
    list->SetItemState(0, CReportCtrl::LVIS_FOCUSED, CReportCtrl::LVIS_FOCUSED);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->GetFirstSelectedItem(), -1);
    EXPECT_FALSE(list->GetCheck(0));
}

TEST_F(ReportList, HeaderClickAfterDisableSortingDoesNothing) {
    AddSalesColumns();
    for (const char* text : {"b", "c", "a"})
        list->InsertItem(list->GetItemCount(), "01", text);
    Show();
    QSignalSpy sorted(list, &CReportCtrl::reportSorted);
    ASSERT_TRUE(list->IsSortable());
    EXPECT_TRUE(list->DisableSorting());
    EXPECT_FALSE(list->IsSortable());
    ClickHeader(1);
    EXPECT_EQ(Column(1), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(sorted.count(), 0);
    EXPECT_FALSE(list->SortItems(1, true));
    EXPECT_EQ(Column(1), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(list->GetHeaderCtrl()->GetSortColumn(), -1);
}

// The header measures its sections in the face it draws them with: every
// title fits, and the header is as tall as its text needs.
TEST_F(ReportList, HeaderSectionsFitTheirTitles) {
    AddSalesColumns();
    Show();
    const CSortHeaderCtrl* header = list->GetHeaderCtrl();
    const QFontMetrics metrics = header->fontMetrics();
    for (int column = 0; column < header->count(); ++column) {
        const QString title = list->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSizeHint(column), metrics.horizontalAdvance(title)) << column;
    }
    EXPECT_GE(header->height(), metrics.height());
    EXPECT_EQ(header->height(), header->sizeHint().height());
}

TEST_F(ReportList, DisableSortingWithoutHeaderFails) {
    AddSalesColumns();
    list->setHeaderHidden(true);
    EXPECT_FALSE(list->IsSortable());
    EXPECT_FALSE(list->DisableSorting());
}

TEST_F(ReportList, UserDataAndRecordsLiveWithTheirRows) {
    AddSalesColumns();
    list->InsertItem(0, "a");
    list->InsertItem(1, "b");
    EXPECT_TRUE(list->SetItemData(1, 42));
    list->DeleteItem(0);
    EXPECT_EQ(list->GetItemData(0), 42u);
    EXPECT_EQ(list->GetRecord(1), nullptr);
}

// Check boxes: a click on the indicator of column 0 as the given mode treats it.
struct CheckCase {
    const char* name;
    int mode;
    bool startChecked[3];
    int clickedRow;
    bool endChecked[3];
    bool signalled;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckModes : public ReportFixture, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckModes, ClickOnCheckBox) {
    const CheckCase& c = GetParam();
    AddSalesColumns();
    list->SetCheckboxes(true);
    list->SetCheckMode(c.mode);
    for (int row = 0; row < 3; ++row) {
        list->InsertItem(row, QString::number(row), "Text");
        list->SetCheck(row, c.startChecked[row]);
    }
    Show();
    QSignalSpy checkChanged(list, &CReportCtrl::reportCheckChanged);
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = list->visualRect(list->model()->index(c.clickedRow, 0));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());

    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list->GetCheck(row), c.endChecked[row]) << "row " << row;
    ASSERT_EQ(checkChanged.count(), c.signalled ? 1 : 0);
    if (c.signalled) {
        EXPECT_EQ(checkChanged.at(0).at(0).toInt(), c.clickedRow);
        EXPECT_EQ(checkChanged.at(0).at(1).toInt(), int(CReportCtrl::WM_LBUTTONDOWN));
        EXPECT_EQ(list->GetFirstSelectedItem(), c.clickedRow);
        const QColor expected =
            c.endChecked[c.clickedRow] ? QColor(0, 0, 0) : QColor(128, 128, 128);
        EXPECT_EQ(list->GetRecord(c.clickedRow)->arrTextColors[1], expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CheckModes,
                         ::testing::Values(CheckCase{"free_checks",
                                                     CReportCtrl::CHECK_MODE_FREE,
                                                     {true, false, false},
                                                     1,
                                                     {true, true, false},
                                                     true},
                                           CheckCase{"free_unchecks",
                                                     CReportCtrl::CHECK_MODE_FREE,
                                                     {true, false, false},
                                                     0,
                                                     {false, false, false},
                                                     true},
                                           CheckCase{"single_keeps_one",
                                                     CReportCtrl::CHECK_MODE_SINGLE,
                                                     {true, false, true},
                                                     1,
                                                     {false, true, false},
                                                     true},
                                           CheckCase{"frozen_puts_back",
                                                     CReportCtrl::CHECK_MODE_FROZEN,
                                                     {false, true, false},
                                                     1,
                                                     {false, true, false},
                                                     false},
                                           CheckCase{"none_tells_nobody",
                                                     CReportCtrl::CHECK_MODE_NONE,
                                                     {false, false, false},
                                                     2,
                                                     {false, false, true},
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportList, ClickBesideTheCheckBoxChangesNoCheck) {
    AddSalesColumns();
    list->SetCheckboxes(true);
    list->InsertItem(0, "0", "Text");
    Show();
    ClickCell(0, 2);
    EXPECT_FALSE(list->GetCheck(0));
    EXPECT_EQ(list->GetCheckState(0), 0);
}

} // namespace
