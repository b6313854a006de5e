#include "import/ItemsImportFileParser.h"

#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/UserSettings.h"
#include "import/ReadIsolated.h"
#include "import/sources/CsvSource.h"
#include "import/sources/DbfSource.h"
#include "import/sources/OdsSource.h"
#include "import/sources/XlsxSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace orv::importing {

namespace {

const QString kNoData = QStringLiteral("Zdrojový soubor neobsahuje požadovaná data.");

QString nativeName(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A cell as the key or quantity text: whole numbers as their digits, others
// with the decimal comma people type.
QString cellText(const Value& value) {
    QString text = value.toText();
    if (value.kind() == Value::Kind::Number)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

Value cellAt(const Row& row, int column) {
    return column >= 1 && column <= row.size() ? row.at(column - 1) : Value();
}

} // namespace

ItemsImportSettings LoadItemsImportSettings(const UserSetting& store) {
    ItemsImportSettings s;
    if (const auto v = store.tryInt(UserKey::ItemsImportFileFormat); v && *v >= 0 && *v <= 2)
        s.fileFormat = static_cast<ItemsSourceKind>(*v);
    if (const auto v = store.tryInt(UserKey::ItemsImportKeyField); v && *v >= 0 && *v <= 4)
        s.keyField = static_cast<offers::ItemKeyField>(*v);
    s.fileName = store.stored(UserKey::ItemsImportFileName);
    s.firstRowIsHeader = store.tryBool(UserKey::ItemsImportFirstRowIsHeader).value_or(true);
    s.dataFieldKey = store.stored(UserKey::ItemsImportDataFieldKey);
    s.dataFieldPocetMJ = store.stored(UserKey::ItemsImportDataFieldPocetMJ);
    s.useDefaultPocetMJ = store.tryBool(UserKey::ItemsImportUseDefaultPocetMJ).value_or(true);
    return s;
}

bool SaveItemsImportSettings(UserSetting& store, const ItemsImportSettings& s) {
    store.setInt(UserKey::ItemsImportFileFormat, static_cast<int>(s.fileFormat));
    store.setInt(UserKey::ItemsImportKeyField, static_cast<int>(s.keyField));
    store.setText(UserKey::ItemsImportFileName, s.fileName);
    store.setBool(UserKey::ItemsImportFirstRowIsHeader, s.firstRowIsHeader);
    store.setText(UserKey::ItemsImportDataFieldKey, s.dataFieldKey);
    store.setText(UserKey::ItemsImportDataFieldPocetMJ, s.dataFieldPocetMJ);
    store.setBool(UserKey::ItemsImportUseDefaultPocetMJ, s.useDefaultPocetMJ);
    return store.save({UserKey::ItemsImportFileFormat, UserKey::ItemsImportKeyField,
                       UserKey::ItemsImportFileName, UserKey::ItemsImportFirstRowIsHeader,
                       UserKey::ItemsImportDataFieldKey, UserKey::ItemsImportDataFieldPocetMJ,
                       UserKey::ItemsImportUseDefaultPocetMJ});
}

QStringList ItemsSourceKindTexts() {
    return {QStringLiteral("Sešit MS Excel (*.xls)"), QStringLiteral("Soubor dBase (*.dbf)"),
            QStringLiteral("Schránka")};
}

QStringList ItemKeyFieldTexts() {
    return {QStringLiteral("Katalog"), QStringLiteral("Čárový kód"), QStringLiteral("PLU"),
            QStringLiteral("Zkratka"), QStringLiteral("Popis")};
}

OpenedSource OpenSourceDirectly(const QString& path) {
    OpenedSource opened;
    auto tryOpen = [&](auto source) {
        if (source->open())
            opened.source = std::move(source);
        else
            opened.message = source->error();
    };
    if (XlsxSource::looksLikeWorkbook(path))
        tryOpen(std::make_unique<XlsxSource>(path));
    else if (OdsSource::looksLikeSpreadsheet(path))
        tryOpen(std::make_unique<OdsSource>(path));
    else if (QFileInfo(path).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
        tryOpen(std::make_unique<DbfSource>(path));
    else
        opened.message = refusal(path, QStringLiteral("soubor není sešit .xlsx ani .ods ani tabulka dBase."));
    return opened;
}

OpenedSource OpenSourceIsolated(const QString& path, const QString& readerProgram) {
    OpenedSource opened;
    // A workbook (.xlsx, .ods) is a zip; the reader tells which by content.
    // dBase has no signature to speak of: its extension says it, as above.
    const bool dBase = QFileInfo(path).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0;
    if (!dBase) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.read(4) != QByteArrayLiteral("PK\x03\x04")) {
            opened.message =
                refusal(path, QStringLiteral("soubor není sešit .xlsx ani .ods ani tabulka dBase."));
            return opened;
        }
    }
    IsolationOptions options;
    options.program = readerProgram;
    IsolatedRead read = ReadIsolated(path, options);
    if (read.source)
        opened.source = std::move(read.source);
    else
        opened.message = read.error;
    return opened;
}

TItemsImportFileParser::TItemsImportFileParser(MessagePort& port, OpenSource openSource)
    : m_port(port), m_open(std::move(openSource)) {}

bool TItemsImportFileParser::ShowReaderDialog(ItemsImportFileParserView& view) {
    const ItemsImportSettings before = settings;
    if (view.exec(*this))
        return true;
    settings = before;
    m_rows.clear();
    return false;
}

bool TItemsImportFileParser::accept(const ItemsImportSettings& values) {
    if (!check(values))
        return false;
    settings = values;
    return ReadSource();
}

bool TItemsImportFileParser::check(const ItemsImportSettings& v) {
    if (v.fileFormat != ItemsSourceKind::Clipboard) {
        if (v.fileName.trimmed().isEmpty()) {
            m_port.error(QStringLiteral("Zadejte název zdrojového souboru."));
            return false;
        }
        if (!QFileInfo(v.fileName).isFile()) {
            m_port.error(QStringLiteral("Zdrojový soubor \"%1\" nebyl nalezen.").arg(v.fileName));
            return false;
        }
    }
    QStringList columns{v.dataFieldKey.trimmed()};
    if (!v.useDefaultPocetMJ)
        columns << v.dataFieldPocetMJ.trimmed();
    for (const QString& c : columns) {
        if (c.isEmpty()) {
            m_port.error(QStringLiteral("Určete všechna přiřazení sloupců ve zdroji dat."));
            return false;
        }
    }
    if (v.fileFormat == ItemsSourceKind::DBase)
        return true;
    for (const QString& c : columns) {
        bool whole = false;
        const int number = c.toInt(&whole);
        if (!whole) {
            m_port.error(QStringLiteral("Sloupec ve zdroji dat musí být číslo."));
            return false;
        }
        if (number <= 0) {
            m_port.error(QStringLiteral("Sloupec ve zdroji dat musí být číslo větší než nula."));
            return false;
        }
    }
    return true;
}

bool TItemsImportFileParser::append(qint64 record, const QString& key, const QString& quantity,
                                    const QString& conversionMessage) {
    double amount = settings.defaultPocetMJ;
    if (!settings.useDefaultPocetMJ) {
        NumberRules rules;
        rules.minimum = -rules.maximum;
        const ParsedNumber parsed = ParseNumber(quantity, rules);
        if (!parsed.ok()) {
            m_port.error(conversionMessage.arg(record).arg(quantity));
            return false;
        }
        amount = parsed.value;
    }
    m_rows.push_back({static_cast<int>(record), key.left(255), amount});
    return true;
}

bool TItemsImportFileParser::ReadSource() {
    m_rows.clear();
    switch (settings.fileFormat) {
    case ItemsSourceKind::Workbook:
        return readWorkbook();
    case ItemsSourceKind::DBase:
        return readDBase();
    case ItemsSourceKind::Clipboard:
        return readClipboard();
    }
    return false;
}

namespace {

QString openFailure(const QString& path, const QString& cause) {
    QString text =
        QStringLiteral("Nastala chyba při načítání souboru \"%1\". Zkontrolujte prosím, zda není používán "
                       "jiným programem (např. zda není otevřen v MS Excel, apod.).")
            .arg(nativeName(path));
    if (!cause.isEmpty())
        text += QLatin1Char('\n') + cause;
    return text;
}

const QString kFileConversion =
    QStringLiteral("Chyba ve zdrojovém souboru na řádku %1: hodnotu \"%2\" nelze konvertovat na počet mj.");

} // namespace

bool TItemsImportFileParser::readWorkbook() {
    OpenedSource opened = m_open(settings.fileName);
    if (!opened.source || !opened.source->openTable(opened.source->defaultTable(), false)) {
        m_port.error(openFailure(settings.fileName, opened.source ? opened.source->error() : opened.message));
        return false;
    }
    Source& source = *opened.source;
    const int keyColumn = settings.dataFieldKey.trimmed().toInt();
    const int quantityColumn = settings.dataFieldPocetMJ.trimmed().toInt();
    const qint64 firstRow = settings.firstRowIsHeader ? 2 : 1;
    qint64 nextRow = firstRow;
    bool any = false;
    Row row;
    for (;;) {
        const Source::Read read = source.readRow(row);
        if (read == Source::Read::Failed) {
            m_port.error(source.error());
            return false;
        }
        if (read == Source::Read::End)
            break;
        const qint64 number = source.rowNumber();
        if (number < firstRow)
            continue;
        if (!any) {
            nextRow = firstRow;
            any = true;
        }
        // Rows the sheet leaves out are rows too: the caller reports their empty keys.
        for (; nextRow < number; ++nextRow) {
            if (!append(nextRow, QString(), QString(), kFileConversion))
                return false;
        }
        nextRow = number + 1;
        if (!append(number, cellText(cellAt(row, keyColumn)), cellText(cellAt(row, quantityColumn)),
                    kFileConversion))
            return false;
    }
    if (!any) {
        m_port.error(kNoData);
        return false;
    }
    return true;
}

bool TItemsImportFileParser::readDBase() {
    OpenedSource opened = m_open(settings.fileName);
    if (!opened.source || !opened.source->openTable(opened.source->defaultTable(), true)) {
        m_port.error(openFailure(settings.fileName, opened.source ? opened.source->error() : opened.message));
        return false;
    }
    Source& source = *opened.source;
    Row row;
    Source::Read read = source.readRow(row);
    if (read == Source::Read::Failed) {
        m_port.error(source.error());
        return false;
    }
    if (read == Source::Read::End) {
        m_port.error(kNoData);
        return false;
    }
    const QStringList columns = source.columns();
    auto field = [&](const QString& name) -> int {
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return i + 1;
        }
        m_port.error(
            QStringLiteral("Sloupec \"%1\" nebyl ve zdrojovém souboru nalezen.").arg(name.trimmed()));
        return 0;
    };
    const int keyColumn = field(settings.dataFieldKey);
    if (keyColumn == 0)
        return false;
    int quantityColumn = 0;
    if (!settings.useDefaultPocetMJ && (quantityColumn = field(settings.dataFieldPocetMJ)) == 0)
        return false;
    for (; read == Source::Read::Row; read = source.readRow(row)) {
        if (!append(source.rowNumber(), cellText(cellAt(row, keyColumn)),
                    cellText(cellAt(row, quantityColumn)), kFileConversion))
            return false;
    }
    if (read == Source::Read::Failed) {
        m_port.error(source.error());
        return false;
    }
    return true;
}

bool TItemsImportFileParser::readClipboard() {
    const QString noData = QStringLiteral("Schránka neobsahuje požadovaná data.");
    const QString text = clipboardText();
    // The text parser reads files; a spreadsheet's copy is tab-separated with
    // quoted cells that may hold line breaks, which the parser keeps whole.
    QTemporaryFile file;
    if (!file.open()) {
        m_port.error(QStringLiteral("Schránku nelze přečíst: ") + file.errorString());
        return false;
    }
    file.write(text.toUtf8());
    file.close();
    CsvSource source(file.fileName(), CsvSource::Options{Encoding::Utf8, '\t'});
    if (!source.open() || !source.openTable(source.defaultTable(), false)) {
        m_port.error(text.trimmed().isEmpty() ? noData : source.error());
        return false;
    }
    const int keyColumn = settings.dataFieldKey.trimmed().toInt();
    const int quantityColumn = settings.dataFieldPocetMJ.trimmed().toInt();
    const QString conversion =
        QStringLiteral("Chyba ve zdroji na řádku %1: hodnotu \"%2\" nelze konvertovat na počet mj.");
    bool first = true;
    bool any = false;
    Row row;
    for (;;) {
        const Source::Read read = source.readRow(row);
        if (read == Source::Read::Failed) {
            m_port.error(source.error());
            return false;
        }
        if (read == Source::Read::End)
            break;
        if (std::exchange(first, false) && settings.firstRowIsHeader)
            continue;
        any = true;
        if (!append(source.rowNumber(), cellText(cellAt(row, keyColumn)),
                    cellText(cellAt(row, quantityColumn)), conversion))
            return false;
    }
    if (!any) {
        m_port.error(noData);
        return false;
    }
    return true;
}

} // namespace orv::importing
