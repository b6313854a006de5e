#pragma once

#include <QObject>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QApplication;
class QChar;
class QInputDialog;
class QWidget;

namespace orv::ui {

// Names the program "Orvelan".  No display name is set: the window system
// would append it to every title, and the main window's title already
// begins with the program's name.
void setProgramNames();

// Minimising any window minimises the whole application.
void installMinimiseRule(QApplication& app);

// Runs action on a click, ignoring further clicks while it runs (a modal
// window opened by the action keeps its own event loop going).
void connectOnce(QAbstractButton* button, std::function<void()> action);

// The Delete key in a list presses its "Vyjmout" button (while that is
// visible and enabled), so the usual question comes first.
void deleteKeyPresses(QAbstractItemView* list, QAbstractButton* button);

// Underlines the letter of the button's Alt shortcut; the window's own
// action keeps the shortcut, so the button does not claim it a second time.
void underlineAltLetter(QAbstractButton* button, QChar letter);

// The width a window needs for its title to show whole in the title bar
// beside the window's icon and buttons; window managers cut a longer one.
int titleBarWidth(const QWidget* window);

// Widens a text entry dialog (after its input mode is set) so that its
// title shows whole: the dialog keeps itself as narrow as its prompt.
void fitTextInput(QInputDialog& dialog);

} // namespace orv::ui
