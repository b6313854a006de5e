#pragma once

// The small pieces every window is built from, made one way: buttons that
// carry their objectName and hint, the OK/Storno row, window-wide keys.

#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QDialog;
class QHBoxLayout;
class QKeySequence;
class QPushButton;
class QTableView;
class QWidget;

namespace orv::ui {

// A button that never becomes the default by taking focus, so Enter keeps
// going to the dialog's OK.  `caption` may carry its mnemonic ("&Přidat").
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});

// A list window's command: clicked or reached by its mnemonic, it never takes
// the focus from the grid, so typing keeps finding rows.
QPushButton* commandButton(QWidget* parent, const char* name, const QString& caption,
                           const QString& hint = {});

// A narrow button beside a field ("...", "x", "@"), as wide as its caption
// and at least as wide as "...".
QPushButton* smallButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});

// A read-only grid of a short code list (sheets, groups, levels): whole rows,
// one at a time, Tab leaves it, the last column takes the width.
QTableView* makeListGrid(QWidget* parent, const char* name);

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption);

// OK (the default, so Enter presses it) and Storno at the bottom right,
// wired to accept and reject.  `ok` receives the OK button when given.
QHBoxLayout* okCancelRow(QDialog* dialog, QPushButton** ok = nullptr);
QHBoxLayout* okCancelRow(QDialog* dialog, const QString& okCaption, QPushButton** ok = nullptr);

// A key that runs `action` anywhere in the owner's window.
QAction* keyAction(QWidget* owner, const QKeySequence& key, std::function<void()> action);
// A named key the caller connects; tests find it by its objectName.
QAction* keyAction(QWidget* owner, const char* name, const QKeySequence& key);

// Gives a narrow button declared in a form the width smallButton gives its own.
void fitSmallButton(QPushButton* button);

} // namespace orv::ui
