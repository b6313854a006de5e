#include "ui/PriceLevelWindows.h"

#include "core/NumberText.h"
#include "ui/Command.h"
#include "ui/DialogHost.h"
#include "ui/NumberEdit.h"
#include "ui/QueryModel.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pl = orv::pricelist;

namespace orv::ui {

namespace {

constexpr double kPercentLimit = 999999.99;

QLabel* helpPanel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("pnlNapoveda"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("background: #ffffe1; border: 1px solid #c8c8a0; padding: 6px;"));
    return label;
}

QLineEdit* textField(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

QComboBox* listField(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

NumberEdit* percentField(QWidget* parent, const char* name, const QString& caption, MessagePort& port) {
    auto* f = new NumberEdit(NumberRules{2, -kPercentLimit, kPercentLimit, true}, parent);
    f->setObjectName(QLatin1String(name));
    f->setCaption(caption);
    f->setMessagePort(&port);
    f->setMaximumWidth(120);
    return f;
}

QStringList levelTypeCaptions() {
    return {pl::levelTypeCaption(0), pl::levelTypeCaption(1), pl::levelTypeCaption(2)};
}

QStringList basePriceCaptions() {
    return {pl::basePriceCaption(0), pl::basePriceCaption(1)};
}

} // namespace

// --- CodeListWindow -----------------------------------------------------------

CodeListWindow::CodeListWindow(MessagePort& port, const char* name, const QString& caption,
                               const char* gridName, const QString& help, QWidget* parent)
    : QDialog(parent), m_port(port) {
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    resize(520, 400);
    m_grid = makeListGrid(this, gridName);

    auto* side = new QVBoxLayout;
    m_add = makeButton(this, "btnPridat", QStringLiteral("Přidat"));
    m_edit = makeButton(this, "btnOpravit", QStringLiteral("Opravit"));
    m_delete = makeButton(this, "btnVyjmout", QStringLiteral("Vyjmout"));
    m_refresh = makeButton(this, "btnObnovit", QStringLiteral("Obnovit"));
    for (QPushButton* b : {m_add, m_edit, m_delete, m_refresh})
        side->addWidget(b);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_grid, 1);
    top->addLayout(side);
    m_help = helpPanel(this, help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(m_help);
    layout->addLayout(okCancelRow(this, &m_ok));

    connect(m_add, &QPushButton::clicked, this, [this] { run(m_commands.add); });
    connect(m_edit, &QPushButton::clicked, this, [this] { run(m_commands.edit); });
    connect(m_delete, &QPushButton::clicked, this, [this] { run(m_commands.remove); });
    connect(m_refresh, &QPushButton::clicked, this, [this] { run(m_commands.refresh); });
    connect(m_grid, &QTableView::doubleClicked, this, &CodeListWindow::accept);
    keyAction(this, QKeySequence(Qt::ALT | Qt::Key_P), [this] {
        if (m_add->isVisible())
            m_add->click();
    });
    keyAction(this, QKeySequence(Qt::ALT | Qt::Key_O), [this] {
        if (m_edit->isVisible() && m_edit->isEnabled())
            m_edit->click();
    });
    underlineAltLetter(m_add, QLatin1Char('P'));
    underlineAltLetter(m_edit, QLatin1Char('O'));
    deleteKeyPresses(m_grid, m_delete);
}

void CodeListWindow::attach(Commands commands, const QString& descriptionCaption) {
    m_commands = std::move(commands);
    delete m_model;
    m_model = new QueryModel(m_commands.query(),
                             {{QStringLiteral("Zkratka"), QStringLiteral("Zkratka")},
                              {QStringLiteral("Popis"), descriptionCaption}},
                             this);
    m_grid->setModel(m_model);
    m_grid->setColumnWidth(0, m_grid->fontMetrics().horizontalAdvance(QString(10, QLatin1Char('W'))) + 16);
    redraw();
    m_grid->setFocus();
}

void CodeListWindow::detach() {
    m_commands = {};
}

bool CodeListWindow::runExec() {
    const bool chosen = QDialog::exec() == QDialog::Accepted;
    detach();
    return chosen;
}

void CodeListWindow::accept() {
    if (!m_commands.query)
        return;
    // Enter and a double click choose in choose mode and open the card otherwise.
    bool close = false;
    runCommand(m_port, [&] {
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid())
            m_commands.query().setPosition(current.row());
        close = m_commands.activate();
    });
    if (close) {
        QDialog::accept();
        return;
    }
    redraw();
    m_grid->setFocus();
}

void CodeListWindow::keyPressEvent(QKeyEvent* event) {
    // The OK button is hidden outside choose mode, so Enter is taken here rather than by the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CodeListWindow::run(const std::function<void()>& command) {
    if (!m_commands.query || !command)
        return;
    runCommand(m_port, [&] {
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid())
            m_commands.query().setPosition(current.row());
        command();
    });
    redraw();
    m_grid->setFocus();
}

void CodeListWindow::redraw() {
    if (!m_commands.query)
        return;
    m_model->reset();
    const db::Query& q = m_commands.query();
    if (q.isOpen() && !q.eof()) {
        const QModelIndex index = m_model->index(q.position(), 0);
        m_grid->setCurrentIndex(index);
        m_grid->scrollTo(index);
    }
    m_commands.redrawButtons();
}

// --- TfrmCenHlad ----------------------------------------------------------------

TfrmCenHlad::TfrmCenHlad(MessagePort& port, QWidget* parent)
    : CodeListWindow(port, "TfrmCenHlad", QStringLiteral("Cenové hladiny"), "grCenHlad",
                     pl::priceLevelsHelpText(), parent) {}

bool TfrmCenHlad::exec(PriceLevelList& list) {
    Commands c;
    c.query = [&list]() -> db::Query& { return list.levels(); };
    c.activate = [&list] { return list.activate(); };
    c.add = [&list] { list.add(); };
    c.edit = [&list] { list.edit(); };
    c.remove = [&list] { list.remove(); };
    c.refresh = [&list] { list.refresh(); };
    c.redrawButtons = [this, &list] {
        const PriceLevelList::Buttons b = list.buttons();
        for (QWidget* w :
             {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_delete),
              static_cast<QWidget*>(m_refresh), static_cast<QWidget*>(m_help)})
            w->setVisible(b.manageVisible);
        m_ok->setVisible(b.okVisible);
        m_ok->setEnabled(b.okEnabled);
        m_edit->setEnabled(b.editEnabled);
        m_delete->setEnabled(b.deleteEnabled);
    };
    attach(std::move(c), QStringLiteral("Popis cenové hladiny"));
    return runExec();
}

// --- TfrmCenSkup ----------------------------------------------------------------

TfrmCenSkup::TfrmCenSkup(MessagePort& port, QWidget* parent)
    : CodeListWindow(port, "TfrmCenSkup", QStringLiteral("Cenové skupiny"), "grCenSkup",
                     pl::priceGroupsHelpText(), parent) {}

bool TfrmCenSkup::exec(PriceGroupList& list) {
    Commands c;
    c.query = [&list]() -> db::Query& { return list.groups(); };
    c.activate = [&list] { return list.activate(); };
    c.add = [&list] { list.add(); };
    c.edit = [&list] { list.edit(); };
    c.remove = [&list] { list.remove(); };
    c.refresh = [&list] { list.refresh(); };
    c.redrawButtons = [this, &list] {
        const PriceGroupList::Buttons b = list.buttons();
        m_ok->setVisible(b.okVisible);
        m_ok->setEnabled(b.okEnabled);
        m_edit->setEnabled(b.editEnabled);
        m_delete->setEnabled(b.deleteEnabled);
    };
    attach(std::move(c), QStringLiteral("Popis cenové skupiny"));
    return runExec();
}

// --- TfrmCenHladDetail ----------------------------------------------------------

TfrmCenHladDetail::TfrmCenHladDetail(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmCenHladDetail"));
    setWindowTitle(QStringLiteral("Cenová hladina"));
    setProperty("helpPage", QStringLiteral("pgCenSkup.htm"));
    m_zkratka = textField(this, "edtZkratka", 10);
    m_zkratka->setMaximumWidth(120);
    m_nazev = textField(this, "edtNazev", 50);
    m_nazev->setMinimumWidth(300);
    m_hodnota = percentField(this, "curHodnota", QStringLiteral("Hodnota %"), port);
    m_typ = listField(this, "cbxTyp", levelTypeCaptions());
    m_vychCena = listField(this, "cbxVychoziCena", basePriceCaptions());
    m_zaok = listField(this, "cbxZaokrouhleni", pl::roundingCaptions());
    m_typCeny = listField(this, "cbxTypCeny", pl::priceTypeCaptions());
    m_fixni = new QCheckBox(QStringLiteral("fixní cenová hladina"), this);
    m_fixni->setObjectName(QStringLiteral("chckFixni"));
    m_prevzato = new QCheckBox(QStringLiteral("převzít nastavení z původní cenové hladiny"), this);
    m_prevzato->setObjectName(QStringLiteral("chckPrevzato"));

    m_form = new QFormLayout;
    m_form->addRow(QStringLiteral("Zkratka"), m_zkratka);
    m_form->addRow(QStringLiteral("Název"), m_nazev);
    m_form->addRow(QString(), m_prevzato);
    m_form->addRow(QString(), m_fixni);
    m_form->addRow(QStringLiteral("Hodnota %"), m_hodnota);
    m_form->addRow(QStringLiteral("Typ"), m_typ);
    m_form->addRow(QStringLiteral("Vychozí cena"), m_vychCena);
    m_form->addRow(QStringLiteral("Zaokrouhlení při výpočtu"), m_zaok);
    m_form->addRow(QStringLiteral("Typ ceny"), m_typCeny);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(helpPanel(this, pl::levelCardHelpText()));
    layout->addLayout(okCancelRow(this, &m_ok));

    connect(m_fixni, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    connect(m_prevzato, &QCheckBox::toggled, this, [this](bool taken) {
        // Taken over, the row shows the level's own values.
        if (taken && m_copy && m_copy->takeOver) {
            LevelCardCopy shown = *m_copy;
            m_copy->takeOver(shown);
            m_hodnota->setValue(shown.hodnota);
            m_typ->setCurrentIndex(std::clamp(shown.typHodnoty, 0, 2));
            m_vychCena->setCurrentIndex(std::clamp(shown.vychCena, 0, 1));
            m_zaok->setCurrentIndex(std::clamp(shown.zaok, 0, 2));
            m_typCeny->setCurrentIndex(shown.sdph ? 1 : 0);
            m_fixni->setChecked(shown.fixni);
        }
        updateEnabled();
    });
}

void TfrmCenHladDetail::updateEnabled() {
    const bool fixed = m_fixni->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(m_hodnota), static_cast<QWidget*>(m_typ), static_cast<QWidget*>(m_vychCena)})
        m_form->setRowVisible(w, !fixed);
    const bool own = m_mode == LevelCardMode::Level || !m_prevzato->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(m_hodnota), static_cast<QWidget*>(m_typ), static_cast<QWidget*>(m_vychCena),
          static_cast<QWidget*>(m_zaok), static_cast<QWidget*>(m_typCeny), static_cast<QWidget*>(m_fixni)})
        w->setEnabled(own && !m_readOnly);
    adjustSize();
}

bool TfrmCenHladDetail::exec(LevelCardCopy& copy, bool readOnly, LevelCardMode mode) {
    m_readOnly = readOnly;
    m_mode = mode;
    const bool groupRow = mode == LevelCardMode::GroupRow;
    m_zkratka->setText(copy.zkratka);
    m_nazev->setText(copy.popis);
    m_zkratka->setReadOnly(groupRow || readOnly);
    m_nazev->setReadOnly(groupRow || readOnly);
    m_hodnota->setValue(copy.hodnota);
    m_typ->setCurrentIndex(std::clamp(copy.typHodnoty, 0, 2));
    m_vychCena->setCurrentIndex(std::clamp(copy.vychCena, 0, 1));
    m_zaok->setCurrentIndex(std::clamp(copy.zaok, 0, 2));
    m_typCeny->setCurrentIndex(copy.sdph ? 1 : 0);
    m_fixni->setChecked(copy.fixni);
    m_prevzato->setChecked(copy.prevzato);
    m_form->setRowVisible(m_prevzato, groupRow);
    m_ok->setEnabled(!readOnly);
    updateEnabled();
    (groupRow ? static_cast<QWidget*>(m_prevzato) : static_cast<QWidget*>(m_zkratka))->setFocus();
    m_copy = &copy;
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_copy = nullptr;
    if (ok)
        fill(copy);
    return ok;
}

void TfrmCenHladDetail::fill(LevelCardCopy& copy) const {
    copy.zkratka = m_zkratka->text();
    copy.popis = m_nazev->text();
    copy.hodnota = m_hodnota->value();
    copy.typHodnoty = m_typ->currentIndex();
    copy.vychCena = m_vychCena->currentIndex();
    copy.zaok = m_zaok->currentIndex();
    copy.sdph = m_typCeny->currentIndex() == 1;
    copy.fixni = m_fixni->isChecked();
    copy.prevzato = m_prevzato->isChecked();
}

void TfrmCenHladDetail::accept() {
    if (m_readOnly)
        return;
    if (NumberEdit* refused = NumberEdit::firstRefused(this)) {
        refused->setFocus();
        return;
    }
    acceptChecked(
        this, m_port, m_copy, [this](LevelCardCopy& typed) { fill(typed); }, m_zkratka);
}

// --- TfrmCenSkupDetail ----------------------------------------------------------

TfrmCenSkupDetail::TfrmCenSkupDetail(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmCenSkupDetail"));
    setWindowTitle(QStringLiteral("Karta cenové skupiny"));
    setProperty("helpPage", QStringLiteral("pgCenSkup.htm"));
    resize(760, 560);
    m_zkratka = textField(this, "edtZkratka", 10);
    m_zkratka->setMaximumWidth(120);
    m_nazev = textField(this, "edtNazev", 50);
    m_nazev->setMinimumWidth(320);
    auto* head = new QFormLayout;
    head->addRow(QStringLiteral("Zkratka"), m_zkratka);
    head->addRow(QStringLiteral("Název"), m_nazev);

    auto* basic = new QGroupBox(QStringLiteral("Údaje vztažené k Základní prodejní ceně"), this);
    basic->setObjectName(QStringLiteral("gbZakladniCena"));
    m_typCeny = listField(basic, "cbxTypCeny", pl::priceTypeCaptions());
    m_zaok = listField(basic, "cbxZaokrouhleni", pl::roundingCaptions());
    m_prepocitat = new QCheckBox(QStringLiteral("cenu automaticky přepočítat podle"), basic);
    m_prepocitat->setObjectName(QStringLiteral("chckPrepocitatCenu"));
    m_typHodnoty = listField(basic, "cbxTypHodnoty", pl::valueTypeCaptions());
    m_marze = percentField(basic, "curMarze", QStringLiteral("Pevná marže"), port);
    m_rabat = percentField(basic, "curRabat", QStringLiteral("Pevný rabat"), port);
    m_vlastni = new QCheckBox(QStringLiteral("vlastní nastavení na každé položce v ceníku"), basic);
    m_vlastni->setObjectName(QStringLiteral("chckVlastni"));
    auto* basicForm = new QFormLayout(basic);
    basicForm->addRow(QStringLiteral("Typ ceny"), m_typCeny);
    basicForm->addRow(QStringLiteral("Zaokrouhlení při výpočtu"), m_zaok);
    basicForm->addRow(m_prepocitat, m_typHodnoty);
    basicForm->addRow(QStringLiteral("Pevná marže %"), m_marze);
    basicForm->addRow(QStringLiteral("Pevný rabat %"), m_rabat);
    basicForm->addRow(m_vlastni);

    m_levelsBox = new QGroupBox(QStringLiteral("Cenové hladiny přiřazené k cenové skupině"), this);
    m_levelsBox->setObjectName(QStringLiteral("gbCenHlad"));
    m_rows = new QTableWidget(0, 7, m_levelsBox);
    m_rows->setObjectName(QStringLiteral("grCenHladAdd"));
    m_rows->setHorizontalHeaderLabels(
        {QStringLiteral("P"), QStringLiteral("Zkratka"), QStringLiteral("Hodnota  %"), QStringLiteral("Typ "),
         QStringLiteral("Výchozí cena"), QStringLiteral("Zaokrouhlení"), QStringLiteral("Typ ceny")});
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->verticalHeader()->hide();
    m_rows->horizontalHeader()->setStretchLastSection(true);
    m_rows->setColumnWidth(0, 28);
    auto* boxLayout = new QVBoxLayout(m_levelsBox);
    boxLayout->addWidget(m_rows);

    m_addRow = makeButton(this, "btnPridatHladinu", QStringLiteral("Přidat cenovou hladinu"));
    m_editRow = makeButton(this, "btnUpravit", QStringLiteral("Upravit"));
    m_editLevel =
        makeButton(this, "btnUpravitPuvodni", QStringLiteral("Upravit hodnoty původní cenové hladiny"));
    m_removeRow = makeButton(this, "btnVyjmout", QStringLiteral("Vyjmout"));
    auto* rowButtons = new QHBoxLayout;
    for (QPushButton* b : {m_addRow, m_editRow, m_editLevel, m_removeRow})
        rowButtons->addWidget(b);
    rowButtons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(basic);
    layout->addLayout(rowButtons);
    layout->addWidget(m_levelsBox, 1);
    layout->addLayout(okCancelRow(this, &m_ok));

    connect(m_vlastni, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    connect(m_addRow, &QPushButton::clicked, this, [this] { runRowCommand(&PriceGroupCard::addRow); });
    connect(m_editRow, &QPushButton::clicked, this, [this] { runRowCommand(&PriceGroupCard::editRow); });
    connect(m_editLevel, &QPushButton::clicked, this,
            [this] { runRowCommand(&PriceGroupCard::editLevelOfRow); });
    connect(m_removeRow, &QPushButton::clicked, this, [this] { runRowCommand(&PriceGroupCard::removeRow); });
    connect(m_rows, &QTableWidget::doubleClicked, this, [this] { runRowCommand(&PriceGroupCard::editRow); });
    deleteKeyPresses(m_rows, m_removeRow);
}

void TfrmCenSkupDetail::loadHeader() {
    const PriceGroupCard::Header& h = m_card->header;
    m_zkratka->setText(h.zkratka);
    m_nazev->setText(h.popis);
    m_typCeny->setCurrentIndex(h.sdph ? 1 : 0);
    m_zaok->setCurrentIndex(std::clamp(h.zaok, 0, 2));
    m_prepocitat->setChecked(h.prepocitat);
    m_typHodnoty->setCurrentIndex(std::clamp(h.typHodnoty, 0, 1));
    m_marze->setValue(h.marze);
    m_rabat->setValue(h.rabat);
    m_vlastni->setChecked(h.vlastni);
}

bool TfrmCenSkupDetail::storeHeader() {
    if (NumberEdit* refused = NumberEdit::firstRefused(this)) {
        refused->setFocus();
        return false;
    }
    PriceGroupCard::Header& h = m_card->header;
    h.zkratka = m_zkratka->text();
    h.popis = m_nazev->text();
    h.sdph = m_typCeny->currentIndex() == 1;
    h.zaok = m_zaok->currentIndex();
    h.prepocitat = m_prepocitat->isChecked();
    h.typHodnoty = m_typHodnoty->currentIndex();
    h.marze = m_marze->value();
    h.rabat = m_rabat->value();
    h.vlastni = m_vlastni->isChecked();
    return true;
}

void TfrmCenSkupDetail::redrawRows() {
    const std::vector<pl::GroupLevelRow>& rows = m_card->rows;
    m_rows->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const pl::GroupLevelRow& row = rows[static_cast<std::size_t>(r)];
        const pricing::PriceGroupLevel& l = row.level;
        const QString fixed = QStringLiteral("[fixní]");
        const QStringList cells{row.prevzato ? QStringLiteral("P") : QString(),
                                QString::fromStdString(l.Zkratka),
                                l.Prepocitat ? FormatNumber(l.Hodnota, 2) : fixed,
                                l.Prepocitat ? pl::levelTypeCaption(l.TypHodnoty) : fixed,
                                l.Prepocitat ? pl::basePriceCaption(l.VychCena) : fixed,
                                pl::roundingCaptions().value(l.Zaok),
                                l.SDPH ? QStringLiteral("s daní") : QStringLiteral("bez daně")};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_rows->setItem(r, c, item);
        }
    }
    m_levelsBox->setVisible(!rows.empty());
    if (m_card->currentRow >= 0)
        m_rows->setCurrentCell(m_card->currentRow, 1);
    updateEnabled();
}

void TfrmCenSkupDetail::updateEnabled() {
    if (!m_card)
        return;
    const bool editable = !m_card->readOnly();
    const bool own = !m_vlastni->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_typCeny), static_cast<QWidget*>(m_zaok),
                       static_cast<QWidget*>(m_prepocitat), static_cast<QWidget*>(m_typHodnoty),
                       static_cast<QWidget*>(m_marze), static_cast<QWidget*>(m_rabat)})
        w->setEnabled(editable && own);
    m_vlastni->setEnabled(editable);
    const bool anyRow = !m_card->rows.empty();
    m_addRow->setEnabled(editable);
    m_editRow->setEnabled(anyRow);
    m_editLevel->setEnabled(editable && anyRow);
    m_removeRow->setEnabled(editable && anyRow);
    m_ok->setEnabled(editable);
}

void TfrmCenSkupDetail::runRowCommand(void (PriceGroupCard::*command)()) {
    if (!m_card)
        return;
    runCommand(m_port, [&] {
        m_card->currentRow = m_rows->currentRow();
        (m_card->*command)();
    });
    redrawRows();
    m_rows->setFocus();
}

bool TfrmCenSkupDetail::exec(PriceGroupCard& card) {
    m_card = &card;
    m_zkratka->setReadOnly(card.readOnly());
    m_nazev->setReadOnly(card.readOnly());
    loadHeader();
    redrawRows();
    m_zkratka->setFocus();
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_card = nullptr;
    return ok;
}

void TfrmCenSkupDetail::accept() {
    if (!m_card || m_card->readOnly() || !storeHeader())
        return;
    bool passed = false;
    runCommand(m_port, [&] {
        m_card->currentRow = m_rows->currentRow();
        passed = m_card->accept();
    });
    if (!passed) {
        // The rows may have been corrected; the user looks at them before the next OK.
        redrawRows();
        m_zkratka->setFocus();
        return;
    }
    QDialog::accept();
}

// --- TfrmVyberDealerCeny --------------------------------------------------------

TfrmVyberDealerCeny::TfrmVyberDealerCeny(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmVyberDealerCeny"));
    setWindowTitle(QStringLiteral("Výběr ceny"));
    m_box = new QGroupBox(this);
    m_box->setObjectName(QStringLiteral("gbCena"));
    m_none = new QRadioButton(QStringLiteral("netisknout"), m_box);
    m_none->setObjectName(QStringLiteral("rbNetisknout"));
    m_basic = new QRadioButton(QStringLiteral("základní prodejní cenu"), m_box);
    m_basic->setObjectName(QStringLiteral("rbZakladniCena"));
    m_level = new QRadioButton(QStringLiteral("cen. hladinu se zkratkou"), m_box);
    m_level->setObjectName(QStringLiteral("rbCenHladina"));
    m_code = textField(m_box, "edtCenHladina", 10);
    m_code->setReadOnly(true);
    m_code->setMaximumWidth(120);
    m_chooseLevel = makeButton(m_box, "btnCenHladina", QStringLiteral("..."));
    m_chooseLevel->setFixedWidth(28);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {m_none, m_basic, m_level})
        group->addButton(b);
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(m_level);
    levelRow->addWidget(m_code);
    levelRow->addWidget(m_chooseLevel);
    levelRow->addStretch(1);
    auto* boxLayout = new QVBoxLayout(m_box);
    boxLayout->addWidget(m_none);
    boxLayout->addWidget(m_basic);
    boxLayout->addLayout(levelRow);

    auto* help =
        helpPanel(this, QStringLiteral("        Upozornění: skutečná cena cenové hladiny vychází z definice "
                                       "této hladiny v <a href=\"skupiny\">cenové skupině</a>, která je "
                                       "přiřazena k položce."));
    help->setTextFormat(Qt::RichText);
    help->setObjectName(QStringLiteral("lblCenSkupina"));
    connect(help, &QLabel::linkActivated, this, guarded(m_port, [this] {
                if (m_choice)
                    m_choice->showGroups();
            }));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_box);
    layout->addWidget(help);
    QPushButton* ok = nullptr;
    layout->addLayout(okCancelRow(this, &ok));

    connect(group, &QButtonGroup::buttonClicked, this, [this] {
        if (!m_choice)
            return;
        m_choice->choice = m_none->isChecked()    ? PriceColumnChoice::NotPrinted
                           : m_basic->isChecked() ? PriceColumnChoice::BasicPrice
                                                  : PriceColumnChoice::Level;
        redraw();
    });
    connect(m_chooseLevel, &QPushButton::clicked, this, guarded(m_port, [this] {
                if (!m_choice)
                    return;
                m_choice->chooseLevel();
                redraw();
            }));
}

void TfrmVyberDealerCeny::redraw() {
    m_none->setChecked(m_choice->choice == PriceColumnChoice::NotPrinted);
    m_basic->setChecked(m_choice->choice == PriceColumnChoice::BasicPrice);
    m_level->setChecked(m_choice->choice == PriceColumnChoice::Level);
    m_code->setText(m_choice->levelCode);
    const bool level = m_choice->choice == PriceColumnChoice::Level;
    m_code->setEnabled(level);
    m_chooseLevel->setEnabled(level);
}

bool TfrmVyberDealerCeny::exec(PriceColumnChoice& choice) {
    m_choice = &choice;
    m_box->setTitle(choice.caption());
    redraw();
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_choice = nullptr;
    return ok;
}

void TfrmVyberDealerCeny::accept() {
    if (!m_choice)
        return;
    bool passed = false;
    runCommand(m_port, [&] { passed = m_choice->accept(); });
    if (passed)
        QDialog::accept();
}

// --- PriceLevelDialogs ------------------------------------------------------------

QWidget* PriceLevelDialogs::parent() const {
    return dialogParent(m_parent);
}

bool PriceLevelDialogs::exec(PriceLevelList& list) {
    return execWindow<TfrmCenHlad>(m_port, m_parent, list);
}

bool PriceLevelDialogs::exec(LevelCardCopy& copy, bool readOnly, LevelCardMode mode) {
    return execWindow<TfrmCenHladDetail>(m_port, m_parent, copy, readOnly, mode);
}

bool PriceLevelDialogs::exec(PriceGroupList& list) {
    return execWindow<TfrmCenSkup>(m_port, m_parent, list);
}

bool PriceLevelDialogs::exec(PriceGroupCard& card) {
    return execWindow<TfrmCenSkupDetail>(m_port, m_parent, card);
}

bool PriceLevelDialogs::exec(PriceColumnChoice& choice) {
    return execWindow<TfrmVyberDealerCeny>(m_port, m_parent, choice);
}

PriceLevelViews PriceLevelDialogs::views() {
    PriceLevelViews v;
    v.levelList = this;
    v.levelCard = this;
    v.groupList = this;
    v.groupCard = this;
    v.priceColumn = this;
    return v;
}

} // namespace orv::ui
