#include "controls/sort_header_ctrl.h"

#include "platform/widgets/visual_style.h"

#include <QDataStream>
#include <QPainter>
#include <QStyleOptionHeader>

CSortHeaderCtrl::CSortHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setSortIndicatorShown(false);
}

bool CSortHeaderCtrl::IsThemedLook() {
    return platform::IsAppThemed() || platform::GetWindowsVersionCode() >= 9;
}

void CSortHeaderCtrl::setModel(QAbstractItemModel* newModel) {
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    QHeaderView::setModel(newModel);
    if (!newModel)
        return;
    connect(newModel, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex&, int first, int last) { OnColumnsInserted(first, last); });
    connect(newModel, &QAbstractItemModel::columnsRemoved, this,
            [this](const QModelIndex&, int first, int last) { OnColumnsRemoved(first, last); });
}

// The owner-drawn flag belongs to its header item and moves with it.
void CSortHeaderCtrl::OnColumnsInserted(int first, int last) {
    QSet<int> shifted;
    for (int column : std::as_const(m_ownerDrawn))
        shifted.insert(column >= first ? column + (last - first + 1) : column);
    m_ownerDrawn = shifted;
}

void CSortHeaderCtrl::OnColumnsRemoved(int first, int last) {
    QSet<int> shifted;
    for (int column : std::as_const(m_ownerDrawn)) {
        if (column < first)
            shifted.insert(column);
        else if (column > last)
            shifted.insert(column - (last - first + 1));
    }
    m_ownerDrawn = shifted;
}

void CSortHeaderCtrl::SetSortMark(int column, bool ascending) {
    m_nSortColumn = column;
    m_bSortAscending = ascending;
    if (!IsThemedLook() && column >= 0)
        m_ownerDrawn.insert(column);
    viewport()->update();
}

void CSortHeaderCtrl::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->sortIndicator = QStyleOptionHeader::None;
    if (IsThemedLook() && logicalIndex == m_nSortColumn)
        option->sortIndicator =
            m_bSortAscending ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
}

// Qt measures every section in bold, the face it draws highlighted sections
// with. These never highlight, so they are measured in the face they are drawn
// in; a bold face would be one more font to load before the first window shows.
QSize CSortHeaderCtrl::sectionSizeFromContents(int logicalIndex) const {
    if (!model())
        return QSize();
    ensurePolished();
    QStyleOptionHeader option;
    initStyleOptionForIndex(&option, logicalIndex);
    option.fontMetrics = fontMetrics();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

void CSortHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!IsThemedLook() && m_ownerDrawn.contains(logicalIndex)) {
        DrawItem(painter, rect, logicalIndex);
        return;
    }
    QHeaderView::paintSection(painter, rect, logicalIndex);
}

void CSortHeaderCtrl::DrawItem(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (IsThemedLook())
        return;
    painter->save();
    // Edges as Windows counts them: right and bottom lie just outside.
    const int left = rect.left(), top = rect.top();
    const int right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
    const int d = (bottom - top) / 4;

    QStyleOptionHeader option;
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    painter->fillRect(rect, palette().color(QPalette::Button));
    // The item keeps its raised edge like the items the header draws itself.
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    const bool pressed = option.state & QStyle::State_Sunken;
    const bool sortColumn = logicalIndex == m_nSortColumn;
    int textLeft = left, textTop = top, textRight = right;
    if (pressed) {
        textLeft += 1;
        textTop += 2;
        textRight += 1;
    }
    if (sortColumn)
        textRight -= 3 * d;
    textLeft += d;
    textRight -= d;
    if (textLeft < textRight) {
        const QString text = model()
                                 ? model()
                                       ->headerData(logicalIndex, orientation(), Qt::DisplayRole)
                                       .toString()
                                       .left(255)
                                 : QString();
        const QVariant align =
            model() ? model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole)
                    : QVariant();
        const Qt::Alignment horizontal =
            (align.isValid() ? Qt::Alignment(align.toInt()) : Qt::AlignLeft) &
            Qt::AlignHorizontal_Mask;
        const QRect textRect(textLeft, textTop, textRight - textLeft, bottom - textTop);
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(textRect, horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
                          fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    }

    if (sortColumn) {
        const int boxLeft = right - d - 9, boxRight = right - d;
        const int boxTop = d, boxBottom = bottom - d;
        const int cx = (boxLeft + boxRight) / 2, cy = (boxTop + boxBottom) / 2;
        const QColor shadow = palette().color(QPalette::Dark);
        auto pixel = [&](int x, int y) { painter->fillRect(x, y, 1, 1, shadow); };
        // Rows of 1, 3, 5 and 7 pixels around the centre.
        const int direction = m_bSortAscending ? 1 : -1;
        pixel(cx, cy - 2 * direction);
        for (int step = 1; step <= 3; ++step) {
            const int y = cy + (step - 2) * direction;
            for (int x = cx - step; x <= cx + step; ++x)
                pixel(x, y);
        }
    }
    painter->restore();
}

void CSortHeaderCtrl::Serialize(QDataStream& archive, bool storing) {
    archive.setByteOrder(QDataStream::LittleEndian);
    if (storing) {
        archive << static_cast<qint32>(count());
        for (int column = 0; column < count(); ++column)
            archive << static_cast<qint32>(sectionSize(column));
        return;
    }
    qint32 stored = 0;
    archive >> stored;
    if (stored != count())
        return;
    for (int column = 0; column < count(); ++column) {
        qint32 width = 0;
        archive >> width;
        resizeSection(column, width);
    }
}
