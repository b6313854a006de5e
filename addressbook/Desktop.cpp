#include "addressbook/Desktop.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace orv::addressbook {

namespace {

// A scheme is letters, digits, "+", "-" and "." after a letter, then ":".
// "www.firma.cz:8080" and "localhost:8080" name a host and a port, not a
// scheme: a scheme with a dot, or one followed by digits only, counts only
// when "//" follows.
bool hasScheme(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = scheme.match(text);
    if (!m.hasMatch())
        return false;
    const QString rest = m.captured(2);
    if (rest.startsWith(QLatin1String("//")))
        return true;
    static const QRegularExpression port(QStringLiteral("^\\d+(/.*)?$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    return !m.captured(1).contains(QLatin1Char('.')) && !port.match(rest).hasMatch();
}

} // namespace

QString UrlToOpen(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || hasScheme(t))
        return t;
    return QStringLiteral("http://") + t;
}

void OpenUrl(Desktop& desktop, const QString& text) {
    const QString url = UrlToOpen(text);
    if (!url.isEmpty())
        desktop.openUrl(url);
}

void SendMailTo(Desktop& desktop, const QString& address) {
    desktop.openUrl(QStringLiteral("mailto:") + address.trimmed());
}

void OpenDocumentFile(Desktop& desktop, MessagePort& port, const DocumentLinkTarget& target) {
    if (!target.refusal.isEmpty()) {
        port.error(target.refusal);
        return;
    }
    const QString& path = target.path;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        port.warning(QStringLiteral("Soubor %1 neexistuje!").arg(path));
        return;
    }
    if (!desktop.openFile(path))
        port.information(QStringLiteral("Se souborem %1 není asociován žádný program.").arg(path));
}

} // namespace orv::addressbook
