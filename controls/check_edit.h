#pragma once

#include <QLineEdit>
#include <QString>
#include <QTimer>

// Edit field that lets through only characters from a configured set and can
// limit how long typing may make the text. The owner reads and writes the text
// as with any QLineEdit; textChanged reaches the owner as usual.
//
// When the field is left, CheckInput decides whether the text may stay. A
// refusal takes the focus back (queued, because Qt reports the focus loss
// while the focus is already moving), selects the whole text and beeps.
//
// Decisions about leaving the field:
// - Switching to another window (or a popup such as the field's own context
//   menu opening) is not leaving the field: no check, and coming back keeps
//   caret and selection as they were.
// - The focus moving to the dialog's Cancel button (control id 2, IDCANCEL)
//   may complete the click first: when the dialog is gone afterwards, nothing
//   is refused; when it is still open, the field takes the focus back then.
// - A field that is taking the focus back never makes the field it takes the
//   focus from refuse in turn, so two refusing fields cannot bounce the focus
//   between each other.
// - When the field cannot get the focus back (hidden, disabled, its window
//   closed), nothing happens, not even the beep.
//
// A refused character or a refused text is answered with the beep and, as
// the beep is muted on most desktops, a tinted frame around the field for a
// moment.
class CCheckEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CCheckEdit(QWidget* parent = nullptr);
    ~CCheckEdit() override;

    // When nonzero, the ASCII letters A-Z and a-z pass besides the allowed characters.
    int m_bAllowLetters = 0;
    // When nonzero, every character passes; only the length limit applies.
    int m_bNoFilter = 0;
    // Typing may not make the text longer than this; -1 means no limit.
    int m_nMaxChars = -1;
    // The characters that may be typed.
    QString m_strAllowedChars;

    // Called when the field is left; false keeps the focus in the field.
    // This base accepts everything and changes nothing.
    virtual bool CheckInput();

    // Whether one typed character would be taken now (filter, then length
    // limit against the current text and selection). Beeps nothing.
    bool AcceptsTypedChar(QChar c) const;

    // Whether the field shows its refusal frame right now.
    bool IsFlashing() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool PassesFilter(QChar c) const;
    bool WithinLengthLimit() const;
    // Takes one typed character through filter and limit, beeping on refusal.
    bool TakeTypedChar(QChar c);
    // The beep, and the frame that shows the refusal where the beep is muted.
    void SignalRefusal();
    void SelectAllText();
    void RefuseLeaving(QWidget* newFocus, Qt::FocusReason reason);
    void ReclaimFocus();

    // Set while this field takes the focus back; see the class comment.
    static CCheckEdit* s_pReclaiming;
    bool m_bReclaimPending = false;
    QTimer m_timerFlash;
};
