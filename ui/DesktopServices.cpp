#include "ui/DesktopServices.h"

#include <QDesktopServices>
#include <QUrl>

namespace orv::ui {

bool DesktopServices::openUrl(const QString& url) {
    // The address book hands over only web pages and mail addresses; nothing else reaches the desktop.
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"mailto"))
        return false;
    return QDesktopServices::openUrl(u);
}

bool DesktopServices::openFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace orv::ui
