#include "ui/QtMessagePort.h"

#include "ui/TfrmInformace.h"
#include "ui/TfrmWorking.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace orv::ui {

QtMessagePort::QtMessagePort(QWidget* owner) : m_owner(owner) {}

QtMessagePort::~QtMessagePort() {
    delete m_busy;
}

namespace {

// A window that stays on top (the splash) is no parent for a message: the
// message would open over a window that is about to step aside.
bool staysOnTop(const QWidget* w) {
    return w && (w->window()->windowFlags() & Qt::WindowStaysOnTopHint);
}

// Raised and activated once shown, so the window manager puts the message
// above whatever was active before and the keyboard goes to it.
void bringToFront(QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
}

// Without a parent the message goes to the screen the program shows itself on.
void placeOnProgramScreen(QDialog& dialog) {
    if (dialog.parentWidget())
        return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != &dialog) {
            dialog.setScreen(w->screen());
            return;
        }
}

} // namespace

QWidget* QtMessagePort::dialogParent() const {
    QWidget* candidates[] = {QApplication::activeModalWidget(), QApplication::activeWindow(),
                             m_owner && m_owner->isVisible() ? m_owner.data() : nullptr};
    for (QWidget* w : candidates)
        if (w && w->isVisible() && !staysOnTop(w) && w != m_busy)
            return w->window();
    return nullptr;
}

void QtMessagePort::box(int icon, const QString& title, const QString& text) {
    // A message shown over the busy window must not hide behind it.
    const bool busy = m_busy && m_busy->isVisible();
    if (busy)
        m_busy->hide();
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), title, text, QMessageBox::NoButton, dialogParent());
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    placeOnProgramScreen(box);
    bringToFront(box);
    box.exec();
    if (busy)
        m_busy->show();
}

void QtMessagePort::information(const QString& text) {
    box(QMessageBox::Information, QStringLiteral("Informace"), text);
}
void QtMessagePort::warning(const QString& text) {
    box(QMessageBox::Warning, QStringLiteral("Upozornění"), text);
}
void QtMessagePort::error(const QString& text) {
    box(QMessageBox::Critical, QStringLiteral("Chyba"), text);
}

bool QtMessagePort::question(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Dotaz"), text, QMessageBox::NoButton,
                    dialogParent());
    QPushButton* yes = box.addButton(QStringLiteral("&Ano"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Ne"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    placeOnProgramScreen(box);
    bringToFront(box);
    box.exec();
    return box.clickedButton() == yes;
}

void QtMessagePort::informationWindow(const QString& heading, const QStringList& lines) {
    TfrmInformace window(dialogParent());
    window.setContent(heading, lines);
    bringToFront(window);
    window.exec();
}

void QtMessagePort::showBusy(const QString& text, bool abortable) {
    if (!m_busy)
        m_busy = new TfrmWorking(m_owner);
    m_busy->showText(text, abortable);
}

void QtMessagePort::hideBusy() {
    if (m_busy)
        m_busy->hide();
}

} // namespace orv::ui
