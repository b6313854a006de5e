#include "addressbook/Desktop.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

#include <sys/stat.h>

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

bool hasSpaceOrControl(const QString& text) {
    for (const QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}

// Suffixes of files that start a program, or hand one its commands, when
// they are opened: desktop entries, scripts, packages and executables of
// other systems that a compatibility layer may run.
bool hasProgramSuffix(const QString& path) {
    static const QStringList suffixes{
        QStringLiteral("desktop"),  QStringLiteral("directory"), QStringLiteral("kdelnk"),
        QStringLiteral("sh"),       QStringLiteral("bash"),      QStringLiteral("zsh"),
        QStringLiteral("csh"),      QStringLiteral("ksh"),       QStringLiteral("fish"),
        QStringLiteral("run"),      QStringLiteral("bin"),       QStringLiteral("appimage"),
        QStringLiteral("py"),       QStringLiteral("pyw"),       QStringLiteral("pl"),
        QStringLiteral("rb"),       QStringLiteral("php"),       QStringLiteral("jar"),
        QStringLiteral("deb"),      QStringLiteral("rpm"),       QStringLiteral("snap"),
        QStringLiteral("flatpak"),  QStringLiteral("flatpakref"), QStringLiteral("exe"),
        QStringLiteral("com"),      QStringLiteral("bat"),       QStringLiteral("cmd"),
        QStringLiteral("msi"),      QStringLiteral("ps1"),       QStringLiteral("vbs"),
        QStringLiteral("vbe"),      QStringLiteral("js"),        QStringLiteral("jse"),
        QStringLiteral("wsf"),      QStringLiteral("wsh"),       QStringLiteral("hta"),
        QStringLiteral("scr"),      QStringLiteral("pif"),       QStringLiteral("cpl"),
        QStringLiteral("lnk"),      QStringLiteral("url"),       QStringLiteral("reg"),
        QStringLiteral("command"),  QStringLiteral("application")};
    return suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

} // namespace

QString UrlToOpen(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty() || hasSpaceOrControl(t))
        return {};
    if (!hasScheme(t))
        t.prepend(QStringLiteral("http://"));
    const QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    return t;
}

bool IsPlainMailAddress(const QString& address) {
    if (address.isEmpty() || address.startsWith(QLatin1Char('-')) || hasSpaceOrControl(address))
        return false;
    static const QString forbidden = QStringLiteral("?&,;:%#<>()[]\\\"'/=!*{}|^`~$");
    for (const QChar c : address)
        if (forbidden.contains(c))
            return false;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
        return false;
    const QString domain = address.mid(at + 1);
    return !domain.startsWith(QLatin1Char('.')) && !domain.startsWith(QLatin1Char('-')) &&
           !domain.endsWith(QLatin1Char('.')) && !domain.contains(QLatin1String(".."));
}

void OpenUrl(Desktop& desktop, MessagePort& port, const QString& text) {
    if (text.trimmed().isEmpty())
        return;
    const QString url = UrlToOpen(text);
    if (url.isEmpty()) {
        port.warning(QStringLiteral("Adresu \"%1\" nelze otevřít: jako internetovou adresu lze otevřít jen "
                                    "webovou stránku (http:// nebo https://).")
                         .arg(text.trimmed()));
        return;
    }
    desktop.openUrl(url);
}

void SendMailTo(Desktop& desktop, MessagePort& port, const QString& address) {
    const QString a = address.trimmed();
    if (!a.isEmpty() && !IsPlainMailAddress(a)) {
        port.warning(QStringLiteral("E-mailovou adresu \"%1\" nelze použít: zadejte jednu adresu ve tvaru "
                                    "jmeno@firma.cz (bez mezer, čárek a znaků jako ? nebo &).")
                         .arg(a));
        return;
    }
    desktop.openUrl(QStringLiteral("mailto:") + a);
}

bool MayRunAProgram(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 0111) != 0)
        return true;
    if (hasProgramSuffix(path))
        return true;
    // What the desktop would see in it, whatever its name says.
    static const QStringList programTypes{
        QStringLiteral("application/x-executable"),   QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),  QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"), QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-java-archive"), QStringLiteral("application/x-executable-script")};
    const QMimeDatabase types;
    for (const QMimeType& type : {types.mimeTypeForFile(path, QMimeDatabase::MatchExtension),
                                  types.mimeTypeForFile(path, QMimeDatabase::MatchContent)})
        for (const QString& t : programTypes)
            if (type.inherits(t))
                return true;
    return false;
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
    // The file the path really names, links followed: that is what is shown and opened.
    const QString real = QFileInfo(path).canonicalFilePath();
    struct stat st {};
    if (real.isEmpty() || ::stat(QFile::encodeName(real).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        port.warning(QStringLiteral("%1 není běžný soubor (ale např. složka, zařízení nebo roura) - nelze ho "
                                    "otevřít.")
                         .arg(path));
        return;
    }
    QStringList doubts;
    if (!LiesDirectlyIn(target.ownerFolder, real))
        doubts << QStringLiteral("Dokument leží mimo sdílenou složku dokumentů.");
    if (MayRunAProgram(real))
        doubts << QStringLiteral("Dokument je program, skript nebo zástupce programu - jeho otevřením se "
                                 "může spustit.");
    if (!doubts.isEmpty() &&
        !port.question(doubts.join(QLatin1Char(' ')) +
                       QStringLiteral("\n\nSkutečné umístění souboru:\n%1\n\nOpravdu ho chcete otevřít ?").arg(real)))
        return;
    if (!desktop.openFile(real))
        port.information(QStringLiteral("Se souborem %1 není asociován žádný program.").arg(path));
}

} // namespace orv::addressbook
