#include "ui/CzechLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace orv::ui {

void PrepareCzechEnvironment() {
    // LC_ALL would override the categories below.
    qunsetenv("LC_ALL");
    qputenv("LC_TIME", "cs_CZ.UTF-8");
    qputenv("LC_NUMERIC", "cs_CZ.UTF-8");
}

bool UseCzech(QCoreApplication& app) {
    // The application object has set the C library to the environment's locale; its own number
    // conversions (printf, strtod in libraries) must keep the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    const QLocale czech(QLocale::Czech, QLocale::Czechia);
    QLocale::setDefault(czech);
    auto* translator = new QTranslator(&app);
    if (!translator->load(czech, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace orv::ui
