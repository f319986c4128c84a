#include "platform/widgets/qt_message_presenter.h"

#include "platform/beep.h"
#include "platform/widgets/desktop_file_opener.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {
namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
    case MessageIcon::Default:
        break;
    }
    return QMessageBox::Warning;
}

} // namespace

int QtMessagePresenter::Present(const MessageRequest& request) {
    QMessageBox box(ToQtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    if (request.buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(request.defaultButton == DefaultButton::Second ? QMessageBox::No
                                                                            : QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}

void InstallWidgetPlatform() {
    static QtMessagePresenter presenter;
    SetMessagePresenter(&presenter);
    SetBeepHandler([] { QApplication::beep(); });
    static DesktopFileOpener opener;
    SetFileOpener(&opener);
}

} // namespace platform
