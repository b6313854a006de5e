#pragma once

// The model of a report definition (.frx, our XML format; see
// docs/report-format.md) with its load and save.  No widgets: the report
// program renders it and the definition editor edits it.  Lengths are in
// millimetres.

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace orv::report {

enum class ObjectKind { Text, RichText, Picture, Line, Rect };
enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Middle, Bottom };

// Which sides of a text's frame are drawn.
struct Borders {
    bool left = false, top = false, right = false, bottom = false;
    bool any() const { return left || top || right || bottom; }
    bool operator==(const Borders&) const = default;
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    double x = 0, y = 0, w = 0, h = 0; // for a line: from (x, y) to (x + w, y + h)
    QString visible;                   // condition; empty: always
    // Text: the content with field references "[table.field:format]";
    // rich text and picture: the reference of the field that holds them.
    QString text;
    // Picture: the field holds the picture's bytes ("data") or a file path ("file").
    bool pictureFromFile = false;

    QString fontFamily;  // empty: the report's font
    double fontSize = 0; // points; 0: the report's size
    bool bold = false, italic = false, underline = false;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wordWrap = true;
    bool stretch = false; // grows with its content; its band grows with it
    // Text: a text too long for its box is printed smaller (down to half its
    // size) rather than cut.
    bool shrink = false;
    Borders borders;
    double lineWidth = 0.2; // mm, for borders, lines and rectangles
    QColor color = Qt::black;
    QColor fill; // invalid: none
    double padding = 0.5;

    bool operator==(const ReportObject&) const = default;
};

enum class BandType {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    MasterData,
    DetailData,
    Child,
    GroupFooter,
    Summary,
    PageFooter,
};

struct Band {
    BandType type = BandType::ReportTitle;
    QString name;
    double height = 10;
    QString table;       // master and detail data: the table it runs over
    QString visible;     // condition, evaluated for each row
    QString groupField;  // group header and footer: the field whose change starts a group
    QString masterField; // detail data: the master's field ...
    QString detailField; // ... that the detail's field must equal
    bool keepWithNext = false;
    bool pageBreakBefore = false;
    std::vector<ReportObject> objects;

    bool operator==(const Band&) const = default;
};

struct PageSetup {
    double width = 210, height = 297; // A4
    double marginLeft = 15, marginTop = 12, marginRight = 15, marginBottom = 12;

    bool operator==(const PageSetup&) const = default;
};

struct ReportDefinition {
    QString title;
    QString description;
    PageSetup page;
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9;
    std::vector<Band> bands; // in flow order

    double contentWidth() const { return page.width - page.marginLeft - page.marginRight; }
    // Field by field, as the editor's round trip needs it.
    bool operator==(const ReportDefinition&) const = default;
};

QString bandTypeName(BandType type);
std::optional<BandType> bandTypeFromName(QStringView name);

struct DefinitionLoad {
    std::optional<ReportDefinition> definition;
    QString error; // Czech, naming the line of the fault
};

DefinitionLoad LoadDefinition(const QByteArray& xml);
// Definitions are a few kilobytes; a larger file is refused before it is read.
inline constexpr qint64 kMaxDefinitionFileSize = 8 * 1024 * 1024;
DefinitionLoad LoadDefinitionFile(const QString& path);
QByteArray SaveDefinition(const ReportDefinition& definition);
// Replaces the file at `path` whole: the bytes go into a new file beside it,
// which takes the name once it is on disk, the old one kept as "<name>.bak"
// until then.  A name that is a link or a second name of another file is
// refused.  False with the Czech reason in *error; the old file is then
// untouched.
bool WriteDefinitionBytes(const QByteArray& bytes, const QString& path, QString* error);
// False with the reason in *error.
bool SaveDefinitionFile(const ReportDefinition& definition, const QString& path, QString* error);

} // namespace orv::report
