#include "addressbook/AddressBook.h"

#include "addressbook/Grids.h"
#include "core/Locks.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/UserSettings.h"
#include "core/Users.h"
#include "core/db/Statements.h"

#include <QDebug>

namespace orv::addressbook {

namespace {

const QString kAdresar = QStringLiteral("Adresar");

} // namespace

AddressBook::AddressBook(Session& session)
    : m_session(session), m_addresses(session.agenda),
      m_list(m_addresses, AddressListGrid().columns, QStringLiteral("NAZEV")) {
    m_list.reopen = [this] { open(); };
}

AddressBook& AddressBookOf(Session& session) {
    return session.subsystemState<AddressBook>();
}

void AddressBook::companyClosing() {
    m_addresses.close();
    m_list.clearMarks();
}

void AddressBook::setViews(const AddressBookViews& views) {
    m_views = views;
    PostalCodes(m_session).setViews(views.postalList, views.postalDetail);
}

void AddressBook::attachSettings(UserSettings& settings) {
    settings.bind({[this, &settings] {
                       const GridArrangement a = LoadGridArrangement(settings, AddressListGrid());
                       m_list.setColumns(a.columns);
                       m_list.setSortField(a.sortField);
                       m_list.setRememberedId(settings.settings.intValue(UserKey::AddressListRecordId));
                   },
                   [this, &settings] {
                       settings.settings.setText(UserKey::AddressListSortField, m_list.sortField());
                       settings.settings.setInt(UserKey::AddressListRecordId, m_list.rememberedId());
                   }});
}

qint64 AddressBook::currentId() const {
    return m_list.currentId();
}

void AddressBook::open(const QString& where) {
    m_addresses.setSql(QStringLiteral("SELECT * FROM Adresar") + where + m_list.orderBy());
    m_addresses.open();
    if (m_session.tableStamps)
        m_session.tableStamps->rememberTableStamp(kAdresar);
}

void AddressBook::changed() {
    if (m_views.list)
        m_views.list->rowsChanged();
    notifyButtons();
}

void AddressBook::notifyButtons() {
    if (m_views.list)
        m_views.list->buttonsChanged();
}

Outcome AddressBook::ShowAddressList(AddressListMode mode, bool closeAfter, qint64 addressId) {
    MessagePort& port = *m_session.port;
    if (!CheckAccess(m_session.currentUser, Module::AddressBook, Operation::OpenList, port))
        return Outcome::Refused;
    BusyScope busy(port, QStringLiteral("Načítám seznam Adresáře\nprosím čekejte..."));
    if (addressId != 0) {
        open(QStringLiteral(" WHERE ID=") + QString::number(addressId));
        busy.hide();
        Outcome result = Outcome::Refused;
        if (m_addresses.isEmpty())
            port.warning(QStringLiteral("Detail nelze zobrazit - adresa již byla smazána z adresáře."));
        else
            result = OpenAddressCard(false, false, true);
        if (closeAfter)
            m_addresses.close();
        return result;
    }
    m_list.settleSort();
    open();
    m_list.goToRemembered();
    m_mode = mode;
    m_list.clearMarks();
    busy.hide();
    const Outcome result = m_views.list ? m_views.list->exec(*this) : Outcome::Closed;
    m_list.rememberCurrent();
    if (closeAfter) {
        m_addresses.close();
        m_list.clearMarks();
    }
    return result;
}

std::optional<qint64> AddressBook::PickAddress() {
    std::optional<qint64> chosen;
    if (ShowAddressList(AddressListMode::Pick, false) == Outcome::Chosen && currentId() != 0)
        chosen = currentId();
    m_addresses.close();
    m_list.clearMarks();
    return chosen;
}

Outcome AddressBook::OpenAddressCard(bool isNew, bool isCopy, bool viewOnly, const QString& registerIco) {
    MessagePort& port = *m_session.port;
    const bool create = isNew || isCopy;
    bool readOnly = false;
    if (viewOnly && !create) {
        // Already view-only: only "no access" stops it, without the read-only note.
        if (m_session.currentUser.level(Module::AddressBook) == AccessLevel::NoAccess) {
            DenyAccess(port);
            return Outcome::Refused;
        }
    } else if (!CheckAccess(m_session.currentUser, Module::AddressBook,
                            create ? Operation::Create : Operation::OpenRecord, port, &readOnly)) {
        return Outcome::Refused;
    }
    if (!m_views.card)
        return Outcome::Refused;

    BusyScope busy(port, QStringLiteral("Načítám adresu\nprosím čekejte..."));
    if (!isNew) {
        // Changes made at other workstations are seen before the address opens.
        const bool stale = m_session.tableStamps && m_session.tableStamps->takeTableChange(kAdresar);
        if (m_addresses.eof() || (stale && RefreshCurrentRecord(m_addresses) != Outcome::Done)) {
            busy.hide();
            port.warning(recordVanishedText());
            changed();
            return Outcome::Refused;
        }
    }

    AddressCard card(m_session, m_views.desktop);
    card.isNew = create;
    card.viewOnly = viewOnly || readOnly;
    card.contactView = m_views.contact;
    card.linkView = m_views.link;
    card.choosePriceLevel = m_views.choosePriceLevel;
    card.aresView = m_views.aresVerification;
    card.pickPostalCode = [this](QString& psc, QString& town) {
        PostalCodeList& codes = PostalCodes(m_session);
        const bool chosen =
            codes.ShowPostalCodes(PostalCodeListMode::Pick, false) == Outcome::Chosen && !codes.query().eof();
        if (chosen) {
            psc = codes.chosenPsc();
            town = codes.chosenTown();
        }
        codes.query().close();
        return chosen;
    };

    const QString lockPath = create ? QString() : RecordLockPath(m_session, kAdresar, currentId(), false);
    RecordLock lock;
    if (!create) {
        busy.hide(); // the lock's messages must not sit under the busy window
        lock = LockRecordForEdit(lockPath, port);
        if (lock.outcome == RecordLock::Outcome::Failed)
            return Outcome::Refused;
        if (lock.outcome != RecordLock::Outcome::Taken)
            card.okEnabled = false;
    }
    if (!isNew)
        LoadAddressRow(card, m_addresses, isCopy);
    busy.hide();
    if (isNew && !registerIco.trimmed().isEmpty())
        FetchIntoCard(card, registerIco);

    Outcome result = Outcome::Cancelled;
    if (m_views.card->exec(card) && !card.viewOnly && card.okEnabled) {
        result = SaveAddress(card);
        if (result == Outcome::Saved) {
            bool located = false;
            try {
                if (create) {
                    m_addresses.requery();
                    located = m_addresses.locate(card.id);
                } else {
                    located = RefreshCurrentRecord(m_addresses) == Outcome::Done;
                }
            } catch (const db::DbError& e) {
                qWarning().noquote() << "OpenAddressCard:" << e.text();
            }
            if (create && !located) {
                port.error(db::newRecordNotFoundText());
                result = Outcome::Refused;
            }
        }
    }
    if (lock.handle.isHeld())
        ReleaseLock(lock.handle, lockPath);
    changed();
    return result;
}

void AddressBook::setCurrentRow(int row) {
    m_list.setCurrentRow(row);
}

void AddressBook::sort(const QString& field) {
    // The sorted field's column comes first.
    if (m_list.sort(field, ListBrowser::ColumnMove::SortedFirst))
        changed();
}

bool AddressBook::find(const QString& text) {
    if (!m_list.find(text))
        return false;
    changed();
    return true;
}

void AddressBook::setMarked(qint64 id, bool marked) {
    m_list.setMarked(id, marked);
    if (m_views.list)
        m_views.list->marksChanged();
}

std::vector<qint64> AddressBook::marked() const {
    return m_list.marked();
}

void AddressBook::clearMarks() {
    m_list.clearMarks();
    if (m_views.list)
        m_views.list->marksChanged();
}

AddressListButtons AddressBook::buttons() const {
    AddressListButtons b;
    const bool rows = m_addresses.isOpen() && !m_addresses.isEmpty();
    b.okVisible = m_mode == AddressListMode::Pick;
    b.okEnabled = rows;
    b.editEnabled = rows;
    b.copyEnabled = rows;
    b.deleteEnabled = rows;
    return b;
}

bool AddressBook::ok() {
    return m_mode == AddressListMode::Pick && buttons().okEnabled && !m_addresses.eof();
}

bool AddressBook::activate() {
    if (m_mode == AddressListMode::Pick)
        return ok();
    edit();
    return false;
}

void AddressBook::add() {
    OpenAddressCard(true, false, false);
}

void AddressBook::edit() {
    if (buttons().editEnabled)
        OpenAddressCard(false, false, false);
}

void AddressBook::copy() {
    if (buttons().copyEnabled)
        OpenAddressCard(false, true, false);
}

void AddressBook::addFromRegister() {
    if (!m_views.askText)
        return;
    const std::optional<QString> ico = m_views.askText(QStringLiteral("Přidat adresu z registru ARES"),
                                                       QStringLiteral("Zadejte IČ, které chcete vyhledat"));
    if (ico && !ico->trimmed().isEmpty())
        OpenAddressCard(true, false, false, *ico);
}

void AddressBook::refresh() {
    m_list.clearMarks();
    if (m_addresses.isOpen())
        RefreshCurrentRecord(m_addresses);
    if (m_views.list)
        m_views.list->marksChanged();
    changed();
}

void AddressBook::remove() {
    MessagePort& port = *m_session.port;
    if (!CheckAccess(m_session.currentUser, Module::AddressBook, Operation::Delete, port))
        return;
    if (!m_addresses.isOpen() || m_addresses.isEmpty())
        return;
    const std::vector<qint64> ids = marked();
    if (ids.empty()) {
        if (m_addresses.eof() || !port.question(QStringLiteral("Opravdu chcete vyjmout adresu?")))
            return;
        clearMarks();
        if (RefreshCurrentRecord(m_addresses, port) != Outcome::Done) {
            changed();
            return;
        }
        const qint64 neighbour = m_list.neighbourId();
        if (DeleteAddresses({currentId()}) == Outcome::Done) {
            m_addresses.requery();
            m_addresses.locate(neighbour);
        }
        changed();
        return;
    }
    if (!port.question(
            QStringLiteral("Varování: chystáte se smazat několik záznamů najednou!\n\nVyjmutí adresy "
                           "je nevratná operace - opravdu chcete pokračovat a nenávratně smazat "
                           "označené adresy?")))
        return;
    Outcome result = Outcome::Done;
    {
        BusyScope busy(port, QStringLiteral("Mazání adres\nprosím čekejte..."));
        result = DeleteAddresses(ids);
    }
    m_addresses.requery();
    // After a stop the marks stay, so the rest can go once the address is free.
    if (result == Outcome::Done)
        m_list.clearMarks();
    if (m_views.list)
        m_views.list->marksChanged();
    changed();
}

Outcome AddressBook::DeleteAddresses(const std::vector<qint64>& ids) {
    MessagePort& port = *m_session.port;
    // Every lock is tested before the first address goes, so an address in
    // use elsewhere never leaves the book half deleted.
    for (qint64 id : ids) {
        const QString refusal = DeletionRefusal(RecordLockPath(m_session, kAdresar, id, false));
        if (!refusal.isEmpty()) {
            port.hideBusy();
            port.warning(refusal);
            return Outcome::Refused;
        }
    }
    QString failure;
    {
        db::Transaction transaction(m_session.agenda);
        try {
            for (qint64 id : ids) {
                const QString n = QString::number(id);
                m_session.agenda.execute(QStringLiteral("DELETE FROM Adresar WHERE ID = ") + n);
                m_session.agenda.execute(QStringLiteral("DELETE FROM Dokumenty WHERE CisloAdr = ") + n);
                m_session.agenda.execute(QStringLiteral("DELETE FROM Kontakty WHERE CisloAdr = ") + n);
            }
            transaction.commit();
        } catch (const db::DbError& e) {
            qWarning().noquote() << "DeleteAddresses:" << e.text();
            failure = e.text();
        }
    }
    if (!failure.isEmpty()) {
        port.hideBusy();
        port.error(failure);
        return Outcome::Refused;
    }
    return Outcome::Done;
}

} // namespace orv::addressbook
