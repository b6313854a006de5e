#include "offers/OfferList.h"

#include "core/Login.h"
#include "core/UserSettings.h"
#include "core/Users.h"
#include "core/db/OleDate.h"
#include "offers/EditOffer.h"
#include "offers/Grids.h"
#include "offers/Offer.h"
#include "offers/OfferCommands.h"

#include <QDebug>

#include <cmath>

namespace orv::offers {

namespace {

const QString kId = QStringLiteral("ID");

// Columns that show the purchase price or what follows from it.
bool purchaseFigure(const QString& field) {
    return field.compare(QLatin1String("Zisk"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1String("CelkemNC"), Qt::CaseInsensitive) == 0;
}

// A text condition's value as a pattern matching the text anywhere, every
// character literally: the pattern's own wildcards and the bracket are
// written in brackets, quotes doubled.
QString containsPattern(const QString& text) {
    QString out = QStringLiteral("'*");
    for (QChar c : text) {
        if (c == u'*' || c == u'%' || c == u'[')
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else if (c == u'\'')
            out += QStringLiteral("''");
        else
            out += c;
    }
    return out + QStringLiteral("*'");
}

QString dateLiteral(const QDate& d) {
    return QLatin1Char('#') + d.toString(QStringLiteral("d.M.yyyy")) + QLatin1Char('#');
}

// A whole-day range: from the start of `from` up to the end of `to`, so a
// date stored with a time of day is still inside its day.
QString dateRange(const char* column, const QDate& from, const QDate& to) {
    const QString c = QLatin1String(column);
    return c + QStringLiteral(" >= ") + dateLiteral(from) + QStringLiteral(" AND ") + c +
           QStringLiteral(" < ") + dateLiteral(to.addDays(1));
}

// Money in ten-thousandths: sums of many amounts stay exact.
qint64 units(const db::Field& f) {
    return f.isNull() ? 0 : std::llround(f.toDouble() * 10000.0);
}

enum class CellKind { Text, Money, Date, Lock, Profit };

CellKind kindOf(const QString& column) {
    if (column == QLatin1String("Celkem") || column == QLatin1String("CelkemBDPH") ||
        column == QLatin1String("CelkemNC"))
        return CellKind::Money;
    if (column == QLatin1String("Zisk"))
        return CellKind::Profit;
    if (column.startsWith(QLatin1String("Dat")))
        return CellKind::Date;
    if (column == QLatin1String("Zamek"))
        return CellKind::Lock;
    return CellKind::Text;
}

} // namespace

QString DefaultOfferListSql() {
    return QStringLiteral("SELECT * FROM Nabidky ORDER BY ID");
}

OfferListState::OfferListState(Session& s) : session(s), query(s.agenda, DefaultOfferListSql()) {}

void OfferListState::companyClosing() {
    query.close();
    marks.clear();
    sumMarked = false;
}

db::Query& OfferListState::list() {
    if (!query.isOpen())
        query.open();
    return query;
}

qint64 OfferListState::currentId() {
    db::Query& q = list();
    return q.eof() ? 0 : q.field(QStringLiteral("ID")).toInt();
}

OfferListState& OfferList(Session& session) {
    return session.subsystemState<OfferListState>();
}

// --- what the user may see ----------------------------------------------------

std::optional<QList<qint64>> ParsePrefilter(const QString& prefilter) {
    QList<qint64> ids;
    for (const QString& part : prefilter.split(QLatin1Char(';'))) {
        const QString p = part.trimmed();
        if (p.isEmpty())
            continue;
        bool ok = false;
        const qint64 id = p.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        if (!ids.contains(id))
            ids.push_back(id);
    }
    return ids;
}

OfferListStatement OfferListQuery(const TUser& user) {
    OfferListStatement s{QStringLiteral("SELECT * FROM Nabidky"), {}};
    if (user.has(Right::AllOffers))
        return s;
    const std::optional<QList<qint64>> ids = ParsePrefilter(user.prefilter);
    if (!ids || ids->isEmpty()) {
        // Nobody named (or a text that names nobody): no offer, rather than all of them.
        s.sql += QStringLiteral(" WHERE 1 = 0");
        return s;
    }
    QStringList names;
    for (qsizetype i = 0; i < ids->size(); ++i) {
        const QString name = QStringLiteral("Vytvor") + QString::number(i);
        names << QLatin1Char(':') + name;
        s.params.append(name, ids->at(i));
    }
    s.sql += QStringLiteral(" WHERE VytvorID IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    // A row written without any creator belongs to the user without a name too.
    if (ids->contains(0))
        s.sql += QStringLiteral(" OR VytvorID IS NULL");
    return s;
}

// --- the filter -----------------------------------------------------------------

std::optional<OfferFilterRefusal> CheckOfferFilter(const OfferFilter& f) {
    if (!f.active)
        return std::nullopt;
    if (f.byName && f.name.isEmpty())
        return OfferFilterRefusal{
            OfferFilterField::Name,
            QStringLiteral("Vyplňte políčko \"s názvem firmy obsahující text\" nebo tuto položku vypněte.")};
    if (f.byDescription && f.description.isEmpty())
        return OfferFilterRefusal{
            OfferFilterField::Description,
            QStringLiteral("Vyplňte políčko \"s popisem obsahující text\" nebo tuto položku vypněte.")};
    if (f.byCreator && f.creator.isEmpty())
        return OfferFilterRefusal{
            OfferFilterField::Creator,
            QStringLiteral("Vyplňte políčko \"se jménem \"Vystavil\" (i část)\" nebo tuto položku vypněte.")};
    return std::nullopt;
}

QString OfferFilterText(const OfferFilter& f) {
    QStringList terms;
    if (f.byState)
        terms << QStringLiteral("IDStav = ") + QString::number(f.state);
    if (f.unsettled)
        terms << QStringLiteral("DatVyrizeni = NULL");
    if (f.byAddress)
        terms << QStringLiteral("AdrCislo = ") + QString::number(f.addressId);
    if (f.byName)
        terms << QStringLiteral("AdrNazev LIKE ") + containsPattern(f.name);
    if (f.byIssued)
        terms << dateRange("DatVystaveni", f.issuedFrom, f.issuedTo);
    if (f.byValidity)
        terms << dateRange("DatPlatnosti", f.validFrom, f.validTo);
    if (f.bySettled)
        terms << dateRange("DatVyrizeni", f.settledFrom, f.settledTo);
    if (f.byDescription)
        terms << QStringLiteral("Popis LIKE ") + containsPattern(f.description);
    if (f.byAmount) {
        const QString c = f.amountWithVat ? QStringLiteral("Celkem") : QStringLiteral("CelkemBDPH");
        // Up to the field's four decimals, written with a point.
        auto amount = [](double v) {
            QString t = QString::number(v, 'f', 4);
            while (t.endsWith(QLatin1Char('0')))
                t.chop(1);
            if (t.endsWith(QLatin1Char('.')))
                t.chop(1);
            return t;
        };
        terms << c + QStringLiteral(" >= ") + amount(f.amountFrom) + QStringLiteral(" AND ") + c +
                     QStringLiteral(" <= ") + amount(f.amountTo);
    }
    if (f.byCreator)
        terms << QStringLiteral("Vytvoril LIKE ") + containsPattern(f.creator);
    return terms.join(QStringLiteral(" AND "));
}

// --- rows -------------------------------------------------------------------------

OfferRowLook OfferRowStyle(int state, const db::Field& validity, const QDate& today) {
    OfferRowLook look;
    look.state = state;
    look.struck = state == 6;
    if (state >= 0 && state <= 2 && !validity.isNull())
        look.expired = db::fromOleDate(validity.toDouble()).date() < today;
    return look;
}

QString OfferCellText(const db::Query& query, int row, int column, bool profitVisible) {
    const db::Field f = query.field(row, column);
    switch (kindOf(query.columnNames().at(column))) {
    case CellKind::Money:
        return f.isNull() ? QString() : FormatMoney(f.toDouble());
    case CellKind::Profit:
        return f.isNull() || !profitVisible ? QString() : FormatMoney(f.toDouble());
    case CellKind::Date:
        return f.isNull() ? QString()
                          : db::fromOleDate(f.toDouble()).date().toString(QStringLiteral("d.M.yyyy"));
    case CellKind::Lock:
        return !f.isNull() && f.toBool() ? QStringLiteral("×") : QString();
    case CellKind::Text:
        break;
    }
    return f.toString();
}

OfferSums SumOffers(const db::Query& query, const QSet<qint64>& only) {
    struct Units {
        int count = 0;
        qint64 withoutVat = 0, withVat = 0, profit = 0;
    };
    Units total;
    std::array<Units, 7> perState{};
    if (query.isOpen() && !query.isEmpty()) {
        const int id = query.columnIndex(kId);
        const int state = query.columnIndex(QStringLiteral("IDStav"));
        const int bez = query.columnIndex(QStringLiteral("CelkemBDPH"));
        const int s = query.columnIndex(QStringLiteral("Celkem"));
        const int zisk = query.columnIndex(QStringLiteral("Zisk"));
        for (int r = 0; r < query.rowCount(); ++r) {
            if (!only.isEmpty() && !only.contains(query.field(r, id).toInt()))
                continue;
            const qint64 b = units(query.field(r, bez));
            const qint64 w = units(query.field(r, s));
            const qint64 z = units(query.field(r, zisk));
            auto add = [&](Units& u) {
                ++u.count;
                u.withoutVat += b;
                u.withVat += w;
                u.profit += z;
            };
            add(total);
            const db::Field st = query.field(r, state);
            if (!st.isNull() && st.toInt() >= 0 && st.toInt() <= 6)
                add(perState[static_cast<std::size_t>(st.toInt())]);
        }
    }
    auto line = [](const Units& u) {
        return OfferSumLine{u.count, static_cast<double>(u.withoutVat) / 10000.0,
                            static_cast<double>(u.withVat) / 10000.0,
                            static_cast<double>(u.profit) / 10000.0};
    };
    OfferSums sums;
    sums.total = line(total);
    for (std::size_t i = 0; i < perState.size(); ++i)
        sums.perState[i] = line(perState[i]);
    return sums;
}

// --- the browser --------------------------------------------------------------------

OfferListBrowser::OfferListBrowser(Session& session)
    : m_session(session), m_state(OfferList(session)),
      m_list(m_state.query, OfferListGrid().columns, QStringLiteral("DOKLAD"), &m_state.marks) {
    m_state.changed = [this] { changed(); };
    m_list.setRememberedId(1);
    // Without the purchase-price right the profit is no sort key: the order
    // of the rows would give away what the hidden column holds.
    m_list.setSortRefusal([&session](const QString& field) {
        return purchaseFigure(field) && !session.currentUser.has(Right::PurchasePrices);
    });
    m_list.reopen = [this] { openQuery(); };
}

OfferListBrowser& OfferBrowser(Session& session) {
    return session.subsystemState<OfferListBrowser>();
}

void OfferListBrowser::setViews(const OfferListViews& views) {
    m_views = views;
}

void OfferListBrowser::attachSettings(UserSettings& settings) {
    settings.bind({[this, &settings] {
                       const GridArrangement a = LoadGridArrangement(settings, OfferListGrid());
                       m_list.setColumns(a.columns);
                       m_list.setSortField(a.sortField);
                       m_list.setRememberedId(settings.settings.intValue(UserKey::OfferListRecordId));
                       m_legend = settings.settings.boolValue(UserKey::OfferListLegend);
                   },
                   [this, &settings] {
                       settings.settings.setText(UserKey::OfferListSortField, m_list.sortField());
                       settings.settings.setInt(UserKey::OfferListRecordId, m_list.rememberedId());
                       settings.settings.setBool(UserKey::OfferListLegend, m_legend);
                   }});
}

qint64 OfferListBrowser::currentId() const {
    return m_list.currentId();
}

void OfferListBrowser::changed() {
    if (m_views.list) {
        m_views.list->rowsChanged();
        m_views.list->buttonsChanged();
    }
}

void OfferListBrowser::openQuery() {
    OfferListStatement s = OfferListQuery(m_session.currentUser);
    // ID keeps equal keys in a fixed order.
    s.sql += m_list.orderBy(kId);
    m_state.query.setSql(s.sql, s.params);
    m_state.query.open();
}

Outcome OfferListBrowser::OpenOfferList() {
    MessagePort& port = *m_session.port;
    if (!CheckAccess(m_session.currentUser, Module::Offers, Operation::OpenList, port))
        return Outcome::Refused;
    {
        BusyScope busy(port, QStringLiteral("Načítám seznam Nabídek\nprosím čekejte..."));
        m_filter = OfferFilter();
        // A filter of an earlier showing does not come back.
        if (m_state.query.isFiltered())
            m_state.query.clearFilter();
        // A stored sort on a column this user may not sort by goes back to the default.
        m_list.settleSort();
        openQuery();
        m_list.goToRemembered();
        m_state.marks.clear();
    }
    if (m_views.list)
        m_views.list->exec(*this);
    m_list.rememberCurrent();
    m_state.query.close();
    m_state.marks.clear();
    m_filter = OfferFilter();
    return Outcome::Closed;
}

void OfferListBrowser::setCurrentRow(int row) {
    m_list.setCurrentRow(row);
}

bool OfferListBrowser::sort(const QString& field) {
    if (!m_list.sort(field, ListBrowser::ColumnMove::SortedFirst))
        return false;
    changed();
    return true;
}

bool OfferListBrowser::find(const QString& text) {
    const db::Query& q = m_state.query;
    const int c = m_list.sortColumn();
    // Dates and amounts are looked for as the grid shows them.
    std::function<QString(int)> shown;
    if (c >= 0 && kindOf(q.columnNames().at(c)) != CellKind::Text)
        shown = [&q, c, visible = m_session.purchasePricesVisible](int r) {
            return OfferCellText(q, r, c, visible);
        };
    if (!m_list.find(text, shown))
        return false;
    changed();
    return true;
}

void OfferListBrowser::setMarked(qint64 id, bool marked) {
    m_list.setMarked(id, marked);
    if (m_views.list)
        m_views.list->marksChanged();
}

bool OfferListBrowser::isMarked(qint64 id) const {
    return m_state.marks.contains(id);
}

void OfferListBrowser::clearMarks() {
    m_state.marks.clear();
    if (m_views.list)
        m_views.list->marksChanged();
}

OfferListButtons OfferListBrowser::buttons() const {
    OfferListButtons b;
    const bool rows = m_state.query.isOpen() && !m_state.query.isEmpty();
    b.cardCommands = cardAvailable();
    b.editEnabled = rows;
    b.deleteEnabled = rows;
    b.otherEnabled = rows;
    b.filterActive = m_state.query.isFiltered();
    return b;
}

void OfferListBrowser::add() {
    if (cardAvailable())
        EditOffer(m_session, OfferEditMode::New, m_views.offer);
    changed();
}

void OfferListBrowser::edit() {
    if (cardAvailable() && buttons().editEnabled)
        EditOffer(m_session, OfferEditMode::Existing, m_views.offer);
    changed();
}

void OfferListBrowser::copy() {
    if (cardAvailable() && buttons().editEnabled)
        EditOffer(m_session, OfferEditMode::Copy, m_views.offer);
    changed();
}

void OfferListBrowser::remove() {
    if (!buttons().deleteEnabled)
        return;
    DeleteOffers(m_session);
    if (m_views.list)
        m_views.list->marksChanged();
    changed();
}

void OfferListBrowser::refresh() {
    m_state.marks.clear();
    if (m_state.query.isOpen())
        RefreshCurrentRecord(m_state.query);
    if (m_views.list)
        m_views.list->marksChanged();
    changed();
}

void OfferListBrowser::openFilter() {
    if (!m_views.filter)
        return;
    OfferFilter edited = m_filter;
    MessagePort& port = *m_session.port;
    const auto check = [&port](const OfferFilter& f) {
        if (const std::optional<OfferFilterRefusal> r = CheckOfferFilter(f)) {
            port.warning(r->message);
            return false;
        }
        return true;
    };
    if (!m_views.filter->exec(edited, check))
        return;
    applyFilter(edited);
}

bool OfferListBrowser::applyFilter(const OfferFilter& filter) {
    MessagePort& port = *m_session.port;
    if (!CheckOfferFilter(filter).has_value())
        m_filter = filter;
    else
        return false;
    clearMarks();
    db::Query& q = m_state.query;
    bool applied = true;
    const QString text = m_filter.active ? OfferFilterText(m_filter) : QString();
    const QString error = q.setFilter(text);
    if (!error.isEmpty()) {
        qWarning().noquote() << "offer filter refused:" << error << text;
        applied = false;
    }
    if (q.isOpen() && q.eof() && !q.isEmpty())
        q.first();
    changed();
    if (!applied)
        port.warning(QStringLiteral("Některá položka filtru je vyplněná chybně, nelze aplikovat filtr."));
    return applied;
}

void OfferListBrowser::sums() {
    OfferSums s;
    {
        BusyScope busy(*m_session.port, QStringLiteral("Sumace seznamu dokladů...\n[čekejte prosím]"));
        s = SumOffers(m_state.query, m_state.marks.toSet());
        // The switch hides the profit; only the right lets it be shown.
        s.profitVisible = m_session.purchasePricesVisible && m_session.currentUser.has(Right::PurchasePrices);
    }
    if (m_views.sums)
        m_views.sums->exec(s);
}

void OfferListBrowser::setLock(bool locked) {
    if (!buttons().otherEnabled)
        return;
    SetOfferLockFlag(m_session, locked);
    changed();
}

void OfferListBrowser::togglePurchasePrices() {
    SetPurchasePriceVisibility(m_session, true);
    changed();
}

} // namespace orv::offers
