/*
 * Implements the identifier strings ("_A_B_") that are attached to price list and offer items, the
 * editor that builds such a string from the SezIdentif list, the list with its card and deletion,
 * and the breakdown of offer items by identifier. ParseIdentifiers is the one reader of a string:
 * AddIdentifiers, RemoveIdentifiers, the editor and the breakdown all go through it. Membership is
 * tested as "_" + code + "_" with letter case ignored. The editor calls ShowIdentifierList to pick
 * a code. The list calls OpenIdentifierCard and DeleteIdentifier, and both of those act on the
 * list's open query.
 */
#include "pricelist/Identifiers.h"

#include "core/Locks.h"
#include "core/NumberText.h"
#include "core/db/Statements.h"
#include "pricelist/Items.h"

#include <algorithm>

namespace orv::pricelist {

namespace {

// The table name used in record lock paths, so that the card and deletion lock the same path for
// the same ID.
const QString kSezIdentif = QStringLiteral("SezIdentif");
const QChar kSep = QLatin1Char('_');

// Gives 0 when the query is closed or past its end, so callers can pass it on as "no record".
qint64 currentId(const db::Query& q) {
    return q.isOpen() && !q.eof() ? q.field(QStringLiteral("ID")).toInt() : 0;
}

// Wraps a code in separators. This is the form that is matched, so "A" never matches inside
// "_AB_".
QString enclosed(const QString& code) {
    return kSep + code + kSep;
}

} // namespace

// ----- The identifier string -----

QStringList ParseIdentifiers(const QString& identif) {
    // Example: "_A_B_" gives A, B. "_A__B_" gives A and then an empty code, and reading stops
    // there. "x_A" gives nothing, because no second separator closes the code.
    QStringList codes;
    qsizetype sep = identif.indexOf(kSep);
    while (sep >= 0) {
        // A code is only taken when a closing separator follows it, so a trailing unterminated
        // fragment is dropped.
        const qsizetype next = identif.indexOf(kSep, sep + 1);
        if (next < 0)
            break;
        const QString code = identif.mid(sep + 1, next - sep - 1);
        codes.append(code);
        // Two separators in a row end the string: whatever follows was never written by an editor.
        if (code.isEmpty())
            break;
        // The closing separator is also the opening one of the next code, since neighbours share
        // it.
        sep = next;
    }
    return codes;
}

QString JoinIdentifiers(const QStringList& codes) {
    if (codes.isEmpty())
        return {};
    // Example: {A, B} becomes "_" then "A_" then "B_", which gives "_A_B_".
    QString out(kSep);
    for (const QString& c : codes)
        out += c + kSep;
    return out;
}

QString AddIdentifiers(const QString& item, const QString& given) {
    // Upper-casing both strings makes the contains test below exact, so "_a_" and "_A_" count as
    // the same code.
    QString result = item.toUpper();
    const QString add = given.toUpper();
    if (add.isEmpty())
        return result;
    // An empty item string needs the opening separator before the first code can be appended as
    // "code_".
    if (result.isEmpty())
        result = kSep;
    for (const QString& code : ParseIdentifiers(add)) {
        // Example: item "_a_" and given "_B_A_" give "_A_B_". B is appended, and A is already
        // there, so it is skipped.
        if (!result.contains(enclosed(code)))
            result += code + kSep;
    }
    return result;
}

QString RemoveIdentifiers(const QString& item, const QString& given) {
    // Each code is removed by replacing "_code_" with a single "_", so the neighbouring codes keep
    // their shared separators.
    QString result = item.toUpper();
    const QString remove = given.toUpper();
    if (remove.isEmpty())
        return result;
    for (const QString& code : ParseIdentifiers(remove)) {
        // Neighbours share a separator, so one pass can miss "_A_A_"; repeat until none is left.
        const QString needle = enclosed(code);
        // Example: removing A from "_A_A_B_". The first pass gives "_A_B_" and the second gives
        // "_B_".
        while (result.contains(needle, Qt::CaseInsensitive))
            result.replace(needle, QString(kSep), Qt::CaseInsensitive);
    }
    // A string with no codes left is stored as empty, not as a lone separator. Example: removing B
    // from "_B_" gives "_", which becomes "".
    if (result == QString(kSep))
        result.clear();
    return result;
}

bool CarriesIdentifier(const QString& identif, const QString& code) {
    return identif.contains(enclosed(code), Qt::CaseInsensitive);
}

// ----- The editor -----

QString identifierEditorHelpText() {
    return QStringLiteral(
        "         Identifikátor je libovolný textový řetězec, kterým lze označit kartu a toto označení "
        "využít např. pro pozdější filtrování či rozpis záznamů. Karta může obsahovat i více "
        "identifikátorů - pokud chcete nějaký přidat, stiskněte \"Přidat\" a vyberte ho ze seznamu již "
        "existujících identifikátorů.");
}

QString alreadyInListText(const QString& code) {
    return QStringLiteral("Zkratka \"") + code + QStringLiteral("\" již v seznamu existuje.");
}

QString codeTakenText(const QString& code) {
    return QStringLiteral("Zkratka \"") + code + QStringLiteral("\" již v seznamu existuje, zadejte jinou.");
}

QString identifierStringTooLongText() {
    return QStringLiteral(
        "Maximální délka řetězce (včetně separátorů) může být 255. Vymažte některé položky ze seznamu.");
}

IdentifierEditor::IdentifierEditor(Session& session, const IdentifierViews& views, const QString& identif)
    : m_session(session), m_views(views), m_codes(ParseIdentifiers(identif)) {
    // The first code is current when there is one, so Vyjmout works straight away. Otherwise -1
    // means no row.
    current = m_codes.isEmpty() ? -1 : 0;
}

void IdentifierEditor::add() {
    QString code;
    // Anything other than a choice in the list, such as closing it or having no list view, leaves
    // the codes unchanged.
    if (ShowIdentifierList(m_session, m_views, &code) != Outcome::Chosen)
        return;
    for (const QString& c : m_codes) {
        // Duplicates are compared without case, which matches how CarriesIdentifier will later
        // test the string.
        if (c.compare(code, Qt::CaseInsensitive) == 0) {
            m_session.port->information(alreadyInListText(code));
            return;
        }
    }
    m_codes.append(code);
    // The appended code becomes the current row.
    current = static_cast<int>(m_codes.size()) - 1;
}

void IdentifierEditor::remove() {
    if (current < 0 || current >= m_codes.size())
        return;
    m_codes.removeAt(current);
    // After removing the last row, the current index moves to the new last row. It becomes -1 once
    // the list is empty.
    if (current >= m_codes.size())
        current = static_cast<int>(m_codes.size()) - 1;
}

bool IdentifierEditor::accept() {
    const QString joined = JoinIdentifiers(m_codes);
    // The limit counts the joined string with its separators. Example: 50 codes of four letters
    // give 1 + 50 × 5 = 251 characters, which is accepted.
    if (joined.size() > kMaxIdentifierString) {
        m_session.port->warning(identifierStringTooLongText());
        return false;
    }
    m_result = joined;
    return true;
}

Outcome EditIdentifiers(Session& session, const IdentifierViews& views, QString& identif) {
    // Without an editor view the string stays as it was.
    if (!views.editor)
        return Outcome::Cancelled;
    IdentifierEditor editor(session, views, identif);
    if (!views.editor->exec(editor))
        return Outcome::Cancelled;
    // result() is only set by a successful accept(), which the view calls on OK.
    identif = editor.result();
    return Outcome::Saved;
}

// ----- The list, its card and deletion -----

QString identifiersSql() {
    return QStringLiteral("SELECT * FROM SezIdentif");
}

Outcome OpenIdentifierCard(Session& session, IdentifierCardView& card, db::Query& list, bool isNew) {
    MessagePort& port = *session.port;
    db::Connection& agenda = session.agenda;
    // An edit needs the current row re-read, so that a row another workstation deleted is caught
    // before the card opens. A closed list counts as failed.
    const Outcome refreshed = list.isOpen() ? RefreshCurrentRecord(list) : Outcome::Refused;
    if (!isNew && (refreshed != Outcome::Done || list.eof())) {
        port.warning(recordVanishedText());
        return Outcome::Refused;
    }

    bool readOnly = false;
    RecordLock lock;
    qint64 id = 0;
    IdentifierCardCopy copy;
    if (!isNew) {
        id = currentId(list);
        // A lock held elsewhere opens the card read-only. Only a lock that cannot be tested at all
        // refuses the card.
        lock = LockRecordForEdit(RecordLockPath(session, kSezIdentif, id, false), port);
        if (lock.outcome == RecordLock::Outcome::Failed)
            return Outcome::Refused;
        if (lock.outcome != RecordLock::Outcome::Taken)
            readOnly = true;
        copy.zkratka = list.field(QStringLiteral("Zkratka")).toString();
        copy.popis = list.field(QStringLiteral("Popis")).toString();
        copy.nepouzivat = list.field(QStringLiteral("Nepouzivat")).toBool();
    }
    // The code as stored before editing. It lets an unchanged code skip the duplicate search.
    const QString storedCode = copy.zkratka;

    copy.check = [&port](IdentifierCardCopy& c) {
        // The normalised code is written back into the copy, so the save stores it trimmed and
        // upper-cased.
        c.zkratka = c.zkratka.trimmed().toUpper();
        if (c.zkratka.isEmpty()) {
            port.information(QStringLiteral("Musíte zadat zkratku."));
            return false;
        }
        // The separator is not allowed in a code, because it would split the code into two when
        // the string is parsed.
        if (c.zkratka.contains(kSep)) {
            port.information(QStringLiteral("Zkratka nesmí obsahovat znak \"_\"."));
            return false;
        }
        return true;
    };
    for (;;) {
        // A read-only card always ends as Cancelled, even when its OK is pressed.
        if (!card.exec(copy, readOnly) || readOnly)
            return Outcome::Cancelled;
        // A rejected check reopens the card with the user's input kept.
        if (!copy.check(copy))
            continue;
        // The stored code itself is no duplicate; a change of letter case alone is looked up like any
        // other code and finds the identifier itself, so it is compared against other rows only.
        if (!isNew && copy.zkratka == storedCode)
            break;
        // The row being edited is excluded by its ID. A new card has an id of 0. Codes are
        // compared with UCASE on both sides.
        const db::ResultSet taken = agenda.select(
            QStringLiteral("SELECT ID FROM SezIdentif WHERE UCASE(Zkratka) = UCASE(:Zkratka) AND ID <> ") +
                QString::number(id),
            {{QStringLiteral("Zkratka"), copy.zkratka}});
        if (taken.rowCount == 0)
            break;
        // A taken code reopens the card so that another code can be entered.
        port.information(codeTakenText(copy.zkratka));
    }

    db::Params params;
    // The code is cut to kMaxIdentifierCode (10) characters and the description to 50 before they
    // are written.
    params.set(QStringLiteral("Zkratka"), copy.zkratka.left(kMaxIdentifierCode));
    params.set(QStringLiteral("Popis"), copy.popis.left(50));
    params.set(QStringLiteral("Nepouzivat"), copy.nepouzivat);
    if (isNew) {
        // InsertAndLocate also moves the list onto the new row. A result of 0 or less means the
        // write failed and its message has already been shown.
        if (db::InsertAndLocate(list,
                                QStringLiteral("INSERT INTO SezIdentif (Zkratka, Popis, Nepouzivat) VALUES "
                                               "(:Zkratka, :Popis, :Nepouzivat)"),
                                params, port) <= 0)
            return Outcome::Refused;
        return Outcome::Saved;
    }
    if (db::ExecuteStatement(agenda,
                             QStringLiteral("UPDATE SezIdentif SET Zkratka = :Zkratka, Popis = :Popis, "
                                            "Nepouzivat = :Nepouzivat WHERE ID = ") +
                                 QString::number(id),
                             params, port) <= 0)
        return Outcome::Refused;
    // Re-reading the row makes the list show the saved values.
    RefreshCurrentRecord(list);
    return Outcome::Saved;
}

bool DeleteIdentifier(Session& session, db::Query& list) {
    MessagePort& port = *session.port;
    // The row is re-read first, so an identifier that has already been deleted elsewhere is not
    // offered for deletion.
    if (list.eof() || RefreshCurrentRecord(list, port) != Outcome::Done)
        return false;
    const qint64 id = currentId(list);
    // MayDeleteRecord checks the same lock path as the card, so an identifier that is open on
    // another workstation cannot be deleted.
    if (!MayDeleteRecord(RecordLockPath(session, kSezIdentif, id, false), port))
        return false;
    if (!port.question(QStringLiteral("Opravdu chcete smazat identifikátor ") +
                       list.field(QStringLiteral("Zkratka")).toString() + QStringLiteral("?")))
        return false;
    // The neighbour is taken before the delete, while the row still exists. This lets the list
    // land next to the deleted row.
    const qint64 neighbour = NeighbourId(list);
    const bool deleted =
        db::ExecuteStatement(session.agenda,
                             QStringLiteral("DELETE FROM SezIdentif WHERE ID = ") + QString::number(id), {},
                             port) > 0;
    // The list is requeried and repositioned even when the delete failed, so it shows the table as
    // it is now.
    list.requery();
    list.locate(neighbour);
    return deleted;
}

IdentifierList::IdentifierList(Session& session, const IdentifierViews& views)
    : m_session(session), m_views(views), m_list(session.agenda, identifiersSql()) {
    // The query is opened and placed on its first row. With an empty table it stands at its end,
    // and every button is disabled.
    m_list.open();
    m_list.first();
}

IdentifierList::Buttons IdentifierList::buttons() const {
    Buttons b;
    const bool any = !m_list.isEmpty();
    b.okEnabled = any;
    b.editEnabled = any;
    b.deleteEnabled = any;
    return b;
}

QString IdentifierList::currentCode() const {
    return m_list.eof() ? QString() : m_list.field(QStringLiteral("Zkratka")).toString();
}

void IdentifierList::add() {
    if (m_views.card)
        OpenIdentifierCard(m_session, *m_views.card, m_list, true);
}

void IdentifierList::edit() {
    // Edit goes through the same enabled state that the view shows, so an empty list never opens
    // an edit card.
    if (m_views.card && buttons().editEnabled)
        OpenIdentifierCard(m_session, *m_views.card, m_list, false);
}

void IdentifierList::remove() {
    if (buttons().deleteEnabled)
        DeleteIdentifier(m_session, m_list);
}

Outcome ShowIdentifierList(Session& session, const IdentifierViews& views, QString* code) {
    if (!views.list)
        return Outcome::Closed;
    IdentifierList list(session, views);
    // A confirmed list that stands on no row still counts as Closed, so a code is only returned
    // when one exists.
    if (!views.list->exec(list) || list.identifiers().eof())
        return Outcome::Closed;
    if (code)
        *code = list.currentCode();
    return Outcome::Chosen;
}

// ----- The breakdown -----

std::vector<BreakdownRow> IdentifierBreakdown(db::Connection& agenda, std::span<const BreakdownItem> items,
                                              bool purchasePrices) {
    std::vector<BreakdownRow> rows;
    // With no items the SezIdentif table is not read at all.
    if (items.empty())
        return rows;
    struct Known {
        QString code;
        QString popis;
        bool nepouzivat;
    };
    std::vector<Known> known;
    // All identifiers are loaded once, so each row takes its description and Nepouzivat flag from
    // memory and does not need a query per code.
    const db::ResultSet all = agenda.select(identifiersSql());
    const int cCode = all.indexOf(QStringLiteral("Zkratka"));
    const int cPopis = all.indexOf(QStringLiteral("Popis"));
    const int cNepouzivat = all.indexOf(QStringLiteral("Nepouzivat"));
    for (int r = 0; r < all.rowCount; ++r)
        known.push_back(
            {all.at(r, cCode).toString(), all.at(r, cPopis).toString(), all.at(r, cNepouzivat).toBool()});

    // Finds a code's row without regard to case, or appends a new one. The rows therefore keep the
    // order in which their codes first occur.
    const auto rowOf = [&rows, &known](const QString& code) -> BreakdownRow& {
        for (BreakdownRow& row : rows) {
            if (row.zkrIdent.compare(code, Qt::CaseInsensitive) == 0)
                return row;
        }
        BreakdownRow row;
        row.zkrIdent = code;
        if (code.isEmpty()) {
            // The row of items without identifiers is flagged as unused, so ShownBreakdownRows
            // always hides it.
            row.nepouzivat = true;
        } else {
            // A code that is missing from SezIdentif gets an empty description and Nepouzivat
            // false, so its row is still shown.
            for (const Known& k : known) {
                if (k.code.compare(code, Qt::CaseInsensitive) == 0) {
                    row.popisIdent = k.popis;
                    row.nepouzivat = k.nepouzivat;
                    break;
                }
            }
        }
        rows.push_back(row);
        return rows.back();
    };
    for (const BreakdownItem& item : items) {
        QStringList codes = ParseIdentifiers(item.identif);
        // An item without codes is counted under the empty code, so it still lands in exactly one
        // row.
        if (codes.isEmpty())
            codes.append(QString());
        for (const QString& code : codes) {
            // An item carrying several codes adds its amounts to each of them. Example: "_A_B_"
            // with a total of 100 adds 100 to both A and B.
            BreakdownRow& row = rowOf(code);
            row.prodBDPH += item.pcbdphpol;
            row.prodSDPH += item.pcsdphpol;
            if (purchasePrices) {
                // The purchase sum is the unit price times the quantity. Example: 12.5 × 4 adds
                // 50.
                row.nakCena += item.nakCena * item.pocetMJ;
                row.zisk += item.ziskPol;
            }
        }
    }
    return rows;
}

std::vector<BreakdownRow> ShownBreakdownRows(const std::vector<BreakdownRow>& rows) {
    std::vector<BreakdownRow> out;
    for (const BreakdownRow& r : rows) {
        if (!r.nepouzivat)
            out.push_back(r);
    }
    return out;
}

IdentifierBreakdownDialog::IdentifierBreakdownDialog(db::Connection& agenda, std::vector<BreakdownItem> items,
                                                     bool purchasePrices)
    : m_items(std::move(items)),
      m_shown(ShownBreakdownRows(IdentifierBreakdown(agenda, m_items, purchasePrices))) {
    // There is one mark per shown row, and all start unmarked. The first row is current when one
    // exists.
    marked.assign(m_shown.size(), false);
    current = m_shown.empty() ? -1 : 0;
}

BreakdownRow IdentifierBreakdownDialog::markedSums() const {
    BreakdownRow sums;
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        // The size check guards against a marked vector that the view has shortened, since the
        // vector is public.
        if (i < marked.size() && marked[i]) {
            sums.nakCena += m_shown[i].nakCena;
            sums.prodBDPH += m_shown[i].prodBDPH;
            sums.prodSDPH += m_shown[i].prodSDPH;
            sums.zisk += m_shown[i].zisk;
        }
    }
    return sums;
}

std::vector<bool> IdentifierBreakdownDialog::markInOffer() {
    std::vector<bool> out(m_items.size(), false);
    if (m_shown.empty())
        return out;
    // The marks are brought back to one per shown row before they are indexed below.
    marked.resize(m_shown.size(), false);
    // When nothing is marked, the current row is marked, so pressing the button always marks
    // something while the current row is valid.
    if (std::find(marked.begin(), marked.end(), true) == marked.end() && current >= 0 &&
        current < static_cast<int>(m_shown.size()))
        marked[static_cast<std::size_t>(current)] = true;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        for (std::size_t r = 0; r < m_shown.size(); ++r) {
            // An item is flagged when it carries any marked code. Example: with A marked, items
            // "_A_" and "_B_A_" are flagged and "_B_" is not.
            if (marked[r] && CarriesIdentifier(m_items[i].identif, m_shown[r].zkrIdent)) {
                out[i] = true;
                break;
            }
        }
    }
    return out;
}

std::vector<bool> ShowIdentifierBreakdown(Session& session, IdentifierBreakdownView& view,
                                          std::vector<BreakdownItem> items) {
    // The purchase-price right of the current user decides whether the purchase and profit sums
    // are filled at all.
    IdentifierBreakdownDialog dialog(session.agenda, std::move(items),
                                     session.currentUser.has(Right::PurchasePrices));
    // A closed dialog returns an empty vector. This tells it apart from a confirmed one, which
    // returns one flag per item.
    if (!view.exec(dialog))
        return {};
    return dialog.markInOffer();
}

QString breakdownAmountText(double value) {
    return FormatNumber(value, 2, true) + QLatin1Char(' ');
}

} // namespace orv::pricelist
