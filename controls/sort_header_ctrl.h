#pragma once

#include <QHeaderView>
#include <QSet>

class QDataStream;

// Column header of the report list that can show which column the rows were
// last sorted by, and in which direction. The mark is changed only through
// SetSortMark; a click on the header does not move it.
//
// Two looks: themed (the style's own sort indicator, pointing up for
// ascending) and classic, when the application runs with Qt's "Windows"
// style: items that once carried the mark are drawn by DrawItem, the sort
// column with a hand-drawn triangle of 1, 3, 5 and 7 pixels.
class CSortHeaderCtrl : public QHeaderView {
    Q_OBJECT

public:
    explicit CSortHeaderCtrl(QWidget* parent = nullptr);

    void SetSortMark(int column, bool ascending);
    int GetSortColumn() const { return m_nSortColumn; }
    bool IsSortAscending() const { return m_bSortAscending; }
    bool IsOwnerDrawn(int column) const { return m_ownerDrawn.contains(column); }

    // Column widths: a 32-bit count and one 32-bit width per column, little
    // endian. Loading applies them only when the count matches the columns.
    void Serialize(QDataStream& archive, bool storing);

    void setModel(QAbstractItemModel* model) override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    // Draws an owner-drawn item in the classic look.
    virtual void DrawItem(QPainter* painter, const QRect& rect, int logicalIndex) const;

private:
    static bool IsThemedLook();
    void OnColumnsInserted(int first, int last);
    void OnColumnsRemoved(int first, int last);

    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
    QSet<int> m_ownerDrawn; // HDF_OWNERDRAW items, by column
};
