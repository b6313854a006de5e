#include "ui/WindowRules.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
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

int titleBarWidth(const QWidget* window) {
    // Title bars draw their text in bold; icon, buttons and frame take the
    // rest (measured with the usual window managers' themes).
    constexpr int kDecorations = 140;
    QFont bold = window->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + kDecorations;
}

void fitTextInput(QInputDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>();
    if (!edit)
        return;
    int margins = 0;
    if (const QLayout* layout = dialog.layout()) {
        const QMargins m = layout->contentsMargins();
        margins = m.left() + m.right();
    }
    // The entry sets the width (the prompt is laid out beside it anyway):
    // the dialog's layout keeps the window to its contents.
    edit->setMinimumWidth(std::max(edit->minimumWidth(), titleBarWidth(&dialog) - margins));
}

} // namespace orv::ui
