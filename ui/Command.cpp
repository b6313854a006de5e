/*
 * Reports a failed window command by logging the text, then having the port hide the busy window
 * and show the text: a database error keeps its own text, and anything else gets a generic
 * unexpected-error prefix.
 */
#include "ui/Command.h"

#include "core/db/Connection.h"

#include <QDebug>

namespace orv::ui {

namespace {

void show(MessagePort& port, const QString& text) {
    qWarning().noquote() << "command failed:" << text;
    // The port itself may throw, and nothing may escape here, because runCommand is noexcept.
    try {
        port.hideBusy();
        port.error(text);
    } catch (const std::exception& e) {
        // Even the message could not be shown; the log keeps it.
        qCritical().noquote() << "the error message failed too:" << e.what();
    }
}

} // namespace

void commandFailed(MessagePort& port, const std::exception& error) {
    if (const auto* db = dynamic_cast<const db::DbError*>(&error)) {
        show(port, db->text());
        return;
    }
    show(port, QStringLiteral("Při provádění příkazu došlo k neočekávané chybě: ") +
                   QString::fromLocal8Bit(error.what()));
}

void commandFailed(MessagePort& port) {
    show(port, QStringLiteral("Při provádění příkazu došlo k neočekávané chybě."));
}

} // namespace orv::ui
