#pragma once

// Driving modal windows from a widget test: a modal window runs its own
// event loop, so the test acts on it from a timer once it is up.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace orv::test {

// Runs `action` once the modal window named `name` is the active one: its
// objectName, or for Qt's own boxes, which carry none, its class name
// ("QMessageBox").  The window may come late (after a database step, a
// process start); one that never comes fails the test and closes what is open.
inline void onModal(const char* name, std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, name = QString::fromLatin1(name), action] {
        QWidget* modal = QApplication::activeModalWidget();
        const auto named = [&name](const QWidget* w) {
            return w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className()) == name
                                             : w->objectName() == name;
        };
        if (modal && modal->isVisible() && named(modal)) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            // Shortcuts and focus changes reach only the active window, and
            // the offscreen platform activates a new window later, if at all.
            QApplication::setActiveWindow(modal);
            action(modal);
        } else if (clock->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            ADD_FAILURE() << "window " << name.toStdString() << " did not open";
            if (modal)
                static_cast<QDialog*>(modal)->done(0);
        }
    });
    timer->start();
}

// The child named `name`; a missing one fails the test.
template <typename T> T* child(QObject* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace orv::test
