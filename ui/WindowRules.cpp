#include "ui/WindowRules.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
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

void setProgramNames() {
    QApplication::setApplicationName(QStringLiteral("Orvelan"));
    QApplication::setDesktopFileName(QStringLiteral("orvelan"));
}

void installMinimiseRule(QApplication& app) {
    app.installEventFilter(new MinimiseAll(&app));
}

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

void deleteKeyPresses(QAbstractItemView* list, QAbstractButton* button) {
    auto* action = new QAction(list);
    action->setObjectName(QStringLiteral("acDeleteKey"));
    action->setShortcut(QKeySequence(Qt::Key_Delete));
    action->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(action);
    QObject::connect(action, &QAction::triggered, button, [button] {
        if (button->isVisible() && button->isEnabled())
            button->click();
    });
}

void underlineAltLetter(QAbstractButton* button, QChar letter) {
    QString text = button->text();
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const qsizetype at = text.indexOf(letter, 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    text.insert(at, QLatin1Char('&'));
    button->setText(text);
    button->setShortcut(QKeySequence());
}

} // namespace orv::ui
