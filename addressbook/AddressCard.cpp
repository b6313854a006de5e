#include "addressbook/AddressCard.h"

#include "addressbook/Ares.h"

#include "addressbook/PostalCodes.h"
#include "core/ChildRows.h"
#include "core/Session.h"
#include "core/UserSettings.h"
#include "core/db/CzechCollation.h"
#include "core/db/Query.h"
#include "core/db/Statements.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>

namespace orv::addressbook {

namespace {

const QString kId = QStringLiteral("ID");

// Collects the messages of a save while its transaction is open; they are
// shown once it has ended and the busy window is down.  Nothing asks a
// question inside the transaction.
class HeldMessages : public MessagePort {
public:
    void information(const QString& text) override { m_held.push_back({0, text}); }
    void warning(const QString& text) override { m_held.push_back({1, text}); }
    void error(const QString& text) override { m_held.push_back({2, text}); }
    bool question(const QString& text) override {
        qWarning().noquote() << "question inside a save's transaction answered No:" << text;
        return false;
    }
    void informationWindow(const QString&, const QStringList&) override {}
    void showBusy(const QString&, bool) override {}
    void hideBusy() override {}

    bool isEmpty() const { return m_held.empty(); }
    void showOn(MessagePort& port) {
        for (const auto& [kind, text] : m_held) {
            if (kind == 0)
                port.information(text);
            else if (kind == 1)
                port.warning(text);
            else
                port.error(text);
        }
        m_held.clear();
    }

private:
    std::vector<std::pair<int, QString>> m_held;
};

QString addressInsertSql() {
    return QStringLiteral(
        "INSERT INTO Adresar (Nazev, Ulice, Psc, Misto, Stat, ICO, DIC, Telefon, Fax, Email, WWW, Poznamka, "
        "EANKod, Zprava, CenHladina) VALUES (:Nazev, :Ulice, :Psc, :Misto, :Stat, :ICO, :DIC, :Telefon, "
        ":Fax, "
        ":Email, :WWW, :Poznamka, :EANKod, :Zprava, :CenHladina)");
}

QString addressUpdateSql(qint64 id) {
    return QStringLiteral("UPDATE Adresar SET Nazev = :Nazev, Ulice = :Ulice, Psc = :Psc, Misto = :Misto, "
                          "Stat = :Stat, ICO = :ICO, DIC = :DIC, Telefon = :Telefon, Fax = :Fax, "
                          "Email = :Email, WWW = :WWW, Poznamka = :Poznamka, EANKod = :EANKod, "
                          "Zprava = :Zprava, CenHladina = :CenHladina WHERE ID = ") +
           QString::number(id);
}

ChildTable documentTable() {
    return {QStringLiteral("Dokumenty"),
            QStringLiteral("CisloAdr"),
            {QStringLiteral("Popis"), QStringLiteral("Soubor"), QStringLiteral("CisloAdr")},
            {}};
}

ChildTable contactTable() {
    QStringList columns;
    for (const FieldDef& f : ContactFieldSpecs())
        columns << QLatin1String(f.name);
    columns << QStringLiteral("Zobrazit") << QStringLiteral("CisloAdr");
    return {QStringLiteral("Kontakty"), QStringLiteral("CisloAdr"), columns, {}};
}

template <class Row, class Value> void sortRows(std::vector<Row>& rows, int& current, Value value) {
    const Row* kept = current >= 0 && current < static_cast<int>(rows.size()) ? &rows[current] : nullptr;
    std::vector<int> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return db::compareCzech(value(rows[a]), value(rows[b])) < 0; });
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    int newCurrent = rows.empty() ? -1 : 0;
    for (int i : order) {
        if (kept == &rows[i])
            newCurrent = static_cast<int>(sorted.size());
        sorted.push_back(rows[i]);
    }
    rows = std::move(sorted);
    current = newCurrent;
}

template <class Row, class Value>
bool findRow(const std::vector<Row>& rows, int& current, const QString& text, Value value) {
    if (text.isEmpty())
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (value(rows[i]).startsWith(text, Qt::CaseInsensitive)) {
            current = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

QString documentValue(const DocumentRow& row, const QString& field) {
    return field.compare(QLatin1String("File"), Qt::CaseInsensitive) == 0 ? row.file : row.popis;
}

} // namespace

const std::vector<FieldDef>& AddressFieldSpecs() {
    static const std::vector<FieldDef> f{{"Nazev", 50},  {"Ulice", 30},   {"Psc", 10},       {"Misto", 40},
                                          {"Stat", 20},   {"ICO", 10},     {"DIC", 20},       {"Telefon", 30},
                                          {"Fax", 30},    {"Email", 50},   {"WWW", 50},       {"Poznamka", 0},
                                          {"EANKod", 20}, {"Zprava", 255}, {"CenHladina", 10}};
    return f;
}

const std::vector<FieldDef>& ContactFieldSpecs() {
    static const std::vector<FieldDef> f{
        {"TitulPred", 15}, {"TitulZa", 20}, {"Prijmeni", 30}, {"Jmeno", 20}, {"Ulice", 30},   {"PSC", 10},
        {"Misto", 40},     {"Telefon", 30}, {"Mobil", 30},    {"Email", 50}, {"Poznamka", 0}, {"Funkce", 35}};
    return f;
}

QStringList TitlesBeforeName() {
    return {QStringLiteral("Doc."),  QStringLiteral("Dr."),    QStringLiteral("Ing."),
            QStringLiteral("JUDr."), QStringLiteral("Mgr."),   QStringLiteral("MUDr."),
            QStringLiteral("MVDr."), QStringLiteral("PaeDr."), QStringLiteral("PhMr."),
            QStringLiteral("Prof."), QStringLiteral("PhDr."),  QStringLiteral("RNDr."),
            QStringLiteral("RSDr.")};
}

QStringList TitlesAfterName() {
    return {QStringLiteral("CSc."), QStringLiteral("DrSc.")};
}

// --- the link dialog ----------------------------------------------------------

bool LinkDialog::browseEnabled() const {
    return !IsSharedFolderLink(link.trimmed());
}

QString LinkDialog::sharedFolderText() const {
    return browseEnabled() ? QString() : sharedFolder;
}

void LinkDialog::fileChosen(const QString& path) {
    const QFileInfo info(path);
    link = info.absoluteFilePath();
    popis = info.completeBaseName();
    startFolder = info.absolutePath();
    if (rememberFolder)
        rememberFolder(startFolder);
}

bool LinkDialog::accept() {
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty()) {
        port->information(QStringLiteral("Není zadán odkaz na soubor."));
        return false;
    }
    const QString refusal = SharedLinkNameRefusal(trimmed);
    if (!refusal.isEmpty()) {
        port->warning(refusal);
        return false;
    }
    const QString expanded = expand ? expand(trimmed) : trimmed;
    if (QFileInfo::exists(expanded))
        return true;
    if (copyChecked) {
        port->warning(
            QStringLiteral("Zadaný odkaz na soubor %1 není platný (soubor fyzicky neexistuje), není "
                           "možné ho proto zkopírovat.")
                .arg(expanded));
        return false;
    }
    return port->question(QStringLiteral("Zadaný odkaz na soubor %1 není platný (soubor fyzicky neexistuje), "
                                         "opravdu chcete uložit záznam ?")
                              .arg(expanded));
}

// --- the card -----------------------------------------------------------------

AddressCard::AddressCard(Session& session, Desktop* desktop) : m_session(session), m_desktop(desktop) {
    for (const FieldDef& f : AddressFieldSpecs())
        fields.insert(QLatin1String(f.name), QString());
}

QString AddressCard::caption() const {
    return viewOnly ? QStringLiteral("Karta adresy - prohlížení") : QStringLiteral("Karta adresy");
}

QString AddressCard::expandedLink(const QString& link) const {
    return ExpandDocumentLink(m_session, link, DocumentOwner::Address, static_cast<int>(id));
}

void AddressCard::refreshIcon(DocumentRow& row) const {
    const DocumentLinkTarget target =
        ResolveDocumentLink(m_session, row.file, DocumentOwner::Address, static_cast<int>(id));
    row.iconPath = target.refusal.isEmpty() && QFileInfo::exists(target.path) ? target.path : QString();
}

bool AddressCard::EditContact(bool adding) {
    if (!contactView || !editable())
        return false;
    if (!adding && (currentContact < 0 || currentContact >= static_cast<int>(contacts.size())))
        return false;
    MessagePort& port = *m_session.port;
    ContactDialog d;
    d.adding = adding;
    if (adding) {
        for (const FieldDef& f : ContactFieldSpecs())
            d.row.text.insert(QLatin1String(f.name), QString());
        // The first contact of an address is its primary one.
        d.row.zobrazit = contacts.empty();
    } else {
        d.row = contacts[static_cast<std::size_t>(currentContact)];
    }
    d.check = [&port](const ContactRow& row) {
        if (row.value(QStringLiteral("Prijmeni")).trimmed().isEmpty()) {
            port.information(QStringLiteral("Musíte vyplnit alespoň Příjmení."));
            return false;
        }
        return true;
    };
    d.pickPostalCode = [this](ContactRow& row) {
        QString psc;
        QString town;
        if (!pickPostalCode || !pickPostalCode(psc, town))
            return false;
        row.text[QStringLiteral("PSC")] = psc;
        row.text[QStringLiteral("Misto")] = town;
        return true;
    };
    d.townAfterPostalCode = [this](const QString& psc, const QString& town) {
        return TownAfterPostalCode(m_session, psc, town);
    };
    d.sendMail = [this](const QString& address) {
        if (m_desktop)
            SendMailTo(*m_desktop, *m_session.port, address);
    };
    if (!contactView->exec(d))
        return false;
    int confirmed = currentContact;
    if (adding) {
        d.row.LockID = -1;
        contacts.push_back(d.row);
        confirmed = static_cast<int>(contacts.size()) - 1;
    } else {
        contacts[static_cast<std::size_t>(currentContact)] = d.row;
    }
    currentContact = confirmed;
    if (d.row.zobrazit)
        applyPrimaryRule(confirmed);
    sortContacts(contactSort);
    return true;
}

void AddressCard::applyPrimaryRule(int confirmed) {
    if (contacts.size() < 2)
        return;
    for (ContactRow& c : contacts)
        c.zobrazit = false;
    contacts[static_cast<std::size_t>(confirmed)].zobrazit = true;
}

void AddressCard::removeContact() {
    if (!editable() || currentContact < 0 || currentContact >= static_cast<int>(contacts.size()))
        return;
    if (!m_session.port->question(QStringLiteral("Opravdu chcete vyjmout označený kontakt ?")))
        return;
    contacts.erase(contacts.begin() + currentContact);
    currentContact = std::min(currentContact, static_cast<int>(contacts.size()) - 1);
}

LinkDialog LinkDialog::For(Session& session, bool adding, const QString& popis, const QString& link) {
    LinkDialog d;
    d.port = session.port;
    if (UserSettings* settings = session.userSettings.get()) {
        d.startFolder = settings->settings.text(UserKey::LastDocumentFolder);
        d.rememberFolder = [settings](const QString& folder) {
            settings->settings.setText(UserKey::LastDocumentFolder, folder);
        };
    }
    if (adding) {
        d.caption = QStringLiteral("Přidat odkaz na dokument");
        d.copyVisible = true;
        d.browseAtStart = true;
    } else {
        d.caption = QStringLiteral("Opravit odkaz na dokument");
        d.popis = popis;
        d.link = link;
    }
    return d;
}

bool AddressCard::EditDocumentLink(bool adding) {
    if (!linkView || !editable())
        return false;
    if (!adding && (currentDocument < 0 || currentDocument >= static_cast<int>(documents.size())))
        return false;
    const DocumentRow* current = adding ? nullptr : &documents[static_cast<std::size_t>(currentDocument)];
    LinkDialog d = LinkDialog::For(m_session, adding, current ? current->popis : QString(),
                                   current ? current->file : QString());
    d.expand = [this](const QString& link) { return expandedLink(link); };
    d.sharedFolder = DocumentFolder(m_session, DocumentOwner::Address, static_cast<int>(id));
    if (!linkView->exec(d))
        return false;
    DocumentRow row = adding ? DocumentRow{} : documents[static_cast<std::size_t>(currentDocument)];
    row.popis = d.popis;
    row.file = d.link.trimmed();
    // Confirming an edit clears a copy mark: only a new link is copied.
    row.copyFile = d.copyVisible && d.copyChecked;
    refreshIcon(row);
    if (adding) {
        documents.push_back(row);
        currentDocument = static_cast<int>(documents.size()) - 1;
    } else {
        documents[static_cast<std::size_t>(currentDocument)] = row;
    }
    return true;
}

void AddressCard::removeDocument() {
    if (!editable() || currentDocument < 0 || currentDocument >= static_cast<int>(documents.size()))
        return;
    if (!m_session.port->question(QStringLiteral("Opravdu chcete vyjmout označený odkaz ?")))
        return;
    documents.erase(documents.begin() + currentDocument);
    currentDocument = std::min(currentDocument, static_cast<int>(documents.size()) - 1);
}

void AddressCard::openDocument() {
    if (!m_desktop || currentDocument < 0 || currentDocument >= static_cast<int>(documents.size()))
        return;
    // A copy's files still lie in the folder of the address it was copied from.
    const DocumentRow& row = documents[static_cast<std::size_t>(currentDocument)];
    OpenDocumentFile(*m_desktop, *m_session.port,
                     ResolveDocumentLink(m_session, row.file, DocumentOwner::Address,
                                         static_cast<int>(row.copyFrom != 0 ? row.copyFrom : id)));
}

void AddressCard::postalCodeLeft() {
    if (!editable())
        return;
    setField("Misto", TownAfterPostalCode(m_session, field("Psc"), field("Misto")));
}

void AddressCard::pickAddressPostalCode() {
    if (!editable())
        return;
    QString psc;
    QString town;
    if (pickPostalCode && pickPostalCode(psc, town)) {
        setField("Psc", psc);
        setField("Misto", town);
    }
}

void AddressCard::sendMail() {
    if (m_desktop)
        SendMailTo(*m_desktop, *m_session.port, field("Email"));
}

void AddressCard::openWeb() {
    if (m_desktop)
        OpenUrl(*m_desktop, *m_session.port, field("WWW"));
}

void AddressCard::pickLevel() {
    if (!choosePriceLevel || !editable())
        return;
    if (const std::optional<QString> code = choosePriceLevel(field("CenHladina")))
        setField("CenHladina", *code);
}

void AddressCard::clearLevel() {
    if (!editable())
        return;
    setField("CenHladina", QString());
}

void AddressCard::sortContacts(const QString& f) {
    contactSort = f;
    sortRows(contacts, currentContact, [&f](const ContactRow& r) { return r.value(f); });
}

void AddressCard::sortDocuments(const QString& f) {
    documentSort = f;
    sortRows(documents, currentDocument, [&f](const DocumentRow& r) { return documentValue(r, f); });
}

bool AddressCard::findContact(const QString& text) {
    return findRow(contacts, currentContact, text,
                   [this](const ContactRow& r) { return r.value(contactSort); });
}

bool AddressCard::findDocument(const QString& text) {
    return findRow(documents, currentDocument, text,
                   [this](const DocumentRow& r) { return documentValue(r, documentSort); });
}

bool AddressCard::check() {
    if (field("Nazev").trimmed().isEmpty()) {
        m_session.port->information(QStringLiteral("Musíte vyplnit název adresy."));
        return false;
    }
    return true;
}

// --- loading and saving -----------------------------------------------------------

void LoadAddressRow(AddressCard& card, const db::Query& addresses, bool asCopy) {
    Session& session = card.session();
    const qint64 sourceId = addresses.field(kId).toInt();
    for (const FieldDef& f : AddressFieldSpecs())
        card.fields[QLatin1String(f.name)] = addresses.field(QLatin1String(f.name)).toString();
    card.contacts.clear();
    card.documents.clear();
    const QString where = QStringLiteral(" WHERE CisloAdr = ") + QString::number(sourceId);
    const db::ResultSet contacts = session.agenda.select(QStringLiteral("SELECT * FROM Kontakty") + where);
    for (int r = 0; r < contacts.rowCount; ++r) {
        ContactRow row;
        row.LockID = asCopy ? -1 : contacts.at(r, contacts.indexOf(kId)).toInt();
        for (const FieldDef& f : ContactFieldSpecs())
            row.text.insert(QLatin1String(f.name),
                            contacts.at(r, contacts.indexOf(QLatin1String(f.name))).toString());
        row.zobrazit = contacts.at(r, contacts.indexOf(QStringLiteral("Zobrazit"))).toBool();
        card.contacts.push_back(row);
    }
    const db::ResultSet documents = session.agenda.select(QStringLiteral("SELECT * FROM Dokumenty") + where);
    for (int r = 0; r < documents.rowCount; ++r) {
        DocumentRow row;
        const QString stored = documents.at(r, documents.indexOf(QStringLiteral("Soubor"))).toString();
        const DocumentLinkTarget target =
            ResolveDocumentLink(session, stored, DocumentOwner::Address, static_cast<int>(sourceId));
        row.ID = asCopy ? -1 : documents.at(r, documents.indexOf(kId)).toInt();
        row.popis = documents.at(r, documents.indexOf(QStringLiteral("Popis"))).toString();
        row.file = stored;
        if (asCopy && target.shared) {
            // A copy reaches the source's shared files by full path and copies them into its own
            // folder when it is saved.  A link that leads out of that folder is told and kept as
            // stored, never copied.
            if (target.refusal.isEmpty()) {
                row.file = target.path;
                row.copyFile = true;
                row.copyFrom = sourceId;
            } else {
                session.port->error(target.refusal);
            }
        }
        row.iconPath = target.refusal.isEmpty() && QFileInfo::exists(target.path) ? target.path : QString();
        card.documents.push_back(row);
    }
    card.id = asCopy ? 0 : sourceId;
    card.currentContact = card.contacts.empty() ? -1 : 0;
    card.currentDocument = card.documents.empty() ? -1 : 0;
    card.sortContacts(card.contactSort);
    card.sortDocuments(card.documentSort);
    card.currentContact = card.contacts.empty() ? -1 : 0;
    card.currentDocument = card.documents.empty() ? -1 : 0;
}

Outcome SaveAddress(AddressCard& card) {
    Session& session = card.session();
    MessagePort& port = *session.port;
    db::Connection& connection = session.agenda;
    BusyScope busy(port, QStringLiteral("Prosím čekejte... probíhá ukládání adresy, případně kopírování "
                                        "dokumentů do sdílené složky (to může nějaký čas trvat)"));

    db::Params params;
    for (const FieldDef& f : AddressFieldSpecs())
        params.set(QLatin1String(f.name), card.fields.value(QLatin1String(f.name)));
    std::vector<ChildRow> documents;
    for (const DocumentRow& d : card.documents)
        documents.push_back(
            {d.ID, db::Params{{QStringLiteral("Popis"), d.popis}, {QStringLiteral("Soubor"), d.file}}});
    std::vector<ChildRow> contacts;
    for (const ContactRow& c : card.contacts) {
        ChildRow row{c.LockID, {}};
        for (const FieldDef& f : ContactFieldSpecs())
            row.values.set(QLatin1String(f.name), c.value(QLatin1String(f.name)));
        row.values.set(QStringLiteral("Zobrazit"), c.zobrazit);
        contacts.push_back(std::move(row));
    }

    HeldMessages held;
    QString failure;
    qint64 id = card.isNew ? 0 : card.id;
    bool stored = false;
    {
        // The address, its documents and its contacts land together or not at all.
        db::Transaction transaction(connection);
        try {
            if (card.isNew) {
                if (connection.execute(addressInsertSql(), params) > 0) {
                    const db::ResultSet rs = connection.select(QStringLiteral("SELECT @@IDENTITY"));
                    id = rs.rowCount ? rs.at(0, 0).toInt() : 0;
                }
                if (id <= 0)
                    failure = db::writeFailedText();
            } else if (connection.execute(addressUpdateSql(id), params) <= 0) {
                // Deleted at another workstation since the card opened.
                failure = db::writeFailedText();
            }
            if (failure.isEmpty() &&
                WriteBackChildRows(connection, documentTable(), id, documents, held) == Outcome::Saved &&
                WriteBackChildRows(connection, contactTable(), id, contacts, held) == Outcome::Saved) {
                transaction.commit();
                stored = true;
            }
        } catch (const db::DbError& e) {
            qWarning().noquote() << "SaveAddress:" << e.text();
            failure = e.withCause(db::writeFailedText());
        }
    }
    if (!stored) {
        busy.hide();
        if (!failure.isEmpty())
            port.error(failure);
        held.showOn(port);
        return Outcome::Refused;
    }
    card.id = id;

    // Copies run after the commit: the folder needs the new ID, and a copy
    // may ask whether to overwrite, which no open transaction may wait for.
    std::vector<std::pair<QString, QString>> rewritten; // stored link -> link into the shared folder
    for (DocumentRow& d : card.documents) {
        if (!d.copyFile)
            continue;
        const std::optional<QString> link =
            CopyDocumentToSharedFolder(session, DocumentSource{d.file, static_cast<int>(d.copyFrom)},
                                       DocumentOwner::Address, static_cast<int>(id));
        d.copyFile = false;
        d.copyFrom = 0;
        if (!link)
            continue;
        rewritten.emplace_back(d.file, *link);
        d.file = *link;
    }
    if (!rewritten.empty()) {
        try {
            db::Transaction transaction(connection);
            for (const auto& [from, to] : rewritten)
                connection.execute(QStringLiteral("UPDATE Dokumenty SET Soubor = :Soubor WHERE CisloAdr = ") +
                                       QString::number(id) + QStringLiteral(" AND Soubor = :Puvodni"),
                                   {{QStringLiteral("Soubor"), to}, {QStringLiteral("Puvodni"), from}});
            transaction.commit();
        } catch (const db::DbError& e) {
            // The files are copied; the links still name their sources, which exist.
            busy.hide();
            port.error(e.withCause(db::writeFailedText(QStringLiteral("Dokumenty"))));
        }
    }
    return Outcome::Saved;
}

void AddressCard::registerLookup() {
    if (!editable())
        return;
    const QString ico = field("ICO").trimmed();
    if (ico.isEmpty()) {
        m_session.port->information(QStringLiteral(
            "Chcete-li načíst/ověřit adresu z internetového registru ARES, zadejte nejprve IČ."));
        return;
    }
    if (field("Nazev").trimmed().isEmpty())
        FetchIntoCard(*this, ico);
    else
        VerifyCard(*this, ico);
}

} // namespace orv::addressbook
