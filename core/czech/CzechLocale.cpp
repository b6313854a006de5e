#include "core/czech/CzechLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace orv::czech {

namespace {

// Texts that Qt's Czech translation lacks: the kinds of entries in a file dialog.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char* source;
            const char* czech;
        } texts[] = {{"Folder", "Složka"},
                     {"File", "Soubor"},
                     {"%1 File", "Soubor %1"},
                     {"Drive", "Jednotka"},
                     {"Shortcut", "Zástupce"}};
        for (const auto& t : texts)
            if (qstrcmp(source, t.source) == 0)
                return QString::fromUtf8(t.czech);
        return {};
    }
};

} // namespace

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
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
    auto* translator = new QTranslator(&app);
    if (!translator->load(czech, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace orv::czech
