/*
 * Loads a UTF-8 CSV of postal codes into Mista with one INSERT per data line on the caller's
 * connection. It throws a DbError at the first bad line, by which time the earlier rows are
 * already inserted.
 */
#include "tools/mktemplates/PostalCodes.h"

#include "core/db/Connection.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace orv::demo {

int FillPostalCodes(db::Connection& shared, const QString& csvFile) {
    QFile file(csvFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw db::DbError(QStringLiteral("Soubor PSČ %1 nelze otevřít.").arg(csvFile));
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    const auto refuse = [&](int line, const QString& why) {
        return db::DbError(QStringLiteral("%1, řádek %2: %3").arg(csvFile).arg(line).arg(why));
    };
    // The header is compared trimmed and case-insensitively. Line counting starts at 1 for the
    // header, and skipped blank lines still count, so the reported numbers match the file.
    if (in.readLine().trimmed().compare(QLatin1String("PSC,Misto"), Qt::CaseInsensitive) != 0)
        throw refuse(1, QStringLiteral("chybí záhlaví PSC,Misto"));
    const QString insert = QStringLiteral("INSERT INTO Mista (PSC, Misto) VALUES (:PSC, :Misto)");
    int written = 0;
    int line = 1;
    while (!in.atEnd()) {
        const QString text = in.readLine();
        ++line;
        if (text.trimmed().isEmpty())
            continue;
        // Splitting at the first comma lets a town name contain commas, and spaces inside the code
        // are removed, so 110 00 is stored as 11000.
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma < 0)
            throw refuse(line, QStringLiteral("chybí čárka mezi PSČ a místem"));
        QString psc = text.left(comma).trimmed();
        psc.remove(QLatin1Char(' '));
        const QString town = text.mid(comma + 1).trimmed();
        if (psc.isEmpty() || psc.size() > 10 || town.isEmpty() || town.size() > 50)
            throw refuse(
                line, QStringLiteral("PSČ (nejvýše 10 znaků) a místo (nejvýše 50 znaků) musí být vyplněné"));
        shared.execute(insert, {{QStringLiteral("PSC"), psc}, {QStringLiteral("Misto"), town}});
        ++written;
    }
    return written;
}

} // namespace orv::demo
