// Writes the template databases of the program folder:
//   Res/0001.res  empty company database with the VAT rates in force
//   Res/0002.res  empty shared database with its one KonfigTab row and the
//                 postal codes of tools/data/psc.csv in Mista
//   Res/0003.res  the sample company DEMO
// Each file is written beside its target and renamed into place, so an
// interrupted build never leaves half a template behind.
#include "core/ProgramSettings.h"
#include "core/db/Connection.h"
#include "core/db/PresenceLock.h"
#include "core/schema/Schema.h"
#include "tools/mktemplates/DemoCompany.h"
#include "tools/mktemplates/PostalCodes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>

using namespace orv;

namespace {

bool writeTemplate(const QString& target, schema::DatabaseKind kind,
                   const std::function<void(db::Connection&)>& fill = {}) {
    const QString temp = target + QStringLiteral(".tmp");
    QFile::remove(temp);
    try {
        schema::CreateEmptyDatabase(temp, kind);
        if (fill) {
            db::Connection c;
            c.open(temp);
            db::Transaction tx(c);
            fill(c);
            tx.commit();
            c.execute(QStringLiteral("VACUUM"));
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(target), qPrintable(e.text()));
        QFile::remove(temp);
        return false;
    }
    QFile::remove(db::PresenceLock::userFileFor(temp));
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        std::fprintf(stderr, "%s: cannot rename %s\n", qPrintable(target), qPrintable(temp));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvelan_mktemplates OUTPUT_FOLDER POSTAL_CODES_CSV\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // The empty company carries the VAT rates a new company starts with.
    bool ok = writeTemplate(folder + QStringLiteral("/0001.res"), schema::DatabaseKind::Company,
                            StoreNewCompanyVatRates);
    const QString postalCodes = QString::fromLocal8Bit(argv[2]);
    ok = writeTemplate(folder + QStringLiteral("/0002.res"), schema::DatabaseKind::Shared,
                       [&postalCodes](db::Connection& c) { demo::FillPostalCodes(c, postalCodes); }) &&
         ok;
    // The sample company DEMO: an empty company filled with its price list, customers and offers.
    ok = writeTemplate(folder + QStringLiteral("/0003.res"), schema::DatabaseKind::Company,
                       demo::FillDemoCompany) &&
         ok;
    return ok ? 0 : 1;
}
