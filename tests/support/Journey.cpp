#include "tests/support/Journey.h"

#include "core/MountCheck.h"
#include "ui/TfrmMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#ifndef ORVELAN_PROGRAM_DIR
#error "ORVELAN_PROGRAM_DIR: the build's program folder"
#endif

namespace orv::test {

namespace {

constexpr qint64 kStepTimeoutMs = 20000;

// Start-up looks at the mount of the data folder; the temporary folder's
// file system must not decide what the journey sees.
QString localDiskOnly() {
    return QStringLiteral("22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n");
}

bool copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

QWidget* activeWindowNamed(const QString& name) {
    QWidget* modal = QApplication::activeModalWidget();
    if (name == QLatin1String(kMainWindow)) {
        if (modal)
            return nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }
    if (modal && modal->isVisible() && modal->objectName() == name)
        return modal;
    return nullptr;
}

QString activeName() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal->objectName() : QStringLiteral("(main window)");
}

template <typename T> T* childNamed(QWidget* window, const char* name) {
    T* c = window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!c)
        ADD_FAILURE() << "no " << name << " in " << (window ? window->objectName().toStdString() : "(none)");
    return c;
}

} // namespace

void typeKeys(QWidget* widget, const QString& text) {
    // QTest::keyClicks loses every letter outside Latin-1 (ě, č, ř…); a
    // keyboard sends such a letter as text with no key code of its own.
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        const Qt::Key k = u < 128 ? static_cast<Qt::Key>(QChar(u).toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, k, QString(ch), Qt::NoModifier);
    }
}

Journey::Journey() {
    m_programFolder = m_root.path() + QStringLiteral("program/");
    m_dataFolder = m_root.path() + QStringLiteral("data/");
    const QString build = QStringLiteral(ORVELAN_PROGRAM_DIR);
    EXPECT_TRUE(copyTree(build + QStringLiteral("/Res"), m_programFolder + QStringLiteral("Res")));
    // The report program and the file reader run from the program folder,
    // as installed.
    for (const QString helper : {QStringLiteral("tiskovac"), QStringLiteral("orvelan-reader")})
        EXPECT_TRUE(QFile::link(build + QLatin1Char('/') + helper, m_programFolder + helper));
    QDir().mkpath(m_dataFolder);
    QFile ini(m_programFolder + QStringLiteral("Vaspo.ini"));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[PATH]\nDataPath=" + m_dataFolder.toUtf8() + "\n");
    ini.close();
    // The program's temporary work files stay inside this journey.
    const QString tmp = m_root.path() + QStringLiteral("tmp");
    QDir().mkpath(tmp);
    qputenv("TMPDIR", tmp.toUtf8());
    setMountTableReader(localDiskOnly);
}

Journey::~Journey() {
    m_program.reset();
    setMountTableReader(nullptr);
}

bool Journey::start() {
    app::DesktopEnvironment environment;
    environment.programFolder = m_programFolder;
    environment.port = &m_port;
    m_program = std::make_unique<app::DesktopProgram>(environment);
    const bool started = m_program->start();
    EXPECT_TRUE(started) << m_port.shown().join(QLatin1Char('\n')).toStdString();
    return started;
}

bool Journey::restart() {
    // "Konec": the main window's close runs the shut-down.
    m_program->mainWindow().close();
    m_program.reset();
    return start();
}

void Journey::in(const char* window, std::function<void(QWidget*)> action) {
    m_steps.push_back({QLatin1String(window), std::move(action)});
}

void Journey::fail(const QString& why) {
    ADD_FAILURE() << why.toStdString();
    m_failed = true;
    m_steps.clear();
}

void Journey::tick() {
    if (m_inStep)
        return;
    if (m_failed || m_steps.empty()) {
        // The journey is over: whatever is still open is closed, innermost first.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (QDateTime::currentMSecsSinceEpoch() - m_waitingSince > kStepTimeoutMs) {
                if (!m_failed)
                    fail(QStringLiteral("window %1 was left open at the end of the journey")
                             .arg(activeName()));
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->done(QDialog::Rejected);
                else
                    modal->close();
            }
        }
        return;
    }
    Step& step = m_steps.front();
    QWidget* window = activeWindowNamed(step.window);
    if (!window) {
        m_seen = nullptr;
        if (QDateTime::currentMSecsSinceEpoch() - m_waitingSince > kStepTimeoutMs)
            fail(QStringLiteral("window %1 did not open (active: %2); messages:\n%3")
                     .arg(step.window, activeName(), m_port.shown().join(QLatin1Char('\n'))));
        return;
    }
    // A window that closes hands the activity back before its modal loop has
    // returned, and the code after that loop (taking the choice) has not run
    // yet: the step waits for a second look, which comes from the outer loop.
    if (m_seen != window) {
        m_seen = window;
        return;
    }
    m_seen = nullptr;
    Step current = std::move(step);
    m_steps.pop_front();
    // Shortcuts and focus changes reach only the active window, and the
    // offscreen platform activates a new window later, if at all.
    QApplication::setActiveWindow(window);
    m_inStep = true;
    current.action(window);
    m_inStep = false;
    m_waitingSince = QDateTime::currentMSecsSinceEpoch();
}

void Journey::run() {
    m_failed = false;
    m_waitingSince = QDateTime::currentMSecsSinceEpoch();
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
    timer.start();
    // The steps run from the timer, inside whatever modal loops they open;
    // this loop ends once they are all done and every window is closed.
    QEventLoop loop;
    QTimer done;
    done.setInterval(20);
    QObject::connect(&done, &QTimer::timeout, [this, &loop] {
        if ((m_steps.empty() || m_failed) && !m_inStep && !QApplication::activeModalWidget())
            loop.quit();
    });
    done.start();
    loop.exec();
}

// --- steps ---------------------------------------------------------------------------------------

void press(QWidget* window, const char* name) {
    QAbstractButton* b = childNamed<QAbstractButton>(window, name);
    if (!b)
        return;
    EXPECT_TRUE(b->isEnabled() && b->isVisible()) << name << " cannot be pressed";
    QPointer<QAbstractButton> button(b);
    QTimer::singleShot(0, b, [button] {
        if (button)
            button->click();
    });
}

void trigger(QWidget* window, const char* name) {
    QAction* a = childNamed<QAction>(window, name);
    if (!a)
        return;
    EXPECT_TRUE(a->isEnabled()) << name << " is disabled";
    QPointer<QAction> action(a);
    QTimer::singleShot(0, a, [action] {
        if (action)
            action->trigger();
    });
}

void key(QWidget* window, const char* name, int k, Qt::KeyboardModifiers modifiers) {
    QWidget* target = name ? childNamed<QWidget>(window, name) : window->focusWidget();
    if (!target)
        target = window;
    QPointer<QWidget> w(target);
    QTimer::singleShot(0, target, [w, k, modifiers] {
        if (w)
            QTest::keyClick(w, static_cast<Qt::Key>(k), modifiers);
    });
}

void typeAlong(QWidget* window, const QStringList& texts) {
    for (const QString& text : texts) {
        QWidget* field = window->focusWidget();
        if (!field) {
            ADD_FAILURE() << "no field has the focus in " << window->objectName().toStdString();
            return;
        }
        typeKeys(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }
}

void type(QWidget* window, const char* name, const QString& text) {
    QWidget* field = childNamed<QWidget>(window, name);
    if (!field)
        return;
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    else
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    typeKeys(field, text);
    // A number field reads its text when the focus leaves it, as after a person's Tab.
    if (qobject_cast<QLineEdit*>(field))
        QTest::keyClick(field, Qt::Key_Tab);
}

QString textOf(QWidget* window, const char* name) {
    QWidget* w = childNamed<QWidget>(window, name);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return spin->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    return {};
}

bool selectRow(QWidget* window, const char* grid, int column, const QString& text) {
    QTableView* view = childNamed<QTableView>(window, grid);
    if (!view)
        return false;
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, column);
        if (model->data(index).toString() == text) {
            view->setFocus();
            view->setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

QString cell(QWidget* window, const char* grid, int row, int column) {
    QTableView* view = childNamed<QTableView>(window, grid);
    if (!view)
        return {};
    return view->model()->data(view->model()->index(row, column)).toString();
}

int columnTitled(QWidget* window, const char* grid, const QString& title) {
    QTableView* view = childNamed<QTableView>(window, grid);
    if (!view)
        return -1;
    QAbstractItemModel* model = view->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == title)
            return c;
    return -1;
}

} // namespace orv::test
