#include "controls/check_edit.h"

#include "platform/beep.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>

CCheckEdit* CCheckEdit::s_pReclaiming = nullptr;

namespace {

// A key press counts as typing only when it yields printable characters
// without Ctrl or Meta held: Backspace, Tab, Enter, Escape and the editing
// shortcuts (copy, paste, undo ...) are not typed characters and pass.
bool IsTypedText(const QString& text, Qt::KeyboardModifiers modifiers) {
    if (text.isEmpty() || (modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

bool IsAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// The dialog's Cancel button carries control id 2 (IDCANCEL).
bool IsCancelButton(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) && widget->objectName() == QLatin1String("2");
}

} // namespace

CCheckEdit::CCheckEdit(QWidget* parent) : QLineEdit(parent) {}

CCheckEdit::~CCheckEdit() {
    if (s_pReclaiming == this)
        s_pReclaiming = nullptr;
}

bool CCheckEdit::CheckInput() {
    return true;
}

bool CCheckEdit::PassesFilter(QChar c) const {
    if (m_bNoFilter)
        return true;
    if (m_bAllowLetters && IsAsciiLetter(c))
        return true;
    return m_strAllowedChars.contains(c);
}

bool CCheckEdit::WithinLengthLimit() const {
    if (m_nMaxChars == -1)
        return true;
    const qsizetype length = text().size();
    const qsizetype selected = selectedText().size();
    return length - selected < m_nMaxChars;
}

bool CCheckEdit::AcceptsTypedChar(QChar c) const {
    return PassesFilter(c) && WithinLengthLimit();
}

bool CCheckEdit::TakeTypedChar(QChar c) {
    if (AcceptsTypedChar(c))
        return true;
    platform::MessageBeep();
    return false;
}

void CCheckEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (isReadOnly() || !IsTypedText(typed, event->modifiers())) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (typed.size() == 1) {
        if (TakeTypedChar(typed.front()))
            QLineEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    // Several characters in one event (compose sequences): each is taken or
    // refused on its own, as if typed one after the other.
    for (QChar c : typed) {
        if (TakeTypedChar(c))
            insert(QString(c));
    }
    event->accept();
}

void CCheckEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString committed = event->commitString();
    if (isReadOnly() || committed.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
    for (QChar c : committed) {
        if (c.unicode() >= 0x20 && TakeTypedChar(c))
            insert(QString(c));
    }
    QLineEdit::inputMethodEvent(&withoutCommit);
    event->accept();
}

void CCheckEdit::SelectAllText() {
    // selectAll leaves the cursor at the end, which QLineEdit keeps in view.
    selectAll();
}

void CCheckEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Coming back from another window or a popup is no new entry into the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    SelectAllText();
}

void CCheckEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        SelectAllText();
}

void CCheckEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    if ((s_pReclaiming && s_pReclaiming != this) || m_bReclaimPending)
        return;
    if (CheckInput())
        return;
    RefuseLeaving(QApplication::focusWidget(), reason);
}

void CCheckEdit::RefuseLeaving(QWidget* newFocus, Qt::FocusReason reason) {
    m_bReclaimPending = true;
    if (!IsCancelButton(newFocus) || reason != Qt::MouseFocusReason) {
        QMetaObject::invokeMethod(this, &CCheckEdit::ReclaimFocus, Qt::QueuedConnection);
        return;
    }
    // Cancel must stay clickable. The focus moves before the button sees the
    // press, so look once the press has been delivered: while the button is
    // down, wait for its click to finish, then see whether the dialog is
    // still there.
    QPointer<QAbstractButton> cancel = static_cast<QAbstractButton*>(newFocus);
    QMetaObject::invokeMethod(
        this,
        [this, cancel] {
            if (!cancel || !cancel->isDown()) {
                ReclaimFocus();
                return;
            }
            connect(
                cancel, &QAbstractButton::released, this,
                [this] { QMetaObject::invokeMethod(this, &CCheckEdit::ReclaimFocus, Qt::QueuedConnection); },
                Qt::SingleShotConnection);
        },
        Qt::QueuedConnection);
}

void CCheckEdit::ReclaimFocus() {
    m_bReclaimPending = false;
    if (!isVisible() || !isEnabled())
        return;
    s_pReclaiming = this;
    setFocus(Qt::OtherFocusReason);
    s_pReclaiming = nullptr;
    if (!hasFocus())
        return;
    SelectAllText();
    platform::MessageBeep();
}
