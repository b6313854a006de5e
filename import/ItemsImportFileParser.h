#pragma once

// Reads a list of keys and quantities from a workbook, a dBase table or the
// clipboard for the offer card, which then looks the keys up in the price
// list.  The reader knows nothing of offers or the database: it hands back
// rows of key and quantity.

#include "import/sources/Source.h"
#include "offers/OfferCard.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace orv {
class MessagePort;
class UserSetting;
} // namespace orv

namespace orv::importing {

enum class ItemsSourceKind { Workbook = 0, DBase = 1, Clipboard = 2 };

// What the dialog shows and the reader uses; kept in the user settings.
struct ItemsImportSettings {
    ItemsSourceKind fileFormat = ItemsSourceKind::Workbook;
    QString fileName;
    bool firstRowIsHeader = true;
    offers::ItemKeyField keyField = offers::ItemKeyField::Katalog;
    // A column number 1-99 for workbook and clipboard, a field name for dBase.
    QString dataFieldKey;
    QString dataFieldPocetMJ;
    bool useDefaultPocetMJ = true;
    double defaultPocetMJ = 1;

    bool operator==(const ItemsImportSettings&) const = default;
};

// The stored settings; a value that cannot be read gives its default.
ItemsImportSettings LoadItemsImportSettings(const UserSetting& store);
// Puts the settings into the store and writes their keys in one go.
bool SaveItemsImportSettings(UserSetting& store, const ItemsImportSettings& settings);

// Texts of the dialog's choice lists, in the order of their values.
QStringList ItemsSourceKindTexts();
QStringList ItemKeyFieldTexts();

// An opened source, or the cause why the file could not be opened.
struct OpenedSource {
    std::unique_ptr<Source> source;
    QString message;
};
using OpenSource = std::function<OpenedSource(const QString& path)>;
// Opens the file with the readers in this process: .xlsx and .ods told by
// content, dBase by its extension.
OpenedSource OpenSourceDirectly(const QString& path);
// Opens the file in the separate reader process `readerProgram` (see
// ReadIsolated), so a damaged or hostile file cannot take the program down:
// what the program runs.  Only the file's first bytes are looked at here.
OpenedSource OpenSourceIsolated(const QString& path, const QString& readerProgram);

class TItemsImportFileParser;

// The dialog: shows the settings, and on OK hands its values to accept(),
// closing only when it returns true.
class ItemsImportFileParserView {
public:
    virtual ~ItemsImportFileParserView() = default;
    virtual bool exec(TItemsImportFileParser& parser) = 0;
};

class TItemsImportFileParser {
public:
    TItemsImportFileParser(MessagePort& port, OpenSource openSource = OpenSourceDirectly);

    ItemsImportSettings settings;
    // The clipboard's text when the clipboard is the source.
    std::function<QString()> clipboardText = [] { return QString(); };

    // True when the user confirmed and the source was read; cancelling
    // leaves the settings as they were.
    bool ShowReaderDialog(ItemsImportFileParserView& view);
    // OK of the dialog: the checks, then the values become the settings and
    // the source is read.  False (after a message) keeps the dialog open.
    bool accept(const ItemsImportSettings& values);
    // The checks of OK in their order; the first failing one is shown.
    bool check(const ItemsImportSettings& values);
    // Empties the rows and reads the source; errors are shown.
    bool ReadSource();

    const std::vector<offers::KeyedQuantity>& rows() const { return m_rows; }
    QString KeyFieldName() const { return offers::ItemKeyColumn(settings.keyField); }

private:
    bool readWorkbook();
    bool readDBase();
    bool readClipboard();
    // Appends a row; false (after the message) when the quantity does not convert.
    bool append(qint64 record, const QString& key, const QString& quantity, const QString& conversionMessage);

    MessagePort& m_port;
    OpenSource m_open;
    std::vector<offers::KeyedQuantity> m_rows;
};

} // namespace orv::importing
