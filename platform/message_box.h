#pragma once

#include <QString>

namespace platform {

// The caption of every box the module shows.
inline constexpr char16_t kApplicationName[] = u"Saldino für Amazon® Marketplace";

// Result codes as the dialogs and boxes report them.
enum DialogResult { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

enum class MessageButtons { Ok, YesNo };
// Default: exclamation for OK boxes, question mark for Yes/No boxes.
enum class MessageIcon { Default, Warning, Information, Question };
// Which button Enter presses; the second (No) where Yes could do harm.
enum class DefaultButton { First, Second };

struct MessageRequest {
    QString caption;
    QString text;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::Warning;
    DefaultButton defaultButton = DefaultButton::First;
};

// Shows a box and returns IDOK, IDYES or IDNO. Replaceable so that tests can
// record what the user would have seen and answer as scripted.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual int Present(const MessageRequest& request) = 0;
};

// Installs a presenter (not owned) and returns the one before it. With none
// installed, boxes go to standard error and are answered OK / No.
MessagePresenter* SetMessagePresenter(MessagePresenter* presenter);

// A modal box with the application name as caption.
int MessageBox(const QString& text, MessageButtons buttons = MessageButtons::Ok,
               MessageIcon icon = MessageIcon::Default,
               DefaultButton defaultButton = DefaultButton::First);

} // namespace platform
