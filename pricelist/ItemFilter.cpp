#include "pricelist/ItemFilter.h"

namespace orv::pricelist {

namespace {

// A text literal of the filter syntax: single quotes, a quote inside doubled.
QString quoted(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// An empty value stands for "not filled in", which rows written elsewhere (imports, older files) keep as
// NULL rather than as an empty text; both match.
QString equalsClause(const QString& column, const QString& value) {
    if (value.isEmpty())
        return QStringLiteral("((") + column + QStringLiteral(" = '') OR (") + column +
               QStringLiteral(" = NULL))");
    return QStringLiteral("(") + column + QStringLiteral(" = ") + quoted(value) + QLatin1Char(')');
}

QString textClause(const QString& column, const QString& text, bool part) {
    return part ? QStringLiteral("(") + column + QStringLiteral(" LIKE ") +
                      quoted(QLatin1Char('*') + text + QLatin1Char('*')) + QLatin1Char(')')
                : equalsClause(column, text);
}

void append(QString& text, const QString& clause) {
    if (!text.isEmpty())
        text += QStringLiteral(" AND ");
    text += clause;
}

} // namespace

QString ItemFilterText(const ItemFilterEntries& e) {
    QString text;
    if (e.byPopis)
        append(text, textClause(QStringLiteral("Popis"), e.popis, e.popisPart));
    if (e.byKatalog)
        append(text, textClause(QStringLiteral("Katalog"), e.katalog, e.katalogPart));
    if (e.byGroup)
        append(text, equalsClause(QStringLiteral("CenSkupina"), e.groupCode));
    if (e.byDostupnost)
        append(text, equalsClause(QStringLiteral("Dostupnost"), availabilityLetter(e.dostupnost)));
    if (e.byIdentif) {
        const QString before = text.isEmpty() ? QString() : text + QStringLiteral(" AND ");
        const QStringList codes = ParseIdentifiers(e.identif);
        if (codes.isEmpty()) {
            text = before + equalsClause(QStringLiteral("Identif"), QString());
        } else {
            // The syntax takes no OR group inside an AND, so the other clauses go into every term.
            QStringList terms;
            for (const QString& code : codes)
                terms << QStringLiteral("(") + before + QStringLiteral("(Identif LIKE ") +
                             quoted(QStringLiteral("*_") + code + QStringLiteral("_*")) +
                             QStringLiteral("))");
            text = terms.join(QStringLiteral(" OR "));
        }
    }
    return text;
}

std::optional<db::FilterCondition> ItemFilterCondition(db::Connection& agenda, const QString& text,
                                                       QString* error) {
    const db::ResultSet shape = agenda.select(QStringLiteral("SELECT * FROM Zasoby WHERE ID = -1"));
    QString why;
    std::optional<db::FilterCondition> cond = db::translateFilter(text, shape.columns, &why);
    if (!cond && error)
        *error = why;
    return cond;
}

QString partWithEmptyTextText() {
    return QStringLiteral("Pokud je zaškrtnutá volba \"jen část\", filtrovací řetězec nesmí být prázdný.");
}

QString invalidFilterText() {
    return QStringLiteral("Některá položka filtru je vyplněná chybně, nelze aplikovat filtr.");
}

ItemFilterDialog::ItemFilterDialog(Session& session, const IdentifierViews& identifierViews)
    : m_session(session), m_identifierViews(identifierViews) {}

ItemFilterDialog::Enabled ItemFilterDialog::enabled() const {
    return {entries.byPopis, entries.byKatalog, entries.byIdentif, entries.byGroup, entries.byDostupnost};
}

void ItemFilterDialog::editIdentifiers() {
    if (!entries.byIdentif)
        return;
    QString identif = entries.identif;
    if (EditIdentifiers(m_session, m_identifierViews, identif) == Outcome::Saved)
        entries.identif = identif;
}

void ItemFilterDialog::chooseGroup() {
    if (!entries.byGroup || !choosePriceGroup)
        return;
    const std::optional<qint64> chosen = choosePriceGroup(entries.groupId);
    if (!chosen)
        return;
    const db::ResultSet rs = m_session.agenda.select(
        QStringLiteral("SELECT ID, Zkratka FROM CenSkup WHERE ID = ") + QString::number(*chosen));
    if (rs.rowCount == 0)
        return;
    entries.groupId = rs.at(0, 0).toInt();
    entries.groupCode = rs.at(0, 1).toString();
}

void ItemFilterDialog::clearGroup() {
    if (!entries.byGroup)
        return;
    entries.groupCode.clear();
    entries.groupId = 0;
}

bool ItemFilterDialog::accept() {
    if (!entries.active)
        return true;
    if ((entries.byPopis && entries.popisPart && entries.popis.isEmpty()) ||
        (entries.byKatalog && entries.katalogPart && entries.katalog.isEmpty())) {
        m_session.port->warning(partWithEmptyTextText());
        return false;
    }
    return true;
}

bool ApplyItemFilter(Session& session, ItemFilterDialog& dialog, ItemFilterView& view, db::Query& items,
                     const std::function<void()>& clearMarks) {
    dialog.entries.active = true;
    if (!view.exec(dialog))
        return false;
    if (clearMarks)
        clearMarks();
    if (!dialog.entries.active) {
        items.clearFilter();
        return true;
    }
    // Setting the new text replaces the old one over the rows already read; a refused text leaves the
    // rows unfiltered.
    const QString refused = items.setFilter(ItemFilterText(dialog.entries));
    if (!refused.isEmpty())
        session.port->warning(invalidFilterText());
    return true;
}

} // namespace orv::pricelist
