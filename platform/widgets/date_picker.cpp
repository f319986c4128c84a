#include "platform/widgets/date_picker.h"

#include <QChildEvent>
#include <QScreen>

namespace platform {

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {}

bool DatePicker::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

// QDateEdit makes its calendar window when it first opens and places it at
// the left edge; the window is a child of this control, so it is watched
// from the moment it is added and moved each time it is shown.
void DatePicker::childEvent(QChildEvent* event) {
    QDateEdit::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow())
            AlignCalendarRight(widget);
    }
    return QDateEdit::eventFilter(watched, event);
}

// Right edge on the control's right edge, below it; kept on the screen.
void DatePicker::AlignCalendarRight(QWidget* popup) const {
    const QPoint bottomRight = mapToGlobal(QPoint(width(), height()));
    QPoint topLeft(bottomRight.x() - popup->width(), bottomRight.y());
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        topLeft.setX(std::max(topLeft.x(), available.left()));
        if (topLeft.y() + popup->height() > available.bottom() + 1)
            topLeft.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
    }
    popup->move(topLeft);
}

} // namespace platform
