#include "ui/TfrmSeznamFirem.h"

#include "core/ProgramSettings.h"
#include "ui/Command.h"
#include "ui/TfrmNastaveni.h"
#include "ui/TfrmVyberLocNet.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orv::ui {

TfrmSeznamFirem::TfrmSeznamFirem(CompanyList& list, MessagePort& port, QWidget* parent)
    : QDialog(parent), m_list(list), m_port(port) {
    setObjectName(QStringLiteral("TfrmSeznamFirem"));
    setWindowTitle(QStringLiteral("Seznam firem"));
    setSizeGripEnabled(true);
    resize(620, 440);

    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("grSeznamFirem"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Název firmy"), QStringLiteral("Databáze")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_grid->setTabKeyNavigation(false);

    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("edtSlozkaData"));
    m_folder->setReadOnly(true);
    QPushButton* chooseFolder = makeButton(this, "btnVyberDatSlozky", QStringLiteral("..."),
                                       QStringLiteral("Změnit umístění datové složky"));
    chooseFolder->setMaximumWidth(40);

    m_ok = makeButton(this, "btnOk", QStringLiteral("Otevřít"), QStringLiteral("Otevřít vybranou firmu"));
    m_ok->setDefault(true);
    QPushButton* cancel =
        makeButton(this, "btnStorno", QStringLiteral("Zavřít"), QStringLiteral("Zavřít toto okno"));
    QPushButton* add = makeButton(this, "btnPridat", QStringLiteral("Přidat novou firmu"), QString());
    m_delete = makeButton(this, "btnVyjmout", QStringLiteral("Vyjmout"), QString());
    m_demo =
        makeButton(this, "btnPridatDemo", QStringLiteral("DEMO"), QStringLiteral("Přidat demonstrační firmu"));
    m_repair = makeButton(this, "btnOpravitDB", QStringLiteral("Opravit databáze"),
                      QStringLiteral("Spustit nástroj \"Správa databází\""));

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Datová složka:"), this));
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(chooseFolder);
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {add, m_delete, m_demo, m_repair})
        commands->addWidget(b);
    commands->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(m_grid, 1);
    layout->addLayout(folderRow);
    layout->addLayout(bottom);

    const auto cmd = [this](auto command) { return guarded(m_port, std::move(command)); };
    connectOnce(m_ok, cmd([this] { closeWith(m_list.ok()); }));
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connectOnce(add, cmd([this] { closeWith(m_list.add()); }));
    connectOnce(m_delete, cmd([this] { m_list.remove(); }));
    connectOnce(m_demo, cmd([this] { m_list.addDemo(); }));
    connectOnce(m_repair, cmd([this] { closeWith(m_list.maintain()); }));
    connectOnce(chooseFolder, cmd([this] { closeWith(m_list.redirectDataFolder()); }));
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, cmd([this] { closeWith(m_list.ok()); }));
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_syncing)
            m_list.setCurrentRow(row);
    });
    m_list.changed = [this] { rowsChanged(); };
    rowsChanged();
    m_grid->setFocus();
}

void TfrmSeznamFirem::closeWith(std::optional<Outcome> outcome) {
    if (!outcome)
        return;
    m_outcome = *outcome;
    accept();
}

void TfrmSeznamFirem::rowsChanged() {
    m_syncing = true;
    const auto& rows = m_list.rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const CompanyRow& row = rows[static_cast<std::size_t>(r)];
        m_grid->setItem(r, 0, new QTableWidgetItem(row.nazev));
        m_grid->setItem(r, 1, new QTableWidgetItem(row.soubor));
    }
    if (m_list.currentRow() >= 0)
        m_grid->setCurrentCell(m_list.currentRow(), 0);
    m_syncing = false;
    m_folder->setText(m_list.dataFolder());
    m_ok->setEnabled(m_list.hasRows());
    m_delete->setEnabled(m_list.hasRows());
    m_repair->setEnabled(m_list.hasRows());
    m_demo->setVisible(m_list.demoVisible());
}

void TfrmSeznamFirem::reject() {
    m_outcome = Outcome::Closed;
    QDialog::reject();
}

// ---------------------------------------------------------------------------

Outcome CompanyListWindows::exec(CompanyList& list) {
    TfrmSeznamFirem window(list, m_port, m_parent);
    window.exec();
    list.changed = [] {};
    return window.outcome();
}

std::optional<QString> CompanyListWindows::askText(const QString& title, const QString& prompt) {
    QInputDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("dlgPotvrzeni"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    fitTextInput(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<DataFolderChoice> CompanyListWindows::chooseDataFolder(const QString& localFolder) {
    TfrmVyberLocNet window(localFolder, m_port, m_parent);
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return DataFolderChoice{window.localChosen(), window.networkFolder()};
}

void CompanyListWindows::showProgramSettings() {
    if (!m_session.programSettings)
        return;
    TfrmNastaveni window(m_port, m_parent);
    ShowProgramSettings(*m_session.programSettings, window);
}

} // namespace orv::ui
