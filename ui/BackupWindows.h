#pragma once

#include "backup/BackupWindow.h"
#include "core/Messages.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace orv::ui {

using backup::BackupWindow;
using backup::RestoreChoice;

// "Zálohování": the backup page and the restore page (no visible tabs, the
// menu entry picks the page), the progress bar and the commands; the logic
// is BackupWindow's.
class TfrmZalohovani : public QDialog {
    Q_OBJECT
public:
    TfrmZalohovani(BackupWindow& window, MessagePort& port, QWidget* parent = nullptr);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void chooseFolder(QLineEdit* field);

    BackupWindow& m_window;
    MessagePort& m_port;
    QStackedWidget* m_pages;
    QLabel* m_agendaName;
    QCheckBox* m_backupStandard;
    QCheckBox* m_backupShared;
    QLineEdit* m_backupFolder;
    QPushButton* m_backupBrowse;
    QCheckBox* m_restoreStandard;
    QLineEdit* m_restoreFolder;
    QPushButton* m_restoreBrowse;
    QTableWidget* m_grid;
    QProgressBar* m_progress;
    QPushButton* m_ok;
    QPushButton* m_back;
    QPushButton* m_delete;
    bool m_syncing = false;
    bool m_shownOnce = false;
};

// "Obnova ze záložní kopie": which parts of the archive to restore.
class TfrmZalObnov : public QDialog {
    Q_OBJECT
public:
    TfrmZalObnov(const RestoreChoice& initial, MessagePort& port, QWidget* parent = nullptr);
    RestoreChoice choice() const;

private:
    RestoreChoice m_initial;
    MessagePort& m_port;
    QCheckBox* m_company;
    QCheckBox* m_global;
    QCheckBox* m_forms;
};

// The backup windows for the desktop program.
class BackupWindows : public backup::BackupViews {
public:
    BackupWindows(MessagePort& port, QWidget* parent) : m_port(port), m_parent(parent) {}
    bool exec(BackupWindow& window) override;
    std::optional<RestoreChoice> chooseRestore(const RestoreChoice& initial) override;

private:
    MessagePort& m_port;
    QWidget* m_parent;
};

} // namespace orv::ui
