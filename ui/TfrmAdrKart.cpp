#include "ui/TfrmAdrKart.h"

#include "addressbook/Grids.h"
#include "ui/AddressGrids.h"
#include "ui/Command.h"
#include "ui/GridLayout.h"
#include "ui/Widgets.h"
#include "ui_TfrmAdrKart.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace orv::addressbook;

namespace orv::ui {

namespace {

int maxLengthOf(const QString& field) {
    for (const FieldDef& f : AddressFieldSpecs())
        if (field == QLatin1String(f.name))
            return f.maxLength;
    return 0;
}

} // namespace

TfrmAdrKart::TfrmAdrKart(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session), m_ui(std::make_unique<Ui::TfrmAdrKart>()) {
    setObjectName(QStringLiteral("TfrmAdrKart"));
    build();
}

TfrmAdrKart::~TfrmAdrKart() = default;

template <class F> void TfrmAdrKart::run(F&& command) {
    runCommand(*m_session.port, [&] {
        storeFields();
        command();
        loadFields();
        redrawContacts();
        redrawDocuments();
    });
}

void TfrmAdrKart::build() {
    Ui::TfrmAdrKart& f = *m_ui;
    f.setupUi(this);
    for (QLineEdit* e : {f.edtNazev, f.edtUlice, f.edtPsc, f.edtMisto, f.edtStat, f.edtTelefon, f.edtFax, f.edtEmail,
                         f.edtWWW, f.edtICO, f.edtDIC, f.edtEANKod, f.edtCenHladina, f.edtZprava}) {
        const QString field = e->objectName().mid(3); // the column after "edt"
        if (const int max = maxLengthOf(field))
            e->setMaxLength(max);
        m_edits.insert(field, e);
    }
    for (QPushButton* b : {f.btnPsc, f.btnEmail, f.btnWWW, f.btnICO, f.btnHladina, f.btnHladinaSmazat})
        fitSmallButton(b);
    f.edtHledatKontakt->setGrid(f.grKontakty);
    f.edtHledatDokument->setGrid(f.grDokumenty);

    // Opening a document, writing a mail and visiting the web change nothing.
    m_changing = {f.btnPsc, f.btnICO, f.btnHladina, f.btnHladinaSmazat};

    connect(f.btnOK, &QPushButton::clicked, this, &TfrmAdrKart::accept);
    connect(f.btnStorno, &QPushButton::clicked, this, &TfrmAdrKart::reject);
    connect(f.btnPsc, &QPushButton::clicked, this,
            [this] { run([this] { m_card->pickAddressPostalCode(); }); });
    connect(f.edtPsc, &QLineEdit::editingFinished, this, [this] { run([this] { m_card->postalCodeLeft(); }); });
    connect(f.btnEmail, &QPushButton::clicked, this, [this] { run([this] { m_card->sendMail(); }); });
    connect(f.btnWWW, &QPushButton::clicked, this, [this] { run([this] { m_card->openWeb(); }); });
    connect(f.btnICO, &QPushButton::clicked, this, [this] { run([this] { m_card->registerLookup(); }); });
    connect(f.btnHladina, &QPushButton::clicked, this, [this] { run([this] { m_card->pickLevel(); }); });
    connect(f.btnHladinaSmazat, &QPushButton::clicked, this, [this] { run([this] { m_card->clearLevel(); }); });

    connect(f.btnPridatKontakt, &QPushButton::clicked, this, [this] { run([this] { m_card->EditContact(true); }); });
    connect(f.btnOpravitKontakt, &QPushButton::clicked, this,
            [this] { run([this] { m_card->EditContact(false); }); });
    connect(f.btnVyjmoutKontakt, &QPushButton::clicked, this,
            [this] { run([this] { m_card->removeContact(); }); });
    connect(f.btnOtevritDokument, &QPushButton::clicked, this, [this] { run([this] { m_card->openDocument(); }); });
    connect(f.btnPridatOdkaz, &QPushButton::clicked, this,
            [this] { run([this] { m_card->EditDocumentLink(true); }); });
    connect(f.btnOpravitOdkaz, &QPushButton::clicked, this,
            [this] { run([this] { m_card->EditDocumentLink(false); }); });
    connect(f.btnVyjmoutOdkaz, &QPushButton::clicked, this,
            [this] { run([this] { m_card->removeDocument(); }); });
    // Enter or a double click in a grid presses its main button, when that can be pressed.
    const auto pressFromGrid = [this](ListGrid* grid, QPushButton* button) {
        const auto press = [button] {
            if (button->isEnabled())
                button->click();
        };
        grid->onEnter = press;
        connect(grid, &QTableView::doubleClicked, button, press);
    };
    pressFromGrid(f.grKontakty, f.btnOpravitKontakt);
    pressFromGrid(f.grDokumenty, f.btnOtevritDokument);
    f.grKontakty->onType = [this](const QString& t) { m_ui->edtHledatKontakt->open(t); };
    f.grDokumenty->onType = [this](const QString& t) { m_ui->edtHledatDokument->open(t); };
    connect(f.edtHledatKontakt, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty() && m_card && m_card->findContact(text))
            m_ui->grKontakty->showRow(m_card->currentContact);
    });
    connect(f.edtHledatDokument, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty() && m_card && m_card->findDocument(text))
            m_ui->grDokumenty->showRow(m_card->currentDocument);
    });
    for (QLineEdit* e : std::as_const(m_edits))
        connect(e, &QLineEdit::textEdited, this, [this] { storeFields(); });
    connect(f.memPoznamka, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_syncing)
            storeFields();
    });
}

bool TfrmAdrKart::showCard(AddressCard& card) {
    m_card = &card;
    m_contacts = new ContactsModel(card, this);
    m_documents = new DocumentsModel(card, this);
    m_ui->grKontakty->setModel(m_contacts);
    m_ui->grDokumenty->setModel(m_documents);
    ApplyColumnWidths(m_ui->grKontakty, ContactColumns());
    ApplyColumnWidths(m_ui->grDokumenty, DocumentColumns());
    m_ui->grKontakty->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    m_ui->grDokumenty->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    m_ui->grDokumenty->horizontalHeader()->setSectionsMovable(false);
    connect(m_ui->grKontakty->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_syncing && current.isValid())
                    m_card->currentContact = current.row();
            });
    connect(m_ui->grDokumenty->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_syncing && current.isValid())
                    m_card->currentDocument = current.row();
            });
    connect(m_ui->grKontakty->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        m_card->sortContacts(ContactColumns()[static_cast<std::size_t>(section)].fieldName);
        MoveSortedSection(m_ui->grKontakty, section, 0);
        redrawContacts();
    });
    connect(m_ui->grDokumenty->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const GridColumn& c = DocumentColumns()[static_cast<std::size_t>(section)];
        if (!c.sortable)
            return;
        m_card->sortDocuments(c.fieldName);
        // The icon stays first.
        m_ui->grDokumenty->horizontalHeader()->setSectionsMovable(true);
        MoveSortedSection(m_ui->grDokumenty, section, 1);
        m_ui->grDokumenty->horizontalHeader()->setSectionsMovable(false);
        redrawDocuments();
    });

    setWindowTitle(card.caption());
    m_ui->btnOK->setVisible(!card.viewOnly);
    m_ui->btnOK->setEnabled(card.okEnabled);
    m_ui->btnHladina->setVisible(bool(card.choosePriceLevel));
    // A card that cannot be saved is for reading: its fields and commands change nothing.
    const bool editable = card.editable();
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        it.value()->setReadOnly(!editable || it.key() == QLatin1String("CenHladina"));
    m_ui->memPoznamka->setReadOnly(!editable);
    for (QPushButton* b : std::as_const(m_changing))
        b->setEnabled(editable);
    loadFields();
    redrawContacts();
    redrawDocuments();
    m_edits.value(QStringLiteral("Nazev"))->setFocus();
    return QDialog::exec() == QDialog::Accepted;
}

void TfrmAdrKart::accept() {
    if (!m_card || m_card->viewOnly || !m_card->okEnabled)
        return;
    bool ok = false;
    runCommand(*m_session.port, [&] {
        storeFields();
        ok = m_card->check();
    });
    if (!ok) {
        m_edits.value(QStringLiteral("Nazev"))->setFocus();
        return;
    }
    QDialog::accept();
}

void TfrmAdrKart::loadFields() {
    if (!m_card)
        return;
    m_syncing = true;
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it) {
        const QString value = m_card->fields.value(it.key());
        if (it.value()->text() != value)
            it.value()->setText(value);
    }
    const QString note = m_card->fields.value(QStringLiteral("Poznamka"));
    if (m_ui->memPoznamka->toPlainText() != note)
        m_ui->memPoznamka->setPlainText(note);
    m_syncing = false;
}

void TfrmAdrKart::storeFields() {
    if (!m_card || m_syncing)
        return;
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
        m_card->fields[it.key()] = it.value()->text();
    m_card->fields[QStringLiteral("Poznamka")] = m_ui->memPoznamka->toPlainText();
}

void TfrmAdrKart::redrawContacts() {
    if (!m_card)
        return;
    m_syncing = true;
    m_contacts->reset();
    m_ui->grKontakty->showRow(m_card->currentContact);
    m_syncing = false;
    updateButtons();
}

void TfrmAdrKart::redrawDocuments() {
    if (!m_card)
        return;
    m_syncing = true;
    m_documents->reset();
    m_ui->grDokumenty->showRow(m_card->currentDocument);
    m_syncing = false;
    updateButtons();
}

void TfrmAdrKart::updateButtons() {
    const bool editable = m_card->editable();
    const bool contacts = !m_card->contacts.empty();
    m_ui->btnPridatKontakt->setEnabled(editable);
    m_ui->btnOpravitKontakt->setEnabled(editable && contacts);
    m_ui->btnVyjmoutKontakt->setEnabled(editable && contacts);
    const bool documents = !m_card->documents.empty();
    m_ui->btnOtevritDokument->setEnabled(documents);
    m_ui->btnPridatOdkaz->setEnabled(editable);
    m_ui->btnOpravitOdkaz->setEnabled(editable && documents);
    m_ui->btnVyjmoutOdkaz->setEnabled(editable && documents);
}

} // namespace orv::ui
