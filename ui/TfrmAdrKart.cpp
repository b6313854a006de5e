#include "ui/TfrmAdrKart.h"

#include "addressbook/Grids.h"
#include "ui/AddressGrids.h"
#include "ui/Command.h"
#include "ui/GridLayout.h"
#include "ui/Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace orv::addressbook;

namespace orv::ui {

namespace {

int maxLengthOf(const char* field) {
    for (const FieldDef& f : AddressFieldSpecs())
        if (qstrcmp(f.name, field) == 0)
            return f.maxLength;
    return 0;
}

} // namespace

TfrmAdrKart::TfrmAdrKart(Session& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("TfrmAdrKart"));
    setWindowTitle(QStringLiteral("Karta adresy"));
    setSizeGripEnabled(true);
    build();
    resize(860, 620);
}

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
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(4);
    const auto edit = [this](const char* field, int stretch = 0) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edt") + QLatin1String(field));
        if (const int max = maxLengthOf(field))
            e->setMaxLength(max);
        m_edits.insert(QLatin1String(field), e);
        Q_UNUSED(stretch);
        return e;
    };
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    // A field with a button beside it.
    const auto withButton = [this](QLineEdit* e, QPushButton* b) {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        row->addWidget(e, 1);
        row->addWidget(b);
        return row;
    };

    QLineEdit* nazev = edit("Nazev");
    fields->addWidget(label(QStringLiteral("&Název"), nazev), 0, 0);
    fields->addWidget(nazev, 0, 1, 1, 3);

    QLineEdit* ulice = edit("Ulice");
    fields->addWidget(label(QStringLiteral("Ulice"), ulice), 1, 0);
    fields->addWidget(ulice, 1, 1);

    QLineEdit* psc = edit("Psc");
    QPushButton* pscPick = smallButton(this, "btnPsc", QStringLiteral("..."), QStringLiteral("Seznam PSČ"));
    psc->setMaximumWidth(90);
    QLineEdit* misto = edit("Misto");
    auto* pscRow = new QHBoxLayout;
    pscRow->setSpacing(2);
    pscRow->addWidget(psc);
    pscRow->addWidget(pscPick);
    pscRow->addSpacing(8);
    pscRow->addWidget(new QLabel(QStringLiteral("Místo"), this));
    pscRow->addWidget(misto, 1);
    fields->addWidget(label(QStringLiteral("PSČ"), psc), 2, 0);
    fields->addLayout(pscRow, 2, 1);

    QLineEdit* stat = edit("Stat");
    fields->addWidget(label(QStringLiteral("Stát"), stat), 3, 0);
    fields->addWidget(stat, 3, 1);
    QLineEdit* telefon = edit("Telefon");
    fields->addWidget(label(QStringLiteral("Telefon"), telefon), 4, 0);
    fields->addWidget(telefon, 4, 1);
    QLineEdit* fax = edit("Fax");
    fields->addWidget(label(QStringLiteral("Fax"), fax), 5, 0);
    fields->addWidget(fax, 5, 1);
    QLineEdit* email = edit("Email");
    QPushButton* mail = smallButton(this, "btnEmail", QStringLiteral("@"), QStringLiteral("Napsat e-mail"));
    fields->addWidget(label(QStringLiteral("E-mail"), email), 6, 0);
    fields->addLayout(withButton(email, mail), 6, 1);
    QLineEdit* www = edit("WWW");
    QPushButton* web = smallButton(this, "btnWWW", QStringLiteral("www"), QStringLiteral("Otevřít stránku"));
    fields->addWidget(label(QStringLiteral("Internet"), www), 7, 0);
    fields->addLayout(withButton(www, web), 7, 1);

    QLineEdit* ico = edit("ICO");
    QPushButton* register_ = smallButton(this, "btnICO", QStringLiteral("..."),
                                         QStringLiteral("Načíst/ověřit adresu v registru ARES"));
    fields->addWidget(label(QStringLiteral("IČ"), ico), 1, 2);
    fields->addLayout(withButton(ico, register_), 1, 3);
    QLineEdit* dic = edit("DIC");
    fields->addWidget(label(QStringLiteral("DIČ"), dic), 2, 2);
    fields->addWidget(dic, 2, 3);
    QLineEdit* ean = edit("EANKod");
    fields->addWidget(label(QStringLiteral("EAN kód"), ean), 3, 2);
    fields->addWidget(ean, 3, 3);
    QLineEdit* level = edit("CenHladina");
    level->setReadOnly(true);
    // The level is chosen from the price level list, never typed.
    m_levelPick = smallButton(this, "btnHladina", QStringLiteral("..."), QStringLiteral("Cenové hladiny"));
    QPushButton* levelPick = m_levelPick;
    QPushButton* levelClear =
        smallButton(this, "btnHladinaSmazat", QStringLiteral("x"), QStringLiteral("Zrušit hladinu"));
    auto* levelRow = withButton(level, levelPick);
    levelRow->addWidget(levelClear);
    fields->addWidget(label(QStringLiteral("Hladina"), level), 4, 2);
    fields->addLayout(levelRow, 4, 3);
    QLineEdit* zprava = edit("Zprava");
    zprava->setToolTip(QStringLiteral("Zpráva, kterou karta nabídky ukáže po výběru této adresy"));
    fields->addWidget(label(QStringLiteral("Zpráva"), zprava), 5, 2);
    fields->addWidget(zprava, 5, 3);
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("memPoznamka"));
    m_note->setTabChangesFocus(true);
    fields->addWidget(label(QStringLiteral("Poznámka"), m_note), 6, 2, Qt::AlignTop);
    fields->addWidget(m_note, 6, 3, 2, 1);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    // ----- Pages -----
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcStranky"));
    auto* contactPage = new QWidget(m_pages);
    contactPage->setObjectName(QStringLiteral("tsKontakty"));
    m_contactGrid = new ListGrid(contactPage);
    m_contactGrid->setObjectName(QStringLiteral("grKontakty"));
    m_findContact = new FindBox(contactPage, "edtHledatKontakt", m_contactGrid);
    m_addContact = makeButton(contactPage, "btnPridatKontakt", QStringLiteral("Přidat kontakt"));
    QPushButton* addContact = m_addContact;
    m_editContact = makeButton(contactPage, "btnOpravitKontakt", QStringLiteral("Opravit kontakt"));
    m_removeContact = makeButton(contactPage, "btnVyjmoutKontakt", QStringLiteral("Vyjmout kontakt"));
    auto* contactButtons = new QHBoxLayout;
    for (QPushButton* b : {addContact, m_editContact, m_removeContact})
        contactButtons->addWidget(b);
    contactButtons->addStretch(1);
    auto* contactLayout = new QVBoxLayout(contactPage);
    contactLayout->addLayout(contactButtons);
    contactLayout->addWidget(m_findContact, 0, Qt::AlignLeft);
    contactLayout->addWidget(m_contactGrid, 1);
    m_pages->addTab(contactPage, QStringLiteral("Kontakty"));

    auto* documentPage = new QWidget(m_pages);
    documentPage->setObjectName(QStringLiteral("tsDokumenty"));
    m_documentGrid = new ListGrid(documentPage);
    m_documentGrid->setObjectName(QStringLiteral("grDokumenty"));
    m_findDocument = new FindBox(documentPage, "edtHledatDokument", m_documentGrid);
    m_openDocument = makeButton(documentPage, "btnOtevritDokument", QStringLiteral("Otevřít &dokument"));
    m_addLink = makeButton(documentPage, "btnPridatOdkaz", QStringLiteral("&Přidat odkaz"));
    QPushButton* addLink = m_addLink;
    m_editDocument = makeButton(documentPage, "btnOpravitOdkaz", QStringLiteral("&Opravit odkaz"));
    m_removeDocument = makeButton(documentPage, "btnVyjmoutOdkaz", QStringLiteral("&Vyjmout odkaz"));
    auto* documentButtons = new QHBoxLayout;
    for (QPushButton* b : {m_openDocument, addLink, m_editDocument, m_removeDocument})
        documentButtons->addWidget(b);
    documentButtons->addStretch(1);
    auto* documentLayout = new QVBoxLayout(documentPage);
    documentLayout->addLayout(documentButtons);
    documentLayout->addWidget(m_findDocument, 0, Qt::AlignLeft);
    documentLayout->addWidget(m_documentGrid, 1);
    m_pages->addTab(documentPage, QStringLiteral("Dokumenty"));

    // ----- OK and Storno -----
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
    cancel->setObjectName(QStringLiteral("btnStorno"));
    cancel->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_ok);
    bottom->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);

    // Opening a document, writing a mail and visiting the web change nothing.
    m_changing = {pscPick, register_, m_levelPick, levelClear};

    connect(m_ok, &QPushButton::clicked, this, &TfrmAdrKart::accept);
    connect(cancel, &QPushButton::clicked, this, &TfrmAdrKart::reject);
    connect(pscPick, &QPushButton::clicked, this,
            [this] { run([this] { m_card->pickAddressPostalCode(); }); });
    connect(psc, &QLineEdit::editingFinished, this, [this] { run([this] { m_card->postalCodeLeft(); }); });
    connect(mail, &QPushButton::clicked, this, [this] { run([this] { m_card->sendMail(); }); });
    connect(web, &QPushButton::clicked, this, [this] { run([this] { m_card->openWeb(); }); });
    connect(register_, &QPushButton::clicked, this, [this] { run([this] { m_card->registerLookup(); }); });
    connect(levelPick, &QPushButton::clicked, this, [this] { run([this] { m_card->pickLevel(); }); });
    connect(levelClear, &QPushButton::clicked, this, [this] { run([this] { m_card->clearLevel(); }); });

    connect(addContact, &QPushButton::clicked, this, [this] { run([this] { m_card->EditContact(true); }); });
    connect(m_editContact, &QPushButton::clicked, this,
            [this] { run([this] { m_card->EditContact(false); }); });
    connect(m_removeContact, &QPushButton::clicked, this,
            [this] { run([this] { m_card->removeContact(); }); });
    m_contactGrid->onEnter = [this] {
        if (m_editContact->isEnabled())
            m_editContact->click();
    };
    connect(m_contactGrid, &QTableView::doubleClicked, m_editContact, [this] {
        if (m_editContact->isEnabled())
            m_editContact->click();
    });
    connect(m_openDocument, &QPushButton::clicked, this, [this] { run([this] { m_card->openDocument(); }); });
    connect(addLink, &QPushButton::clicked, this,
            [this] { run([this] { m_card->EditDocumentLink(true); }); });
    connect(m_editDocument, &QPushButton::clicked, this,
            [this] { run([this] { m_card->EditDocumentLink(false); }); });
    connect(m_removeDocument, &QPushButton::clicked, this,
            [this] { run([this] { m_card->removeDocument(); }); });
    m_documentGrid->onEnter = [this] {
        if (m_openDocument->isEnabled())
            m_openDocument->click();
    };
    connect(m_documentGrid, &QTableView::doubleClicked, m_openDocument, [this] {
        if (m_openDocument->isEnabled())
            m_openDocument->click();
    });
    m_contactGrid->onType = [this](const QString& t) { m_findContact->open(t); };
    m_documentGrid->onType = [this](const QString& t) { m_findDocument->open(t); };
    connect(m_findContact, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty() && m_card && m_card->findContact(text))
            m_contactGrid->showRow(m_card->currentContact);
    });
    connect(m_findDocument, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty() && m_card && m_card->findDocument(text))
            m_documentGrid->showRow(m_card->currentDocument);
    });
    for (QLineEdit* e : std::as_const(m_edits))
        connect(e, &QLineEdit::textEdited, this, [this] { storeFields(); });
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_syncing)
            storeFields();
    });
}

bool TfrmAdrKart::showCard(AddressCard& card) {
    m_card = &card;
    m_contacts = new ContactsModel(card, this);
    m_documents = new DocumentsModel(card, this);
    m_contactGrid->setModel(m_contacts);
    m_documentGrid->setModel(m_documents);
    ApplyColumnWidths(m_contactGrid, ContactColumns());
    ApplyColumnWidths(m_documentGrid, DocumentColumns());
    m_contactGrid->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    m_documentGrid->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    m_documentGrid->horizontalHeader()->setSectionsMovable(false);
    connect(m_contactGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_syncing && current.isValid())
                    m_card->currentContact = current.row();
            });
    connect(m_documentGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_syncing && current.isValid())
                    m_card->currentDocument = current.row();
            });
    connect(m_contactGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        m_card->sortContacts(ContactColumns()[static_cast<std::size_t>(section)].fieldName);
        MoveSortedSection(m_contactGrid, section, 0);
        redrawContacts();
    });
    connect(m_documentGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const GridColumn& c = DocumentColumns()[static_cast<std::size_t>(section)];
        if (!c.sortable)
            return;
        m_card->sortDocuments(c.fieldName);
        // The icon stays first.
        m_documentGrid->horizontalHeader()->setSectionsMovable(true);
        MoveSortedSection(m_documentGrid, section, 1);
        m_documentGrid->horizontalHeader()->setSectionsMovable(false);
        redrawDocuments();
    });

    setWindowTitle(card.caption());
    m_ok->setVisible(!card.viewOnly);
    m_ok->setEnabled(card.okEnabled);
    m_levelPick->setVisible(bool(card.choosePriceLevel));
    // A card that cannot be saved is for reading: its fields and commands change nothing.
    const bool editable = card.editable();
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        it.value()->setReadOnly(!editable || it.key() == QLatin1String("CenHladina"));
    m_note->setReadOnly(!editable);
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
    if (m_note->toPlainText() != note)
        m_note->setPlainText(note);
    m_syncing = false;
}

void TfrmAdrKart::storeFields() {
    if (!m_card || m_syncing)
        return;
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
        m_card->fields[it.key()] = it.value()->text();
    m_card->fields[QStringLiteral("Poznamka")] = m_note->toPlainText();
}

void TfrmAdrKart::redrawContacts() {
    if (!m_card)
        return;
    m_syncing = true;
    m_contacts->reset();
    m_contactGrid->showRow(m_card->currentContact);
    m_syncing = false;
    updateButtons();
}

void TfrmAdrKart::redrawDocuments() {
    if (!m_card)
        return;
    m_syncing = true;
    m_documents->reset();
    m_documentGrid->showRow(m_card->currentDocument);
    m_syncing = false;
    updateButtons();
}

void TfrmAdrKart::updateButtons() {
    const bool editable = m_card->editable();
    const bool contacts = !m_card->contacts.empty();
    m_addContact->setEnabled(editable);
    m_editContact->setEnabled(editable && contacts);
    m_removeContact->setEnabled(editable && contacts);
    const bool documents = !m_card->documents.empty();
    m_openDocument->setEnabled(documents);
    m_addLink->setEnabled(editable);
    m_editDocument->setEnabled(editable && documents);
    m_removeDocument->setEnabled(editable && documents);
}

} // namespace orv::ui
