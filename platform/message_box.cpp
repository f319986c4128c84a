#include "platform/message_box.h"

#include <cstdio>

namespace platform {
namespace {

MessagePresenter* g_presenter = nullptr;

MessageIcon ResolveIcon(MessageButtons buttons, MessageIcon icon) {
    if (icon != MessageIcon::Default)
        return icon;
    return buttons == MessageButtons::YesNo ? MessageIcon::Question : MessageIcon::Warning;
}

} // namespace

MessagePresenter* SetMessagePresenter(MessagePresenter* presenter) {
    MessagePresenter* previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

int MessageBox(const QString& text, MessageButtons buttons, MessageIcon icon,
               DefaultButton defaultButton) {
    MessageRequest request{QString::fromUtf16(kApplicationName), text, buttons,
                           ResolveIcon(buttons, icon), defaultButton};
    if (g_presenter)
        return g_presenter->Present(request);
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(request.caption), qUtf8Printable(text));
    return buttons == MessageButtons::YesNo ? IDNO : IDOK;
}

} // namespace platform
