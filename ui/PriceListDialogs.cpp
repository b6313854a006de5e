#include "ui/PriceListDialogs.h"

#include "pricelist/Groups.h"
#include "pricelist/Items.h"
#include "pricelist/Sheets.h"
#include "ui/Command.h"
#include "ui/DialogHost.h"
#include "ui/QueryModel.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

using namespace orv::pricelist;

namespace orv::ui {

namespace {

// Puts the grid on the query's current row after the model was reset.
void showQueryRow(QTableView* grid, const db::Query& query) {
    if (query.isOpen() && !query.eof()) {
        const QModelIndex index = grid->model()->index(query.position(), 0);
        grid->setCurrentIndex(index);
        grid->scrollTo(index);
    }
}

void syncQueryRow(const QTableView* grid, db::Query& query) {
    const QModelIndex current = grid->currentIndex();
    if (current.isValid() && query.isOpen())
        query.setPosition(current.row());
}

} // namespace

// --- TfrmKartaSkladu --------------------------------------------------------

TfrmKartaSkladu::TfrmKartaSkladu(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmKartaSkladu"));
    setWindowTitle(QStringLiteral("Ceníkový list"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_nazev = new QLineEdit(this);
    m_nazev->setObjectName(QStringLiteral("edtNazev"));
    m_nazev->setMaxLength(30);
    m_nazev->setMinimumWidth(260);
    form->addRow(QStringLiteral("Název listu"), m_nazev);
    layout->addLayout(form);
    layout->addLayout(okCancelRow(this, &m_ok));
}

bool TfrmKartaSkladu::exec(SheetCardCopy& copy, bool readOnly) {
    m_nazev->setText(copy.nazev);
    m_nazev->selectAll();
    m_nazev->setFocus();
    m_ok->setEnabled(!readOnly);
    m_copy = &copy;
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_copy = nullptr;
    if (ok)
        copy.nazev = m_nazev->text();
    return ok;
}

void TfrmKartaSkladu::accept() {
    acceptChecked(
        this, m_port, m_copy, [this](SheetCardCopy& typed) { typed.nazev = m_nazev->text(); }, m_nazev);
}

// --- TfrmKartaSkupiny -------------------------------------------------------

TfrmKartaSkupiny::TfrmKartaSkupiny(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmKartaSkupiny"));
    setWindowTitle(QStringLiteral("Ceníková skupina"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_kod = new QLineEdit(this);
    m_kod->setObjectName(QStringLiteral("edtKod"));
    m_kod->setMaxLength(10);
    m_kod->setMaximumWidth(110);
    m_nazev = new QLineEdit(this);
    m_nazev->setObjectName(QStringLiteral("edtNazev"));
    m_nazev->setMaxLength(50);
    m_nazev->setMinimumWidth(320);
    form->addRow(QStringLiteral("Kód"), m_kod);
    form->addRow(QStringLiteral("Název skupiny"), m_nazev);
    layout->addLayout(form);
    layout->addLayout(okCancelRow(this, &m_ok));
}

bool TfrmKartaSkupiny::exec(GroupCardCopy& copy, bool readOnly) {
    m_kod->setText(copy.kod);
    m_nazev->setText(copy.nazev);
    m_kod->setFocus();
    m_ok->setEnabled(!readOnly);
    m_copy = &copy;
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_copy = nullptr;
    if (ok) {
        copy.kod = m_kod->text();
        copy.nazev = m_nazev->text();
    }
    return ok;
}

void TfrmKartaSkupiny::accept() {
    const auto fill = [this](GroupCardCopy& typed) {
        typed.kod = m_kod->text();
        typed.nazev = m_nazev->text();
    };
    acceptChecked(this, m_port, m_copy, fill, m_nazev);
}

// --- TfrmSklady ---------------------------------------------------------------

TfrmSklady::TfrmSklady(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmSklady"));
    setWindowTitle(QStringLiteral("Seznam listů"));
    resize(420, 340);
    m_grid = makeListGrid(this, "grSklady");

    auto* side = new QVBoxLayout;
    m_add = makeButton(this, "btnPridat", QStringLiteral("Přidat"));
    m_edit = makeButton(this, "btnOpravit", QStringLiteral("Opravit"));
    m_delete = makeButton(this, "btnVyjmout", QStringLiteral("Vyjmout"));
    m_refresh = makeButton(this, "btnObnovit", QStringLiteral("Obnovit"));
    for (QPushButton* b : {m_add, m_edit, m_delete, m_refresh})
        side->addWidget(b);
    side->addSpacing(12);
    m_order = new QLabel(QStringLiteral("Pořadí"), this);
    m_order->setObjectName(QStringLiteral("lblPoradi"));
    m_order->setAlignment(Qt::AlignHCenter);
    side->addWidget(m_order);
    auto* arrows = new QHBoxLayout;
    m_forward = makeButton(this, "btnPosunoutDopredu", QStringLiteral("▲"));
    m_forward->setToolTip(QStringLiteral("Posunout list dopredu"));
    m_backward = makeButton(this, "btnPosunoutDozadu", QStringLiteral("▼"));
    m_backward->setToolTip(QStringLiteral("Posunout list dozadu"));
    arrows->addWidget(m_forward);
    arrows->addWidget(m_backward);
    side->addLayout(arrows);
    side->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(m_grid, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(okCancelRow(this, &m_ok));

    connect(m_add, &QPushButton::clicked, this, [this] { run([](SheetList& l) { l.add(); }); });
    connect(m_edit, &QPushButton::clicked, this, [this] { run([](SheetList& l) { l.edit(); }); });
    connect(m_delete, &QPushButton::clicked, this, [this] { run([](SheetList& l) { l.remove(); }); });
    connect(m_refresh, &QPushButton::clicked, this, [this] { run([](SheetList& l) { l.refresh(); }); });
    connect(m_forward, &QPushButton::clicked, this, [this] { run([](SheetList& l) { l.moveForward(); }); });
    connect(m_backward, &QPushButton::clicked, this, [this] { run([](SheetList& l) { l.moveBackward(); }); });
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmSklady::accept);
    keyAction(this, QKeySequence(Qt::ALT | Qt::Key_P), [this] { m_add->click(); });
    keyAction(this, QKeySequence(Qt::ALT | Qt::Key_O), [this] {
        if (m_edit->isEnabled())
            m_edit->click();
    });
    underlineAltLetter(m_add, QLatin1Char('P'));
    underlineAltLetter(m_edit, QLatin1Char('O'));
    deleteKeyPresses(m_grid, m_delete);
}

bool TfrmSklady::exec(SheetList& list) {
    m_list = &list;
    delete m_model;
    m_model = new QueryModel(list.sheets(), {{QStringLiteral("Nazev"), QStringLiteral("Název")}}, this);
    m_grid->setModel(m_model);
    redraw();
    // Adding at once (mode 2) happens over the visible list.
    QTimer::singleShot(0, this, guarded(m_port, [this] {
                           if (m_list) {
                               m_list->shown();
                               redraw();
                           }
                       }));
    const bool chosen = QDialog::exec() == QDialog::Accepted;
    m_list = nullptr;
    return chosen;
}

void TfrmSklady::accept() {
    if (!m_list || !m_list->buttons().okEnabled)
        return;
    syncQueryRow(m_grid, m_list->sheets());
    QDialog::accept();
}

void TfrmSklady::run(void (*command)(SheetList&)) {
    if (!m_list)
        return;
    runCommand(m_port, [&] {
        syncQueryRow(m_grid, m_list->sheets());
        command(*m_list);
        redraw();
    });
    m_grid->setFocus();
}

void TfrmSklady::redraw() {
    if (!m_list)
        return;
    m_model->reset();
    showQueryRow(m_grid, m_list->sheets());
    const SheetList::Buttons b = m_list->buttons();
    m_refresh->setVisible(b.refreshVisible);
    m_delete->setVisible(b.deleteVisible);
    m_order->setVisible(b.orderVisible);
    m_forward->setVisible(b.orderVisible);
    m_backward->setVisible(b.orderVisible);
    m_edit->setEnabled(b.editEnabled);
    m_delete->setEnabled(b.deleteEnabled);
    m_ok->setEnabled(b.okEnabled);
    m_forward->setEnabled(b.orderEnabled);
    m_backward->setEnabled(b.orderEnabled);
}

// --- TfrmSklSkupiny -------------------------------------------------------------

TfrmSklSkupiny::TfrmSklSkupiny(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmSklSkupiny"));
    setWindowTitle(QStringLiteral("Výběr skladové skupiny"));
    resize(560, 360);
    m_grid = makeListGrid(this, "grSklSkupiny");

    auto* side = new QVBoxLayout;
    QPushButton* add = makeButton(this, "btnPridat", QStringLiteral("Přidat"));
    QPushButton* edit = makeButton(this, "btnOpravit", QStringLiteral("Opravit"));
    side->addWidget(add);
    side->addWidget(edit);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_grid, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(okCancelRow(this, &m_ok));

    auto addGroup = guarded(m_port, [this] {
        if (!m_picker)
            return;
        m_picker->add();
        redraw();
    });
    auto editGroup = guarded(m_port, [this] {
        if (!m_picker)
            return;
        syncFromGrid();
        m_picker->edit();
        redraw();
    });
    connect(add, &QPushButton::clicked, this, addGroup);
    connect(edit, &QPushButton::clicked, this, editGroup);
    keyAction(this, QKeySequence(Qt::ALT | Qt::Key_P), addGroup);
    keyAction(this, QKeySequence(Qt::ALT | Qt::Key_O), editGroup);
    underlineAltLetter(add, QLatin1Char('P'));
    underlineAltLetter(edit, QLatin1Char('O'));
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmSklSkupiny::accept);
}

bool TfrmSklSkupiny::exec(GroupPicker& picker) {
    m_picker = &picker;
    delete m_model;
    m_model = new QueryModel(
        picker.groups(),
        {{QStringLiteral("Nazev"), QStringLiteral("Název")}, {QStringLiteral("Kod"), QStringLiteral("Kód")}},
        this);
    m_grid->setModel(m_model);
    // The name takes the room left once a full ten-character code fits.
    QHeaderView* header = m_grid->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setColumnWidth(1, m_grid->fontMetrics().horizontalAdvance(QString(10, QLatin1Char('W'))) + 16);
    redraw();
    const bool chosen = QDialog::exec() == QDialog::Accepted;
    m_picker = nullptr;
    return chosen;
}

void TfrmSklSkupiny::accept() {
    if (!m_picker || !m_picker->okEnabled())
        return;
    syncFromGrid();
    QDialog::accept();
}

void TfrmSklSkupiny::syncFromGrid() {
    syncQueryRow(m_grid, m_picker->groups());
}

void TfrmSklSkupiny::redraw() {
    m_model->reset();
    showQueryRow(m_grid, m_picker->groups());
    m_ok->setEnabled(m_picker->okEnabled());
    m_grid->setFocus();
}

// --- TfrmPresunZkopiruj -------------------------------------------------------------

TfrmPresunZkopiruj::TfrmPresunZkopiruj(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmPresunZkopiruj"));
    setWindowTitle(QStringLiteral("Hromadné operace"));
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lblText"));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(380);
    layout->addWidget(m_text);

    auto* fields = new QGridLayout;
    auto field = [&](int row, const QString& caption, const char* edit, const char* button, QLabel** label,
                     QLineEdit** line, QPushButton** choose) {
        *label = new QLabel(caption, this);
        *line = new QLineEdit(this);
        (*line)->setObjectName(QLatin1String(edit));
        (*line)->setReadOnly(true);
        *choose = makeButton(this, button, QStringLiteral("..."));
        (*choose)->setFixedWidth(32);
        fields->addWidget(*label, row, 0);
        fields->addWidget(*line, row, 1);
        fields->addWidget(*choose, row, 2);
    };
    field(0, QStringLiteral("List"), "edtList", "btnList", &m_sheetLabel, &m_sheet, &m_sheetChoose);
    field(1, QStringLiteral("Skupina"), "edtSkupina", "btnSkupina", &m_groupLabel, &m_group, &m_groupChoose);
    layout->addLayout(fields);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbPresun"));
    m_progress->setValue(0);
    layout->addWidget(m_progress);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_ok = makeButton(this, "btnOK", QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel = makeButton(this, "btnStorno", QStringLiteral("Storno"));
    m_abort = makeButton(this, "btnPrerusit", QStringLiteral("Přerušit"));
    m_abort->hide();
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    row->addWidget(m_abort);
    layout->addLayout(row);

    connect(m_sheetChoose, &QPushButton::clicked, this, guarded(m_port, [this] {
                if (m_dialog) {
                    m_dialog->chooseSheet();
                    redraw();
                }
            }));
    connect(m_groupChoose, &QPushButton::clicked, this, guarded(m_port, [this] {
                if (m_dialog) {
                    m_dialog->chooseGroup();
                    redraw();
                }
            }));
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (!m_dialog || m_dialog->running())
            return;
        std::optional<MoveMarkedDialog::Outcome> outcome;
        runCommand(m_port, [&] { outcome = m_dialog->accept(*this); });
        if (!outcome) {
            // The move stopped on an error: what was moved stays moved, and
            // the window offers OK and Storno again.
            moveEnded();
            redraw();
            return;
        }
        switch (*outcome) {
        case MoveMarkedDialog::Outcome::Stay:
            redraw();
            // The chooser of the field still empty, ready for Space.
            if (m_sheet->isVisible() && m_sheet->text().isEmpty())
                m_sheetChoose->setFocus(Qt::OtherFocusReason);
            else if (m_group->isVisible() && m_group->text().isEmpty())
                m_groupChoose->setFocus(Qt::OtherFocusReason);
            break;
        case MoveMarkedDialog::Outcome::Moved:
            done(QDialog::Accepted);
            break;
        case MoveMarkedDialog::Outcome::PartlyMoved:
        case MoveMarkedDialog::Outcome::Failed:
            done(QDialog::Rejected);
            break;
        }
    });
    connect(m_cancel, &QPushButton::clicked, this, &TfrmPresunZkopiruj::reject);
    connect(m_abort, &QPushButton::clicked, this, [this] {
        if (m_dialog)
            m_dialog->requestAbort();
    });
}

bool TfrmPresunZkopiruj::exec(MoveMarkedDialog& dialog) {
    m_dialog = &dialog;
    m_text->setText(dialog.text());
    const bool sheet = dialog.sheetFieldVisible();
    const bool group = dialog.groupFieldVisible();
    m_sheetLabel->setVisible(sheet);
    m_sheet->setVisible(sheet);
    m_sheetChoose->setVisible(sheet);
    m_groupLabel->setVisible(group);
    m_group->setVisible(group);
    m_groupChoose->setVisible(group);
    m_progress->setRange(0, std::max(dialog.rowCount(), 1));
    m_progress->setValue(0);
    redraw();
    const bool moved = QDialog::exec() == QDialog::Accepted;
    m_dialog = nullptr;
    return moved;
}

void TfrmPresunZkopiruj::redraw() {
    if (!m_dialog)
        return;
    m_sheet->setText(m_dialog->sheetName());
    m_group->setText(m_dialog->groupName());
}

void TfrmPresunZkopiruj::moveStarted(int maximum) {
    m_ok->hide();
    m_cancel->hide();
    m_sheetChoose->setEnabled(false);
    m_groupChoose->setEnabled(false);
    m_abort->show();
    m_progress->setRange(0, std::max(maximum, 1));
    m_progress->setValue(0);
}

void TfrmPresunZkopiruj::moveEnded() {
    m_abort->hide();
    m_ok->show();
    m_cancel->show();
    m_sheetChoose->setEnabled(true);
    m_groupChoose->setEnabled(true);
}

void TfrmPresunZkopiruj::moveProgressed(int value) {
    m_progress->setValue(value);
    // Called between the move's transactions: paint, and let a click on
    // "Přerušit" through.
    QCoreApplication::processEvents();
}

void TfrmPresunZkopiruj::reject() {
    // While rows move, only "Přerušit" stops the move.
    if (m_dialog && m_dialog->running())
        return;
    QDialog::reject();
}

// --- PriceListDialogs -------------------------------------------------------------------

QWidget* PriceListDialogs::parent() const {
    return dialogParent(m_parent);
}

bool PriceListDialogs::exec(SheetCardCopy& copy, bool readOnly) {
    return execWindow<TfrmKartaSkladu>(m_port, m_parent, copy, readOnly);
}

bool PriceListDialogs::exec(GroupCardCopy& copy, bool readOnly) {
    return execWindow<TfrmKartaSkupiny>(m_port, m_parent, copy, readOnly);
}

bool PriceListDialogs::exec(SheetList& list) {
    return execWindow<TfrmSklady>(m_port, m_parent, list);
}

bool PriceListDialogs::exec(GroupPicker& picker) {
    return execWindow<TfrmSklSkupiny>(m_port, m_parent, picker);
}

bool PriceListDialogs::exec(MoveMarkedDialog& dialog) {
    TfrmPresunZkopiruj window(m_port, parent());
    m_move = &window;
    const bool moved = window.exec(dialog);
    m_move = nullptr;
    return moved;
}

void PriceListDialogs::moveStarted(int maximum) {
    if (m_move)
        m_move->moveStarted(maximum);
}

void PriceListDialogs::moveProgressed(int value) {
    if (m_move)
        m_move->moveProgressed(value);
}

void PriceListDialogs::fill(PriceListViews& views) {
    views.sheetList = this;
    views.sheetCard = this;
    views.groupPicker = this;
    views.groupCard = this;
    views.moveDialog = this;
}

} // namespace orv::ui
