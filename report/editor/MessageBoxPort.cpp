/*
 * Shows every kind of message in a modal QMessageBox titled with the program's name and parented
 * to the owner widget. Each call goes through box(), which blocks in exec() until the user
 * answers.
 */
#include "report/editor/MessageBoxPort.h"

#include <QMessageBox>
#include <QPushButton>

namespace orv::report {

// Returns 1 only when a question is answered with the yes button; the no button, closing the
// dialog, and every plain message give 0.
int MessageBoxPort::box(int icon, const QString& text, bool question) {
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), QStringLiteral("Tiskovač"), text,
                    QMessageBox::NoButton, m_owner);
    if (question) {
        QPushButton* yes = box.addButton(QStringLiteral("Ano"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("Ne"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.exec();
        return box.clickedButton() == yes ? 1 : 0;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return 0;
}

void MessageBoxPort::information(const QString& text) {
    box(QMessageBox::Information, text, false);
}

void MessageBoxPort::warning(const QString& text) {
    box(QMessageBox::Warning, text, false);
}

void MessageBoxPort::error(const QString& text) {
    box(QMessageBox::Critical, text, false);
}

bool MessageBoxPort::question(const QString& text) {
    return box(QMessageBox::Question, text, true) == 1;
}

void MessageBoxPort::informationWindow(const QString& heading, const QStringList& lines) {
    // The heading, a blank line, then one bulleted line per entry.
    QString text = heading + QStringLiteral("\n");
    for (const QString& line : lines)
        text += QStringLiteral("\n• ") + line;
    box(QMessageBox::Information, text, false);
}

} // namespace orv::report
