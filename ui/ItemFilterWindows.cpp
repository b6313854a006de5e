#include "ui/ItemFilterWindows.h"

#include "pricelist/ItemCard.h"
#include "ui/Command.h"
#include "ui/DialogHost.h"
#include "ui/QueryModel.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pl = orv::pricelist;

namespace orv::ui {

namespace {

QLineEdit* textField(QWidget* parent, const char* name, int maxLength, bool readOnly = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    e->setReadOnly(readOnly);
    return e;
}

// A disabled field is painted in the window's colour, an enabled one in the field colour.
void setFieldEnabled(QWidget* field, bool enabled) {
    field->setEnabled(enabled);
    QPalette p = field->palette();
    const QPalette app = QApplication::palette();
    const QColor base = enabled ? app.color(QPalette::Active, QPalette::Base) : app.color(QPalette::Window);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, base);
    field->setPalette(p);
}

} // namespace

// --- TfrmZasobyFiltr ---------------------------------------------------------------

TfrmZasobyFiltr::TfrmZasobyFiltr(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmZasobyFiltr"));
    setWindowTitle(QStringLiteral("Filtr"));

    m_byPopis = checkBox(this, "chckPopis", QStringLiteral("s popisem položky"));
    m_popis = textField(this, "edtPopis", 50);
    m_popisPart = checkBox(this, "chckPopisCast", QStringLiteral("jen část"));
    m_byKatalog = checkBox(this, "chckKatalog", QStringLiteral("s katalogem"));
    m_katalog = textField(this, "edtKatalog", 20);
    m_katalogPart = checkBox(this, "chckKatalogCast", QStringLiteral("jen část"));
    m_byIdentif = checkBox(this, "chckIdentif", QStringLiteral("s identifikátory"));
    m_identif = textField(this, "edtIdentif", pl::kMaxIdentifierString, true);
    m_identifButton =
        smallButton(this, "btnIdentif", QStringLiteral("..."), QStringLiteral("Úprava identifikátorů"));
    m_byGroup = checkBox(this, "chckCenSkup", QStringLiteral("s cen. skupinou"));
    m_group = textField(this, "edtCenSkup", 10, true);
    m_groupButton =
        smallButton(this, "btnCenSkup", QStringLiteral("..."), QStringLiteral("Výběr cenové skupiny"));
    m_groupClear =
        smallButton(this, "btnCenSkupZrusit", QStringLiteral("x"), QStringLiteral("Zrušení cenové skupiny"));
    m_byDostupnost = checkBox(this, "chckDostupnost", QStringLiteral("s dostupností"));
    m_dostupnost = new QComboBox(this);
    m_dostupnost->setObjectName(QStringLiteral("cbxDostupnost"));
    m_dostupnost->addItems(pl::availabilityCaptions());
    m_active = checkBox(
        this, "chckAktivni",
        QStringLiteral("filtr aktivní (chcete-li vypnout filtr, zrušte zaškrtnutí tohoto přepínače)"));

    auto* box = new QGroupBox(QStringLiteral("Zobrazovat jen položky"), this);
    box->setObjectName(QStringLiteral("gbFiltr"));
    auto* grid = new QGridLayout(box);
    grid->addWidget(m_byPopis, 0, 0);
    grid->addWidget(m_popis, 0, 1);
    grid->addWidget(m_popisPart, 0, 2, 1, 2);
    grid->addWidget(m_byKatalog, 1, 0);
    grid->addWidget(m_katalog, 1, 1);
    grid->addWidget(m_katalogPart, 1, 2, 1, 2);
    grid->addWidget(m_byIdentif, 2, 0);
    grid->addWidget(m_identif, 2, 1);
    grid->addWidget(m_identifButton, 2, 2);
    grid->addWidget(m_byGroup, 3, 0);
    grid->addWidget(m_group, 3, 1);
    grid->addWidget(m_groupButton, 3, 2);
    grid->addWidget(m_groupClear, 3, 3);
    grid->addWidget(m_byDostupnost, 4, 0);
    grid->addWidget(m_dostupnost, 4, 1);
    grid->setColumnMinimumWidth(1, 260);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(m_active);
    layout->addLayout(okCancelRow(this));

    for (QCheckBox* c : {m_byPopis, m_byKatalog, m_byIdentif, m_byGroup, m_byDostupnost})
        connect(c, &QCheckBox::clicked, this, [this] { updateEnabled(); });
    connect(m_identifButton, &QPushButton::clicked, this,
            [this] { run(&ItemFilterDialog::editIdentifiers); });
    connect(m_groupButton, &QPushButton::clicked, this, [this] { run(&ItemFilterDialog::chooseGroup); });
    connect(m_groupClear, &QPushButton::clicked, this, [this] { run(&ItemFilterDialog::clearGroup); });
}

bool TfrmZasobyFiltr::exec(ItemFilterDialog& dialog) {
    m_dialog = &dialog;
    load();
    const bool ok = QDialog::exec() == QDialog::Accepted;
    if (ok)
        store();
    m_dialog = nullptr;
    return ok;
}

void TfrmZasobyFiltr::load() {
    const pl::ItemFilterEntries& e = m_dialog->entries;
    m_byPopis->setChecked(e.byPopis);
    m_popis->setText(e.popis);
    m_popisPart->setChecked(e.popisPart);
    m_byKatalog->setChecked(e.byKatalog);
    m_katalog->setText(e.katalog);
    m_katalogPart->setChecked(e.katalogPart);
    m_byIdentif->setChecked(e.byIdentif);
    m_identif->setText(e.identif);
    m_byGroup->setChecked(e.byGroup);
    m_group->setText(e.groupCode);
    m_byDostupnost->setChecked(e.byDostupnost);
    m_dostupnost->setCurrentIndex(std::clamp(e.dostupnost, 0, m_dostupnost->count() - 1));
    m_active->setChecked(e.active);
    updateEnabled();
}

void TfrmZasobyFiltr::store() {
    pl::ItemFilterEntries& e = m_dialog->entries;
    e.byPopis = m_byPopis->isChecked();
    e.popis = m_popis->text();
    e.popisPart = m_popisPart->isChecked();
    e.byKatalog = m_byKatalog->isChecked();
    e.katalog = m_katalog->text();
    e.katalogPart = m_katalogPart->isChecked();
    e.byIdentif = m_byIdentif->isChecked();
    e.byGroup = m_byGroup->isChecked();
    e.byDostupnost = m_byDostupnost->isChecked();
    e.dostupnost = m_dostupnost->currentIndex();
    e.active = m_active->isChecked();
    // The identifier string and the group come from their buttons, already in the entries.
}

void TfrmZasobyFiltr::updateEnabled() {
    setFieldEnabled(m_popis, m_byPopis->isChecked());
    m_popisPart->setEnabled(m_byPopis->isChecked());
    setFieldEnabled(m_katalog, m_byKatalog->isChecked());
    m_katalogPart->setEnabled(m_byKatalog->isChecked());
    setFieldEnabled(m_identif, m_byIdentif->isChecked());
    m_identifButton->setEnabled(m_byIdentif->isChecked());
    setFieldEnabled(m_group, m_byGroup->isChecked());
    m_groupButton->setEnabled(m_byGroup->isChecked());
    m_groupClear->setEnabled(m_byGroup->isChecked());
    setFieldEnabled(m_dostupnost, m_byDostupnost->isChecked());
}

void TfrmZasobyFiltr::run(void (ItemFilterDialog::*command)()) {
    if (!m_dialog)
        return;
    runCommand(m_port, [&] {
        store();
        (m_dialog->*command)();
    });
    m_identif->setText(m_dialog->entries.identif);
    m_group->setText(m_dialog->entries.groupCode);
}

void TfrmZasobyFiltr::accept() {
    if (!m_dialog)
        return;
    bool passed = false;
    runCommand(m_port, [&] {
        store();
        passed = m_dialog->accept();
    });
    if (passed)
        QDialog::accept();
}

// --- TfrmVyberFiltru ---------------------------------------------------------------

TfrmVyberFiltru::TfrmVyberFiltru(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmVyberFiltru"));
    setWindowTitle(QStringLiteral("Výběr nastavení"));
    resize(420, 320);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grFiltry"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_rename = makeButton(this, "btnOpravitNazev", QStringLiteral("Opravit název"));
    m_delete = makeButton(this, "btnVyjmout", QStringLiteral("Vyjmout"));
    auto* side = new QVBoxLayout;
    side->addWidget(m_rename);
    side->addWidget(m_delete);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_grid, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(okCancelRow(this, &m_ok));

    connect(m_rename, &QPushButton::clicked, this, [this] { run(&NamedSettingChooser::rename); });
    connect(m_delete, &QPushButton::clicked, this, [this] { run(&NamedSettingChooser::remove); });
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmVyberFiltru::accept);
    auto* renameKey = new QAction(this);
    renameKey->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    addAction(renameKey);
    connect(renameKey, &QAction::triggered, this, [this] {
        if (m_rename->isEnabled())
            m_rename->click();
    });
    underlineAltLetter(m_rename, QLatin1Char('O'));
}

bool TfrmVyberFiltru::exec(NamedSettingChooser& chooser) {
    m_chooser = &chooser;
    delete m_model;
    m_model = new QueryModel(chooser.settings(), {{QStringLiteral("Nazev"), QStringLiteral("Název")}}, this);
    m_grid->setModel(m_model);
    redraw();
    m_grid->setFocus();
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_chooser = nullptr;
    return ok;
}

void TfrmVyberFiltru::run(void (NamedSettingChooser::*command)()) {
    if (!m_chooser)
        return;
    runCommand(m_port, [&] {
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid())
            m_chooser->settings().setPosition(current.row());
        (m_chooser->*command)();
    });
    redraw();
    m_grid->setFocus();
}

void TfrmVyberFiltru::redraw() {
    m_model->reset();
    const db::Query& q = m_chooser->settings();
    if (!q.eof())
        m_grid->setCurrentIndex(m_model->index(q.position(), 0));
    const NamedSettingChooser::Buttons b = m_chooser->buttons();
    m_ok->setEnabled(b.okEnabled);
    m_rename->setEnabled(b.renameEnabled);
    m_delete->setEnabled(b.deleteEnabled);
}

void TfrmVyberFiltru::accept() {
    if (!m_chooser || !m_chooser->buttons().okEnabled)
        return;
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid())
        m_chooser->settings().setPosition(current.row());
    if (!m_chooser->settings().eof())
        QDialog::accept();
}

// --- TfrmVyberFiltruDetail -----------------------------------------------------------

TfrmVyberFiltruDetail::TfrmVyberFiltruDetail(MessagePort& port, QWidget* parent)
    : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmVyberFiltruDetail"));
    setWindowTitle(QStringLiteral("Nastavení"));
    m_name = textField(this, "edtNazev", pl::kMaxSettingName);
    m_name->setMinimumWidth(320);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Název"), m_name);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancelRow(this));
}

bool TfrmVyberFiltruDetail::exec(QString& name, const std::function<bool(const QString&)>& check) {
    m_check = check;
    m_name->setText(name);
    m_name->setFocus();
    const bool ok = QDialog::exec() == QDialog::Accepted;
    if (ok)
        name = m_name->text();
    m_check = {};
    return ok;
}

void TfrmVyberFiltruDetail::accept() {
    bool passed = false;
    runCommand(m_port, [&] { passed = !m_check || m_check(m_name->text()); });
    if (passed)
        QDialog::accept();
    else
        m_name->setFocus();
}

// --- ItemFilterDialogs -----------------------------------------------------------------

QWidget* ItemFilterDialogs::parent() const {
    return dialogParent(m_parent);
}

bool ItemFilterDialogs::exec(ItemFilterDialog& dialog) {
    return execWindow<TfrmZasobyFiltr>(m_port, m_parent, dialog);
}

bool ItemFilterDialogs::exec(NamedSettingChooser& chooser) {
    return execWindow<TfrmVyberFiltru>(m_port, m_parent, chooser);
}

bool ItemFilterDialogs::exec(QString& name, const std::function<bool(const QString&)>& check) {
    TfrmVyberFiltruDetail window(m_port, parent());
    return window.exec(name, check);
}

} // namespace orv::ui
