/*
 * Helpers for filling the DEMO company: a seeded splitmix64 generator for repeatable choices, a
 * schema-checked row insert, check-digit and number formatters, and a price-list lookup. Before
 * any SQL runs, insertRow rejects a table, column, text length or letter case that the Company
 * schema does not allow, throwing a DbError that names the table and column.
 */
#include "tools/mktemplates/DemoInternal.h"

#include "core/db/Connection.h"
#include "core/schema/Schema.h"

#include <algorithm>

namespace orv::demo {

std::uint64_t Rng::next() {
    // splitmix64
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int Rng::range(int lo, int hi) {
    // Both bounds are inclusive: range(0, 9) has a span of 10 and yields 0 to 9 from the remainder
    // of next().
    const auto span = static_cast<std::uint64_t>(hi - lo + 1);
    return lo + static_cast<int>(next() % span);
}

qint64 insertRow(db::Connection& c, const char* table, const db::Params& values) {
    const schema::Table* t = schema::findTable(schema::DatabaseKind::Company, QLatin1String(table));
    if (!t)
        throw db::DbError(QStringLiteral("DEMO: neznámá tabulka ") + QLatin1String(table));
    QString columns;
    QString names;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QString& name = values.nameAt(i);
        const schema::Column* col = t->column(name);
        if (!col)
            throw db::DbError(QStringLiteral("DEMO: neznámý sloupec %1.%2").arg(QLatin1String(table), name));
        const QVariant& v = values.valueAt(i);
        // Only QString values on Text columns are checked; values of other types reach the
        // database unchecked.
        if (col->type == schema::ColumnType::Text && v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            if (s.size() > col->length)
                throw db::DbError(QStringLiteral("DEMO: text pro %1.%2 je delší než %3 znaků: %4")
                                      .arg(QLatin1String(table), name)
                                      .arg(col->length)
                                      .arg(s));
            if (col->upper && s != s.toUpper())
                throw db::DbError(QStringLiteral("DEMO: %1.%2 se ukládá velkými písmeny: %3")
                                      .arg(QLatin1String(table), name, s));
        }
        if (!columns.isEmpty()) {
            columns += QStringLiteral(", ");
            names += QStringLiteral(", ");
        }
        columns += name;
        // Each column is bound through a placeholder of its own name, so the value names must
        // match the column names exactly.
        names += QLatin1Char(':') + name;
    }
    c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QLatin1String(table), columns, names),
              values);
    return c.lastInsertId();
}

QString icoWithCheckDigit(const QString& sevenDigits) {
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += sevenDigits.at(i).digitValue() * (8 - i);
    // The weights run from 8 down to 2. For 0000001 the sum is 2, 11 - 2 gives 9, and the result
    // is 00000019. A remainder of 0 gives a check digit of 1, and a remainder of 1 gives 0.
    const int check = (11 - sum % 11) % 10;
    return sevenDigits + QString::number(check);
}

QString ean13(const QString& twelveDigits) {
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelveDigits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return twelveDigits + QString::number((10 - sum % 10) % 10);
}

QString phoneNumber(Rng& rng, const QString& prefix) {
    QString digits = prefix;
    while (digits.size() < 9)
        digits += QString::number(rng.range(0, 9));
    return QStringLiteral("+420 %1 %2 %3").arg(digits.left(3), digits.mid(3, 3), digits.mid(6, 3));
}

QString asciiLower(const QString& text) {
    QString out;
    // Decomposition splits accented letters into a base letter and a mark. Once marks, spaces and
    // other symbols are dropped, Černý s.r.o. becomes cernys.r.o.
    for (const QChar ch : text.normalized(QString::NormalizationForm_D)) {
        if (ch.category() == QChar::Mark_NonSpacing)
            continue;
        if (ch.isLetterOrNumber() && ch.unicode() < 0x80)
            out += ch.toLower();
        else if (ch == QLatin1Char('.') || ch == QLatin1Char('-'))
            out += ch;
    }
    return out;
}

QString documentNumber(int n) {
    const QString digits = QString::number(n);
    const qsizetype zeros = std::max<qsizetype>(0, company::RadaMist - digits.size());
    // The padding comes from a five-zero literal, so no more than five zeros are added, and a
    // number already as wide as RadaMist gets none.
    return QString::fromUtf8(company::RadaPrefix) + QStringLiteral("00000").left(zeros) + digits;
}

const CatalogueItem& Catalogue::byPopis(const QString& popis) const {
    for (const CatalogueItem& item : items)
        if (item.popis == popis)
            return item;
    throw db::DbError(QStringLiteral("DEMO: položka ceníku \"%1\" neexistuje").arg(popis));
}

} // namespace orv::demo
