/*
 * Builds document numbers from a series row in CisRady and issues them, reading and advancing the
 * series inside one transaction.
 */
#include "offers/NumberSeries.h"

namespace orv::offers {

QString ComposeDocumentNumber(const QString& prefix, int width, qint64 number) {
    const QString digits = QString::number(number);
    // Padding is the width minus the digit count, clamped to 0-5: prefix NB, width 6 and number 42
    // give four zeros, NB000042, while width 10 still adds only five.
    const qsizetype zeros = std::clamp<qsizetype>(width - digits.size(), 0, 5);
    return prefix + QString(zeros, QLatin1Char('0')) + digits;
}

TakenNumber TakeNextNumber(db::Connection& agenda, const QString& seriesCode) {
    TakenNumber taken;
    db::Transaction tx(agenda);
    const db::ResultSet rs = agenda.select(
        QStringLiteral("SELECT ID, PrefixOzn, PocetMist, Cislo FROM CisRady WHERE ModulOzn = :ModulOzn"),
        {{QStringLiteral("ModulOzn"), seriesCode}});
    if (rs.rowCount == 0)
        return taken;
    taken.prefix = rs.at(0, 1).toString();
    const int width = static_cast<int>(rs.at(0, 2).toInt());
    taken.number = rs.at(0, 3).toInt();
    taken.documentNumber = ComposeDocumentNumber(taken.prefix, width, taken.number);
    // The stored counter becomes the issued number plus one, so the next call issues the following
    // number.
    agenda.execute(
        QStringLiteral("UPDATE CisRady SET Cislo = :Cislo WHERE ID = :ID"),
        {{QStringLiteral("Cislo"), taken.number + 1}, {QStringLiteral("ID"), rs.at(0, 0).toInt()}});
    tx.commit();
    return taken;
}

} // namespace orv::offers
