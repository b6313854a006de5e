// ProgramEntry: the desktop program.  Prepares Qt for Czech, then the
// program object runs the start-up and the main window until "Konec".
#include "app/DesktopProgram.h"
#include "core/db/Connection.h"
#include "ui/CzechLocale.h"
#include "ui/WindowRules.h"

#include <QApplication>
#include <QDebug>

namespace {

using namespace orv;

// Every window command catches its own errors and shows them (ui/Command.h).
// An exception that still got this far has crossed Qt's event dispatch,
// which Qt does not support: its state may already be wrong, so this only
// logs it for the support, shows no dialog and expects nothing of Qt
// afterwards.
class Application : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const db::DbError& e) {
            qCritical().noquote() << "error escaped a window command:" << e.text();
        } catch (const std::exception& e) {
            qCritical().noquote() << "error escaped a window command:" << e.what();
        } catch (...) {
            qCritical() << "unknown error escaped a window command";
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    ui::PrepareCzechEnvironment();
    Application qapp(argc, argv);
    if (!ui::UseCzech(qapp))
        qWarning("Qt's Czech translation was not found; file dialogs stay in English");
    ui::setProgramNames();
    ui::installMinimiseRule(qapp);

    app::DesktopEnvironment environment;
    environment.programFolder = QApplication::applicationDirPath() + QLatin1Char('/');
    app::DesktopProgram program(environment);
    return program.run();
}
