#pragma once

// Journeys through the real desktop program: the program object that main()
// runs, with its real windows and services, on a private program folder made
// from the build's and a private data folder; only the message port is
// scripted.  A journey is a list of steps, each acting on one window once it
// is the active one; steps read like what a person does.

#include "app/DesktopProgram.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QTableView;

namespace orv::test {

// The name of the main window's "step" (no modal window open).
inline constexpr const char* kMainWindow = "TfrmMain";

class Journey {
public:
    // A program folder with the build's templates, reports and report
    // program; a data folder named in its Vaspo.ini.  The first start
    // installs the sample company DEMO there and opens it.
    Journey();
    ~Journey();
    Journey(const Journey&) = delete;
    Journey& operator=(const Journey&) = delete;

    // Creates the program object and runs its start-up; false (with a test
    // failure) when the program would end.
    bool start();
    // Ends the program as "Konec" does and makes a new program object on
    // the same folders, as the next morning's start.
    bool restart();

    app::DesktopProgram& program() { return *m_program; }
    ScriptedPort& port() { return m_port; }
    const QString& programFolder() const { return m_programFolder; }
    const QString& dataFolder() const { return m_dataFolder; }
    QString tempRoot() const { return m_root.path(); }

    // Queues a step: `action` runs once the window named `window` (its
    // objectName; kMainWindow for the main window with nothing over it) is
    // the active one.  Steps run in order; a step starts after the previous
    // one returned.
    void in(const char* window, std::function<void(QWidget*)> action);
    // Runs the queued steps.  A window that does not come within the time
    // fails the test and closes what is open.  Every window a step opened
    // must be closed again by the end.
    void run();

private:
    void tick();
    void fail(const QString& why);

    TempData m_root;
    QString m_programFolder;
    QString m_dataFolder;
    ScriptedPort m_port;
    std::unique_ptr<app::DesktopProgram> m_program;

    struct Step {
        QString window;
        std::function<void(QWidget*)> action;
    };
    std::deque<Step> m_steps;
    QPointer<QWidget> m_seen; // the awaited window, seen active once
    bool m_inStep = false;
    bool m_failed = false;
    qint64 m_waitingSince = 0;
};

// --- what a person does in a step -------------------------------------------------------------
// Everything that may open a modal window is done after the step returns,
// so that the next step can act on that window.

// Clicks the button named `name` in `window`.
void press(QWidget* window, const char* name);
// Triggers the action named `name` (a menu command) in `window`.
void trigger(QWidget* window, const char* name);
// A key press on the widget named `name` in `window`, or on the window's
// focused widget when `name` is null.
void key(QWidget* window, const char* name, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Selects the whole text of the field named `name` and types `text` as a
// person would, key by key; a one-line field is left with Tab.
void type(QWidget* window, const char* name, const QString& text);

// Types `text` into the widget key by key, Czech letters included.
void typeKeys(QWidget* widget, const QString& text);
// Fills a form as a person does without the mouse: types each text into the
// field that has the focus and moves on with Tab.
void typeAlong(QWidget* window, const QStringList& texts);
// The text of a line edit, label, combo box or spin box named `name`.
QString textOf(QWidget* window, const char* name);
// The grid named `name`: moves its current row to the first row whose
// column `column` shows `text`; false when no row does.
bool selectRow(QWidget* window, const char* grid, int column, const QString& text);
// The text shown in a grid's cell.
QString cell(QWidget* window, const char* grid, int row, int column);
// The column of a grid whose title is `title`, -1 when none.
int columnTitled(QWidget* window, const char* grid, const QString& title);

} // namespace orv::test
