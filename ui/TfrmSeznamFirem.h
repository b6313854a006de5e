#pragma once

#include "core/Companies.h"
#include "core/Messages.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace orv::ui {

// "Seznam firem": the companies of the data folder with the commands of the
// list; the logic is CompanyList's.
class TfrmSeznamFirem : public QDialog {
    Q_OBJECT
public:
    TfrmSeznamFirem(CompanyList& list, MessagePort& port, QWidget* parent = nullptr);

    void rowsChanged();
    void reject() override;
    // What the window closed with: Closed until a command ends it.
    Outcome outcome() const { return m_outcome; }

private:
    void closeWith(std::optional<Outcome> outcome);

    CompanyList& m_list;
    MessagePort& m_port;
    QTableWidget* m_grid;
    QLineEdit* m_folder;
    QPushButton* m_ok;
    QPushButton* m_delete;
    QPushButton* m_demo;
    QPushButton* m_repair;
    bool m_syncing = false;
    Outcome m_outcome = Outcome::Closed;
};

// The company list's windows for the desktop program.
class CompanyListWindows : public CompanyListViews {
public:
    CompanyListWindows(Session& session, MessagePort& port, QWidget* parent)
        : m_session(session), m_port(port), m_parent(parent) {}

    Outcome exec(CompanyList& list) override;
    std::optional<QString> askText(const QString& title, const QString& prompt) override;
    std::optional<DataFolderChoice> chooseDataFolder(const QString& localFolder) override;
    void showProgramSettings() override;
    void shutDown() override { onShutDown(); }
    void reloadDesktopNotes() override { onReloadNotes(); }

    std::function<void()> onShutDown = [] {};
    std::function<void()> onReloadNotes = [] {};

private:
    Session& m_session;
    MessagePort& m_port;
    QWidget* m_parent;
};

} // namespace orv::ui
