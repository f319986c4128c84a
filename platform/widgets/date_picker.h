#pragma once

#include <QDateEdit>

namespace platform {

// The date-time control of a dialog template: a date with a drop-down
// calendar. Tab leaves the control as in any other dialog field instead of
// walking through day, month and year (the arrow keys and the mouse do that).
// The calendar opens aligned to the control's right edge, where its button
// is, as the template's style asks.
class DatePicker : public QDateEdit {
    Q_OBJECT

public:
    explicit DatePicker(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AlignCalendarRight(QWidget* popup) const;
};

} // namespace platform
