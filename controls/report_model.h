#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <vector>

// The record every row of the report list carries: the item data the caller
// attached, and one text colour and one background colour per column, always
// exactly as many as the list has columns.
struct ReportItemData {
    quintptr dwUserData = 0;
    std::vector<QColor> arrTextColors;
    std::vector<QColor> arrBkColors;
};

// The rows and columns behind CReportCtrl. Rows are held by pointer so that
// inserting, deleting and reordering moves pointers, never cell texts; a
// cell is found by row and column index in constant time.
class ReportModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum ColumnFormat { kLeft = 0, kRight = 1, kCenter = 2 };

    explicit ReportModel(QObject* parent = nullptr);
    ~ReportModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Columns: a new column gets an empty cell and a colour slot in every row.
    void InsertColumn(int column, const QString& heading, int format, const QColor& text, const QColor& background);
    void RemoveColumn(int column);
    int ColumnFormat(int column) const;
    static Qt::Alignment AlignmentOf(int format);

    // Rows: texts beyond the column count are dropped, missing ones are empty.
    void InsertRow(int row, std::span<const QString> texts, const QColor& text, const QColor& background);
    void RemoveRow(int row);
    void RemoveAllRows();

    const QString& Text(int row, int column) const;
    void SetText(int row, int column, const QString& text);
    ReportItemData& Record(int row) { return m_rows[row]->record; }
    const ReportItemData& Record(int row) const { return m_rows[row]->record; }
    void CellColorsChanged(int row); // -1: every row

    // -1 without check box, 0 unchecked, 1 checked.
    int CheckState(int row) const { return m_rows[row]->checkState; }
    void SetCheckState(int row, int state);
    void SetAllCheckStates(int state);

    // Puts rows first .. first + order.size() - 1 into the given order
    // (order[k] = the row that moves to position first + k); selection and
    // current row follow their rows.
    void ReorderRows(int first, const std::vector<int>& order);

    // With alternation on, rows show these backgrounds instead of their cells' own.
    void SetAlternation(bool on, const QColor& even, const QColor& odd);

private:
    struct Row {
        QStringList texts;
        int checkState = -1;
        ReportItemData record;
    };
    struct Column {
        QString heading;
        int format = kLeft;
    };

    std::vector<std::unique_ptr<Row>> m_rows;
    std::vector<Column> m_columns;
    bool m_bAlternate = false;
    QColor m_clrEven;
    QColor m_clrOdd;
};
