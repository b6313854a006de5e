#include "ui/WindowRules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <memory>

namespace orv::ui {

namespace {

class MinimiseAll : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && !m_busy) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->isWindow() && w->isMinimized()) {
                m_busy = true;
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top != w && top->isVisible() && !top->isMinimized())
                        top->showMinimized();
                m_busy = false;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_busy = false;
};

} // namespace

void installMinimiseRule(QApplication& app) { app.installEventFilter(new MinimiseAll(&app)); }

void connectOnce(QAbstractButton* button, std::function<void()> action) {
    auto running = std::make_shared<bool>(false);
    QObject::connect(button, &QAbstractButton::clicked, button, [running, action = std::move(action)] {
        if (*running)
            return;
        *running = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{*running};
        action();
    });
}

} // namespace orv::ui
