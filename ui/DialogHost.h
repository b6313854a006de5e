#pragma once

// How the logic's dialog requests become windows: each request makes its
// window afresh over the window on top, shows it modally and forgets it;
// a card asks the logic's check before it closes.

#include "ui/Command.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <utility>

namespace orv {
class MessagePort;
}

namespace orv::ui {

// The window a dialog opens over: the modal window on top (a card opened
// from a list opened from a card), else `owner`.
inline QWidget* dialogParent(QWidget* owner) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : owner;
}

// Makes `Window` over the port and dialogParent(owner) and runs its
// exec(args...): true when the user confirmed.
template <class Window, class... Args> bool execWindow(MessagePort& port, QWidget* owner, Args&&... args) {
    Window window(port, dialogParent(owner));
    return window.exec(std::forward<Args>(args)...);
}

// A card's own check on what is typed (it may read the database): `fill`
// writes the typed fields into a copy of the card's data, which `check`
// judges.  When it fails, or a database error stops it, the card stays for
// another try.
template <class Copy, class Fill> bool passesCardCheck(MessagePort& port, const Copy* copy, Fill fill) {
    bool passed = false;
    runCommand(port, [&] {
        Copy typed = copy ? *copy : Copy{};
        fill(typed);
        passed = !copy || !copy->check || copy->check(typed);
    });
    return passed;
}

// A card's OK: closes it when passesCardCheck passes, else the card stays
// with the focus on `retry`.
template <class Copy, class Fill>
void acceptChecked(QDialog* card, MessagePort& port, const Copy* copy, Fill fill, QWidget* retry) {
    if (passesCardCheck(port, copy, fill))
        card->QDialog::accept();
    else
        retry->setFocus(Qt::OtherFocusReason);
}

} // namespace orv::ui
