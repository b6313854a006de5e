#pragma once

#include <QObject>

#include <functional>

class QAbstractButton;
class QApplication;

namespace orv::ui {

// Minimising any window minimises the whole application.
void installMinimiseRule(QApplication& app);

// Runs action on a click, ignoring further clicks while it runs (a modal
// window opened by the action keeps its own event loop going).
void connectOnce(QAbstractButton* button, std::function<void()> action);

} // namespace orv::ui
