#pragma once

// The desktop program as one object: the main window, the long-lived list
// windows, the services between them and the "Ostatní" menu, wired once.
// main() creates it and runs it; journey tests create it on a temporary
// program folder with a scripted message port and press its buttons.

#include "app/startup/Program.h"
#include "core/Messages.h"

#include <QString>

#include <memory>

namespace orv::ui {
class PrintService;
class TfrmAdresar;
class TfrmMain;
class TfrmNabidky;
class TfrmZasoby;
} // namespace orv::ui

namespace orv::app {

// What a run takes from outside.
struct DesktopEnvironment {
    // The program folder (templates, reports, Vaspo.ini, the report program); ends with "/".
    QString programFolder;
    // Messages and questions; none: Qt's message boxes over the main window.
    MessagePort* port = nullptr;
};

class DesktopProgram {
public:
    explicit DesktopProgram(DesktopEnvironment environment);
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    // The start-up sequence, then the main window shows.  False when the
    // program must end (the message has been shown).
    bool start();
    // start() and the event loop: the process's exit code.
    int run();

    Program& program();
    Session& session();
    MessagePort& port();
    ui::TfrmMain& mainWindow();
    ui::TfrmZasoby& priceList();
    ui::TfrmAdresar& addressList();
    ui::TfrmNabidky& offerList();
    // Exists once start() succeeded.
    ui::PrintService* printService();

private:
    struct Parts;
    void wireMenu();
    std::unique_ptr<Parts> d;
};

} // namespace orv::app
