#include "platform/widgets/visual_style.h"

#include <QApplication>
#include <QStyle>

namespace platform {

bool IsAppThemed() {
    const QStyle* style = QApplication::style();
    return !style || style->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;
}

int GetWindowsVersionCode() {
    return 0;
}

} // namespace platform
