#include "ui/IdentifierWindows.h"

#include "ui/Command.h"
#include "ui/DialogHost.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pl = orv::pricelist;

namespace orv::ui {

// --- TfrmEditorIdentif -----------------------------------------------------------

TfrmEditorIdentif::TfrmEditorIdentif(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmEditorIdentif"));
    setWindowTitle(QStringLiteral("Editor položek"));
    resize(440, 360);
    m_codes = new QListWidget(this);
    m_codes->setObjectName(QStringLiteral("grIdentif"));
    m_add = makeButton(this, "btnPridat", QStringLiteral("Přidat"),
                       QStringLiteral("Přidat nový ze seznamu identifikátorů (Alt+P nebo F3)"));
    m_remove = makeButton(this, "btnVyjmout", QStringLiteral("Vyjmout"),
                          QStringLiteral("Vyjmout položku z tohoto seznamu (Alt+V nebo Delete)"));
    auto* help = new QLabel(pl::identifierEditorHelpText(), this);
    help->setObjectName(QStringLiteral("lblNapoveda"));
    help->setWordWrap(true);

    auto* side = new QVBoxLayout;
    side->addWidget(m_add);
    side->addWidget(m_remove);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_codes, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(help);
    QPushButton* ok = nullptr;
    layout->addLayout(okCancelRow(this, &ok));

    connect(m_add, &QPushButton::clicked, this, [this] { run(&IdentifierEditor::add); });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (m_remove->isEnabled())
            run(&IdentifierEditor::remove);
    });
    keyAction(this, QKeySequence(Qt::ALT | Qt::Key_P), [this] { m_add->click(); });
    keyAction(this, QKeySequence(Qt::Key_F3), [this] { m_add->click(); });
    keyAction(this, QKeySequence(Qt::ALT | Qt::Key_V), [this] { m_remove->click(); });
    underlineAltLetter(m_add, QLatin1Char('P'));
    underlineAltLetter(m_remove, QLatin1Char('V'));
    deleteKeyPresses(m_codes, m_remove);
}

bool TfrmEditorIdentif::exec(IdentifierEditor& editor) {
    m_editor = &editor;
    redraw();
    m_codes->setFocus();
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_editor = nullptr;
    return ok;
}

void TfrmEditorIdentif::run(void (IdentifierEditor::*command)()) {
    if (!m_editor)
        return;
    runCommand(m_port, [&] {
        m_editor->current = m_codes->currentRow();
        (m_editor->*command)();
    });
    redraw();
    m_codes->setFocus();
}

void TfrmEditorIdentif::redraw() {
    m_codes->clear();
    if (!m_editor)
        return;
    m_codes->addItems(m_editor->codes());
    if (m_editor->current >= 0 && m_editor->current < m_codes->count())
        m_codes->setCurrentRow(m_editor->current);
    m_remove->setEnabled(m_editor->removeEnabled());
}

void TfrmEditorIdentif::accept() {
    if (!m_editor)
        return;
    bool passed = false;
    runCommand(m_port, [&] { passed = m_editor->accept(); });
    if (passed)
        QDialog::accept();
}

// --- TfrmSezIdentif ----------------------------------------------------------------

TfrmSezIdentif::TfrmSezIdentif(MessagePort& port, QWidget* parent)
    : CodeListWindow(port, "TfrmSezIdentif", QStringLiteral("Seznam identifikátorů"), "grSezIdentif",
                     QString(), parent) {
    m_refresh->hide();
    m_help->hide();
    m_add->setToolTip(QStringLiteral("Přidat nový identifikátor (Alt+P nebo F3)"));
    m_edit->setToolTip(QStringLiteral("Opravit identifikátor (Alt+O)"));
    keyAction(this, QKeySequence(Qt::Key_F3), [this] { m_add->click(); });
}

bool TfrmSezIdentif::exec(IdentifierList& list) {
    Commands c;
    c.query = [&list]() -> db::Query& { return list.identifiers(); };
    c.activate = [&list] { return list.buttons().okEnabled && !list.identifiers().eof(); };
    c.add = [&list] { list.add(); };
    c.edit = [&list] { list.edit(); };
    c.remove = [&list] { list.remove(); };
    c.refresh = [] {};
    c.redrawButtons = [this, &list] {
        const IdentifierList::Buttons b = list.buttons();
        m_ok->setEnabled(b.okEnabled);
        m_edit->setEnabled(b.editEnabled);
        m_delete->setEnabled(b.deleteEnabled);
    };
    attach(std::move(c), QStringLiteral("Popis"));
    return runExec();
}

// --- TfrmIdentifDetail ---------------------------------------------------------------

TfrmIdentifDetail::TfrmIdentifDetail(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmIdentifDetail"));
    setWindowTitle(QStringLiteral("Identifikátor"));
    m_zkratka = new QLineEdit(this);
    m_zkratka->setObjectName(QStringLiteral("edtZkratka"));
    m_zkratka->setMaxLength(pl::kMaxIdentifierCode);
    m_zkratka->setMaximumWidth(140);
    // The code is upper case as it is typed.
    connect(m_zkratka, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = m_zkratka->cursorPosition();
            m_zkratka->setText(upper);
            m_zkratka->setCursorPosition(cursor);
        }
    });
    m_nazev = new QLineEdit(this);
    m_nazev->setObjectName(QStringLiteral("edtNazev"));
    m_nazev->setMaxLength(50);
    m_nazev->setMinimumWidth(320);
    m_nepouzivat = new QCheckBox(QStringLiteral("nepoužívat v \"rozpisu identifikátorů\" v nabídce"), this);
    m_nepouzivat->setObjectName(QStringLiteral("chckNepouzivat"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Zkratka"), m_zkratka);
    form->addRow(QStringLiteral("Název"), m_nazev);
    form->addRow(QString(), m_nepouzivat);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancelRow(this, &m_ok));
}

bool TfrmIdentifDetail::exec(IdentifierCardCopy& copy, bool readOnly) {
    m_readOnly = readOnly;
    m_zkratka->setText(copy.zkratka);
    m_nazev->setText(copy.popis);
    m_nepouzivat->setChecked(copy.nepouzivat);
    m_ok->setEnabled(!readOnly);
    m_zkratka->setFocus();
    m_copy = &copy;
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_copy = nullptr;
    if (ok) {
        copy.zkratka = m_zkratka->text();
        copy.popis = m_nazev->text();
        copy.nepouzivat = m_nepouzivat->isChecked();
    }
    return ok;
}

void TfrmIdentifDetail::accept() {
    if (m_readOnly)
        return;
    bool passed = false;
    runCommand(m_port, [&] {
        IdentifierCardCopy typed = m_copy ? *m_copy : IdentifierCardCopy{};
        typed.zkratka = m_zkratka->text();
        typed.popis = m_nazev->text();
        typed.nepouzivat = m_nepouzivat->isChecked();
        passed = !typed.check || typed.check(typed);
        // The trimmed code goes back into the field.
        m_zkratka->setText(typed.zkratka);
    });
    if (!passed) {
        m_zkratka->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::accept();
}

// --- TfrmRozpisIdentif -----------------------------------------------------------------

bool TfrmRozpisIdentif::s_sumMarked = false;

TfrmRozpisIdentif::TfrmRozpisIdentif(MessagePort& port, bool purchasePricesVisible, QWidget* parent)
    : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmRozpisIdentif"));
    setWindowTitle(QStringLiteral("Rozpis identifikátorů"));
    setProperty("helpPage", QStringLiteral("pgRozpisIdentif.htm"));
    resize(760, 420);
    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(QStringLiteral("grRozpis"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Zkratka"), QStringLiteral("Popis"),
                                       QStringLiteral("Nák. cena "), QStringLiteral("Bez DPH "),
                                       QStringLiteral("S DPH "), QStringLiteral("Zisk ")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    QAction* all = menu->addAction(QStringLiteral("Označit vše (Ctrl+plus)"));
    QAction* none = menu->addAction(QStringLiteral("Zrušit označení (Ctrl+mínus)"));
    connect(all, &QAction::triggered, this, [this] { markAll(true); });
    connect(none, &QAction::triggered, this, [this] { markAll(false); });
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(m_grid->viewport()->mapToGlobal(p)); });
    keyAction(this, QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { markAll(true); });
    keyAction(this, QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { markAll(false); });
    // Space marks the current row, as in the price list grids.
    m_grid->installEventFilter(this);

    m_sum = new QCheckBox(QStringLiteral("součet ozn."), this);
    m_sum->setObjectName(QStringLiteral("chckSoucet"));
    m_sum->setToolTip(QStringLiteral("Součtovat označené položky"));
    auto* footer = new QHBoxLayout;
    footer->addWidget(m_sum);
    footer->addStretch(1);
    const char* names[4] = {"lblSoucetNakCena", "lblSoucetBezDPH", "lblSoucetSDPH", "lblSoucetZisk"};
    for (int i = 0; i < 4; ++i) {
        m_sums[i] = new QLabel(this);
        m_sums[i]->setObjectName(QLatin1String(names[i]));
        m_sums[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_sums[i]->setMinimumWidth(100);
        footer->addWidget(m_sums[i]);
    }
    showPurchasePrices(purchasePricesVisible);
    keyAction(this, QKeySequence(Qt::CTRL | Qt::Key_Q), [this] {
        if (togglePurchasePrices)
            showPurchasePrices(togglePurchasePrices());
    });

    auto* note = new QLabel(
        QStringLiteral("Součet všech záznamů v tabulce nemusí souhlasit s celkovou cenou nabídky v těchto "
                       "případech:\n- nabídka obsahuje jednu nebo více položek bez identifikátoru\n- nějaký "
                       "identifikátor (uvedený na položce nabídky) má aktivní přepínač \"nepoužívat v "
                       "rozpisu\"\n- některá položka v nabídce obsahuje více identifikátorů"),
        this);
    note->setObjectName(QStringLiteral("lblPoznamka"));
    note->setWordWrap(true);

    m_mark = makeButton(this, "btnOznacit", QStringLiteral("Označit v nabídce"),
                        QStringLiteral("Označit vybrané identifikátory v nabídce (Enter)"));
    m_mark->setDefault(true);
    QPushButton* close =
        makeButton(this, "btnZavrit", QStringLiteral("Zavřít"), QStringLiteral("Zavřít toto okno (Esc)"));
    QPushButton* help =
        makeButton(this, "btnNapoveda", QStringLiteral("Nápověda"), QStringLiteral("Nápověda (F1)"));
    // The program has no help pages yet; the button is there, greyed, as on the main window.
    help->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(m_mark);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(footer);
    layout->addWidget(note);
    layout->addLayout(buttons);

    connect(m_sum, &QCheckBox::toggled, this, [this](bool on) {
        s_sumMarked = on;
        redraw();
    });
    connect(m_mark, &QPushButton::clicked, this, [this] {
        if (m_dialog && m_dialog->markInOfferEnabled()) {
            m_dialog->current = m_grid->currentRow();
            QDialog::accept();
        }
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_dialog)
            m_dialog->current = row;
    });
}

bool TfrmRozpisIdentif::exec(IdentifierBreakdownDialog& dialog) {
    m_dialog = &dialog;
    m_sum->setChecked(s_sumMarked);
    const auto& rows = dialog.rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const pl::BreakdownRow& row = rows[static_cast<std::size_t>(r)];
        const QStringList cells = {row.zkrIdent,
                                   row.popisIdent,
                                   pl::breakdownAmountText(row.nakCena),
                                   pl::breakdownAmountText(row.prodBDPH),
                                   pl::breakdownAmountText(row.prodSDPH),
                                   pl::breakdownAmountText(row.zisk)};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    }
    if (!rows.empty())
        m_grid->setCurrentCell(0, 0);
    m_mark->setEnabled(dialog.markInOfferEnabled());
    redraw();
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_dialog = nullptr;
    return ok;
}

bool TfrmRozpisIdentif::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && m_dialog) {
        const int row = m_grid->currentRow();
        if (row >= 0 && row < static_cast<int>(m_dialog->marked.size()))
            setMarked(row, !m_dialog->marked[static_cast<std::size_t>(row)]);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmRozpisIdentif::setMarked(int row, bool marked) {
    if (!m_dialog || row < 0 || row >= static_cast<int>(m_dialog->marked.size()))
        return;
    m_dialog->marked[static_cast<std::size_t>(row)] = marked;
    redraw();
}

void TfrmRozpisIdentif::showPurchasePrices(bool shown) {
    m_grid->setColumnHidden(2, !shown);
    m_grid->setColumnHidden(5, !shown);
    m_sums[0]->setVisible(shown);
    m_sums[3]->setVisible(shown);
}

void TfrmRozpisIdentif::markAll(bool marked) {
    if (!m_dialog)
        return;
    std::fill(m_dialog->marked.begin(), m_dialog->marked.end(), marked);
    redraw();
}

void TfrmRozpisIdentif::redraw() {
    if (!m_dialog)
        return;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const bool marked =
            r < static_cast<int>(m_dialog->marked.size()) && m_dialog->marked[static_cast<std::size_t>(r)];
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            QTableWidgetItem* item = m_grid->item(r, c);
            if (!item)
                continue;
            item->setBackground(marked ? QBrush(QColor(192, 192, 192)) : QBrush());
        }
    }
    const bool on = m_sum->isChecked();
    const pl::BreakdownRow sums = m_dialog->markedSums();
    const double values[4] = {sums.nakCena, sums.prodBDPH, sums.prodSDPH, sums.zisk};
    for (int i = 0; i < 4; ++i)
        m_sums[i]->setText(on ? pl::breakdownAmountText(values[i]) : QString());
}

// --- IdentifierDialogs -------------------------------------------------------------------

QWidget* IdentifierDialogs::parent() const {
    return dialogParent(m_parent);
}

bool IdentifierDialogs::exec(IdentifierEditor& editor) {
    return execWindow<TfrmEditorIdentif>(m_port, m_parent, editor);
}

bool IdentifierDialogs::exec(IdentifierList& list) {
    return execWindow<TfrmSezIdentif>(m_port, m_parent, list);
}

bool IdentifierDialogs::exec(IdentifierCardCopy& copy, bool readOnly) {
    return execWindow<TfrmIdentifDetail>(m_port, m_parent, copy, readOnly);
}

} // namespace orv::ui
