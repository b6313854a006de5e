#include "ui/BackupWindows.h"

#include "ui/Command.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

// Help pages open once the help subsystem arrives.
QPushButton* helpButton(QWidget* parent) {
    QPushButton* help = makeButton(parent, "btnNapoveda", QStringLiteral("Nápověda"));
    help->setEnabled(false);
    help->setToolTip(QStringLiteral("Nápověda (připravuje se)"));
    return help;
}

} // namespace

TfrmZalohovani::TfrmZalohovani(BackupWindow& window, MessagePort& port, QWidget* parent)
    : QDialog(parent), m_window(window), m_port(port) {
    setObjectName(QStringLiteral("TfrmZalohovani"));
    setWindowTitle(QStringLiteral("Zálohování"));
    resize(640, window.restorePage() ? 480 : 360);

    auto* banner =
        new QLabel(QStringLiteral("Zálohování dat. Nastavte požadované parametry a stiskněte tlačítko OK. "
                                  "Více informací získáte v Nápovědě."),
                   this);
    banner->setObjectName(QStringLiteral("lblBanner"));
    banner->setWordWrap(true);
    banner->setMargin(8);
    banner->setAutoFillBackground(true);
    QPalette bannerPalette = banner->palette();
    bannerPalette.setColor(QPalette::Window, bannerPalette.color(QPalette::Base));
    banner->setPalette(bannerPalette);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcZalohovani"));

    // The backup page.
    auto* create = new QWidget(m_pages);
    create->setObjectName(QStringLiteral("tsVytvoreni"));
    auto* intro = new QLabel(QStringLiteral("Tato funkce provede zálohu aktuální firmy, tzn."), create);
    intro->setWordWrap(true);
    m_agendaName = new QLabel(create);
    m_agendaName->setObjectName(QStringLiteral("lblAgendaName"));
    QFont bold = m_agendaName->font();
    bold.setBold(true);
    m_agendaName->setFont(bold);
    auto* outro =
        new QLabel(QStringLiteral("do určené složky na disku. Chcete-li zálohovat i společná data (seznam "
                                  "uživatelů, poznámky na ploše, PSČ a upravené tiskové formuláře), "
                                  "zaškrtněte volbu „provést také zálohu společných dat“."),
                   create);
    outro->setWordWrap(true);
    m_backupStandard =
        checkBox(create, "chckProvestdoStand", QStringLiteral("zálohu provést do standardní složky"));
    m_backupShared =
        checkBox(create, "chckProvestSpolecne", QStringLiteral("provést také zálohu společných dat"));
    m_backupFolder = new QLineEdit(create);
    m_backupFolder->setObjectName(QStringLiteral("edtProvestSlozka"));
    m_backupBrowse = makeButton(create, "btnProvestSlozka", QStringLiteral("..."));
    m_backupBrowse->setToolTip(QStringLiteral("Vybrat složku"));
    m_backupBrowse->setMaximumWidth(40);
    auto* createLayout = new QVBoxLayout(create);
    createLayout->addWidget(intro);
    createLayout->addWidget(m_agendaName);
    createLayout->addWidget(outro);
    createLayout->addSpacing(8);
    createLayout->addWidget(m_backupStandard);
    createLayout->addWidget(m_backupShared);
    createLayout->addWidget(new QLabel(QStringLiteral("Složka pro zálohování"), create));
    auto* createFolder = new QHBoxLayout;
    createFolder->addWidget(m_backupFolder, 1);
    createFolder->addWidget(m_backupBrowse);
    createLayout->addLayout(createFolder);
    createLayout->addStretch(1);

    // The restore page.
    auto* restore = new QWidget(m_pages);
    restore->setObjectName(QStringLiteral("tsObnoveni"));
    m_restoreStandard = checkBox(restore, "chckObnovitZeStand",
                                 QStringLiteral("záložní soubory načítat ze standardní složky"));
    m_restoreFolder = new QLineEdit(restore);
    m_restoreFolder->setObjectName(QStringLiteral("edtObnovitSlozka"));
    m_restoreBrowse = makeButton(restore, "btnObnovitSlozka", QStringLiteral("..."));
    m_restoreBrowse->setToolTip(QStringLiteral("Vybrat složku"));
    m_restoreBrowse->setMaximumWidth(40);
    m_grid = new QTableWidget(0, 4, restore);
    m_grid->setObjectName(QStringLiteral("grZalSoubory"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Soubor"), QStringLiteral("Firma"),
                                       QStringLiteral("Datum a čas"), QStringLiteral("Vytvořil")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setTabKeyNavigation(false);
    auto* restoreLayout = new QVBoxLayout(restore);
    restoreLayout->addWidget(m_restoreStandard);
    restoreLayout->addWidget(new QLabel(QStringLiteral("Záložní soubory načítat ze složky"), restore));
    auto* restoreFolder = new QHBoxLayout;
    restoreFolder->addWidget(m_restoreFolder, 1);
    restoreFolder->addWidget(m_restoreBrowse);
    restoreLayout->addLayout(restoreFolder);
    restoreLayout->addWidget(m_grid, 1);

    m_pages->addWidget(create);
    m_pages->addWidget(restore);
    m_pages->setCurrentIndex(window.restorePage() ? 1 : 0);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbZaloha"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    m_ok = makeButton(this, "btnOK", QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_back = makeButton(this, "btnZpet", QStringLiteral("Zpět"));
    m_delete = makeButton(this, "btnVyjmout", QStringLiteral("Smazat zálohu"));
    m_delete->setVisible(window.restorePage());
    QPushButton* help = helpButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_back);
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);

    m_agendaName->setText(window.companyDisplayName());
    m_backupStandard->setChecked(window.standardFolder());
    m_backupShared->setChecked(window.sharedData());
    m_restoreStandard->setChecked(window.standardFolder());

    const auto cmd = [this](auto command) { return guarded(m_port, std::move(command)); };
    connectOnce(m_ok, cmd([this] {
                    if (m_window.ok())
                        accept();
                }));
    connect(m_back, &QPushButton::clicked, this, &TfrmZalohovani::reject);
    connectOnce(m_delete, cmd([this] { m_window.DeleteBackup(); }));
    for (QCheckBox* standard : {m_backupStandard, m_restoreStandard})
        connect(standard, &QCheckBox::clicked, this,
                cmd([this](bool checked) { m_window.setStandardFolder(checked); }));
    connect(m_backupShared, &QCheckBox::toggled, this,
            [this](bool checked) { m_window.setSharedData(checked); });
    for (QLineEdit* field : {m_backupFolder, m_restoreFolder})
        connect(field, &QLineEdit::textEdited, this,
                cmd([this](const QString& text) { m_window.setFolderText(text); }));
    connect(m_backupBrowse, &QPushButton::clicked, this, [this] { chooseFolder(m_backupFolder); });
    connect(m_restoreBrowse, &QPushButton::clicked, this, [this] { chooseFolder(m_restoreFolder); });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_syncing)
            m_window.setCurrentRow(row);
    });
    m_window.changed = [this] { refresh(); };
    m_window.progressChanged = [this](int percent) {
        m_progress->setValue(percent);
        // The window paints and the busy window's "<zrušit>" is heard here.
        QApplication::processEvents();
    };
}

void TfrmZalohovani::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    runCommand(m_port, [this] { m_window.shown(); });
}

void TfrmZalohovani::reject() {
    // While an archive is written or restored the window stays.
    if (!m_window.working())
        QDialog::reject();
}

void TfrmZalohovani::chooseFolder(QLineEdit* field) {
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Vyberte složku"), field->text());
    if (folder.isEmpty())
        return;
    field->setText(folder);
    runCommand(m_port, [&] { m_window.setFolderText(folder); });
}

void TfrmZalohovani::refresh() {
    m_syncing = true;
    for (QLineEdit* field : {m_backupFolder, m_restoreFolder}) {
        if (field->text() != m_window.folderText())
            field->setText(m_window.folderText());
        field->setEnabled(m_window.folderEditable());
    }
    m_backupBrowse->setEnabled(m_window.folderEditable());
    m_restoreBrowse->setEnabled(m_window.folderEditable());
    m_backupStandard->setChecked(m_window.standardFolder());
    m_restoreStandard->setChecked(m_window.standardFolder());
    const auto& rows = m_window.rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const backup::BackupRow& row = rows[static_cast<std::size_t>(r)];
        m_grid->setItem(r, 0, new QTableWidgetItem(row.soubor));
        m_grid->setItem(r, 1, new QTableWidgetItem(row.agendaName));
        m_grid->setItem(r, 2, new QTableWidgetItem(row.datumCas));
        m_grid->setItem(r, 3, new QTableWidgetItem(row.vytvoril));
    }
    if (m_window.currentRow() >= 0)
        m_grid->setCurrentCell(m_window.currentRow(), 0);
    m_progress->setValue(m_window.progress());
    m_ok->setEnabled(m_window.okEnabled());
    m_delete->setEnabled(m_window.okEnabled() && !rows.empty());
    m_syncing = false;
}

TfrmZalObnov::TfrmZalObnov(const RestoreChoice& initial, MessagePort& port, QWidget* parent)
    : QDialog(parent), m_initial(initial), m_port(port) {
    setObjectName(QStringLiteral("TfrmZalObnov"));
    setWindowTitle(QStringLiteral("Obnova ze záložní kopie"));

    auto* warning = new QLabel(QStringLiteral("Upozornění: aktuální data budou nenávratně ztracena !"), this);
    warning->setObjectName(QStringLiteral("lblUpozorneni"));
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    QPalette red = warning->palette();
    red.setColor(QPalette::WindowText, QColor(0xb0, 0, 0));
    warning->setPalette(red);

    auto* company = new QGroupBox(QStringLiteral("Databáze firmy"), this);
    auto* active = new QLabel(initial.activeCompany, company);
    active->setObjectName(QStringLiteral("lblActAgendaName"));
    active->setFont(bold);
    auto* archived = new QLabel(initial.archiveCompany, company);
    archived->setObjectName(QStringLiteral("lblZalAgendaName"));
    archived->setFont(bold);
    m_company = checkBox(company, "chckObnovitFirmu",
                         QStringLiteral("obnovit databázi firmy (přepsat aktivní firmu záložní kopií)"));
    m_company->setChecked(initial.company);
    auto* companyLayout = new QGridLayout(company);
    companyLayout->addWidget(new QLabel(QStringLiteral("Aktivní firma:"), company), 0, 0);
    companyLayout->addWidget(active, 0, 1);
    companyLayout->addWidget(new QLabel(QStringLiteral("Firma ze zálohy:"), company), 1, 0);
    companyLayout->addWidget(archived, 1, 1);
    companyLayout->addWidget(m_company, 2, 0, 1, 2);
    companyLayout->setColumnStretch(1, 1);

    auto* shared = new QGroupBox(QStringLiteral("Společná data"), this);
    m_global = checkBox(
        shared, "chckObnovGlobal",
        QStringLiteral("obnovit globální databázi (poznámky na ploše, seznam uživatelů a PSČ, ...)"));
    m_forms = checkBox(shared, "chckObnovFRM", QStringLiteral("obnovit upravené tiskové formuláře"));
    m_global->setChecked(false);
    m_forms->setChecked(false);
    m_global->setEnabled(initial.globalEnabled);
    m_forms->setEnabled(initial.formsEnabled);
    auto* sharedLayout = new QVBoxLayout(shared);
    sharedLayout->addWidget(m_global);
    sharedLayout->addWidget(m_forms);

    QPushButton* ok = makeButton(this, "btnOK", QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton* back = makeButton(this, "btnZpet", QStringLiteral("Zpět"));
    QPushButton* help = helpButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(back);
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(company);
    layout->addWidget(shared);
    layout->addLayout(buttons);

    connectOnce(ok, guarded(m_port, [this] {
                    if (backup::ConfirmRestoreChoice(choice(), m_port))
                        accept();
                }));
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

RestoreChoice TfrmZalObnov::choice() const {
    RestoreChoice c = m_initial;
    c.company = m_company->isChecked();
    c.global = m_global->isEnabled() && m_global->isChecked();
    c.forms = m_forms->isEnabled() && m_forms->isChecked();
    return c;
}

bool BackupWindows::exec(BackupWindow& window) {
    TfrmZalohovani dialog(window, m_port, m_parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    window.changed = [] {};
    window.progressChanged = [](int) {};
    return accepted;
}

std::optional<RestoreChoice> BackupWindows::chooseRestore(const RestoreChoice& initial) {
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_parent;
    TfrmZalObnov dialog(initial, m_port, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

} // namespace orv::ui
