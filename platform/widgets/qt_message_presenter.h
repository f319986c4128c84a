#pragma once

#include "platform/message_box.h"

namespace platform {

// The real boxes: QMessageBox with German button texts (from the loaded Qt
// translation) and the icon the request asks for.
class QtMessagePresenter : public MessagePresenter {
public:
    int Present(const MessageRequest& request) override;
};

// Installs the QMessageBox presenter, QApplication::beep as the sound and the
// desktop's file opener.
void InstallWidgetPlatform();

} // namespace platform
