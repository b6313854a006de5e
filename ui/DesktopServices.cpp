#include "ui/DesktopServices.h"

#include <QDesktopServices>
#include <QUrl>

namespace orv::ui {

bool DesktopServices::openUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

bool DesktopServices::openFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace orv::ui
