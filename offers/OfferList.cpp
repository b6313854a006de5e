#include "offers/OfferList.h"

namespace orv::offers {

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

} // namespace orv::offers
