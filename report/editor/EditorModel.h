#pragma once

// The definition editor without widgets: the definition being edited, the
// selection, every change as an undoable command, the clipboard form of
// objects and the save in place.  The editor window only draws this model
// and turns mouse and keys into its calls, so everything here is tested
// without a screen.  Lengths are millimetres.

#include "report/Definition.h"

#include <QByteArray>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <QVariant>

#include <vector>

namespace orv::report {

// What is selected: objects of one band, or the band itself (no objects).
struct EditorSelection {
    int band = -1;
    std::vector<int> objects; // ascending

    bool isEmpty() const { return band < 0; }
    bool isBand() const { return band >= 0 && objects.empty(); }
    bool contains(int b, int o) const;
    bool operator==(const EditorSelection&) const = default;
};

enum class ObjectProperty {
    Name,
    X,
    Y,
    Width,
    Height,
    Text, // text, or the field reference of rich text and pictures
    Format,
    FontFamily,
    FontSize,
    Bold,
    Italic,
    Underline,
    Align,  // HAlign as int
    VAlign, // VAlign as int
    WordWrap,
    Stretch,
    Shrink,
    Visible,
    BorderLeft,
    BorderTop,
    BorderRight,
    BorderBottom,
    LineWidth,
    Color,
    Fill,
    PictureFromFile,
};

enum class BandProperty { Name, Height, Table, Visible, GroupField, KeepWithNext, PageBreakBefore };

// The formats a field reference may carry, with their Czech captions; the
// first is "no format".
struct FormatChoice {
    QString code;
    QString caption;
};
const std::vector<FormatChoice>& FormatChoices();
// The format of the first field reference in a text ("" when none).
QString ReferenceFormat(const QString& text);
// The text with every field reference given `format` (none when empty);
// page numbers and literal text stay as they are.
QString WithReferenceFormat(const QString& text, const QString& format);

class EditorModel : public QObject {
    Q_OBJECT
public:
    explicit EditorModel(QObject* parent = nullptr);

    // Reads the definition; false with the Czech reason in *error.  A model
    // that could not read its file never writes it.
    bool open(const QString& path, QString* error);
    // Starts from a definition already in memory, to be saved to `path`.
    void setDefinition(ReportDefinition definition, const QString& path);
    bool isOpen() const { return m_open; }
    const QString& path() const { return m_path; }
    const ReportDefinition& definition() const { return m_def; }
    const Band* band(int index) const;
    const ReportObject* object(int band, int index) const;
    // Built-in definitions (a file name beginning with "_") are saved only in builder mode.
    void setBuilderMode(bool on) { m_builderMode = on; }
    bool builderMode() const { return m_builderMode; }
    bool isBuiltIn() const;

    // The tables and fields of the data the editor was given, offered by
    // the pickers and used as a new data band's table.
    void setDataFields(std::vector<std::pair<QString, QStringList>> tables) { m_tables = std::move(tables); }
    const std::vector<std::pair<QString, QStringList>>& dataFields() const { return m_tables; }

    // Grid: moves and sizes land on multiples of the step while snapping is on.
    double gridStep() const { return m_grid; }
    void setGridStep(double mm);
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }
    double snap(double mm) const;

    const EditorSelection& selection() const { return m_sel; }
    void select(const EditorSelection& selection);
    void selectObject(int band, int object, bool add = false);
    void selectBand(int band);
    void clearSelection();
    // The selected object when exactly one is selected.
    const ReportObject* selectedObject() const;

    // Changes; each is one undo step and false when nothing changed.
    // Moves the selected objects by a distance; with snapping each lands on the grid.
    bool moveSelection(double dx, double dy);
    // Grows or shrinks the selected objects (or the selected band's height).
    bool resizeSelection(double dw, double dh);
    bool setObjectProperty(ObjectProperty property, const QVariant& value);
    bool setBandProperty(BandProperty property, const QVariant& value);
    // A new object in the band at the given place (snapped), selected.
    bool addObject(int band, ObjectKind kind, QPointF at);
    // A new band after `after` (-1: at the end); data bands take `table`.
    // False with the reason in *error.
    bool addBand(BandType type, int after, const QString& table, QString* error);
    bool deleteSelection();
    // Moves the selected band one place earlier (-1) or later (+1) in the flow.
    bool moveBand(int direction);

    // The selected objects in the clipboard's form (a definition with one band).
    QByteArray copySelection() const;
    // Adds the objects of the clipboard's form to the selected band (or the
    // band of the selected objects), shifted when they would cover their
    // originals; they become the selection.
    bool paste(const QByteArray& clipboard);

    QUndoStack& undoStack() { return m_undo; }
    bool canUndo() const { return m_undo.canUndo(); }
    bool canRedo() const { return m_undo.canRedo(); }
    void undo() { m_undo.undo(); }
    void redo() { m_undo.redo(); }
    bool isModified() const { return !m_undo.isClean(); }

    // Saves in place: a temporary file beside the definition, written and
    // synced, replaces it by a rename while the previous file is kept as
    // "<name>.bak" beside it; the backup goes once the rename succeeded.
    // False with the Czech reason in *error; the old file is then untouched.
    bool save(QString* error);
    // The file was changed by someone else since it was opened or saved here
    // (another workstation on the shared folder): saving would drop their work.
    bool changedOnDisk() const;
    static bool WriteAtomically(const QByteArray& bytes, const QString& path, QString* error);

    // For the undo commands: the whole state they swap.
    struct State {
        ReportDefinition definition;
        EditorSelection selection;
    };
    void restore(const State& state);

Q_SIGNALS:
    void definitionChanged();
    void selectionChanged();

private:
    // Applies `change` to a copy of the definition and pushes it as one undo
    // step; `mergeId` joins repeated steps (arrow keys, typing) into one.
    template <class F> bool change(const QString& text, F&& change, int mergeId = -1);
    QString uniqueName(const QString& prefix) const;
    void rememberFileState();
    double contentWidth() const { return m_def.contentWidth(); }

    ReportDefinition m_def;
    QString m_path;
    bool m_open = false;
    bool m_builderMode = false;
    QByteArray m_fileState; // size, modification time and inode of the file as last read or written
    EditorSelection m_sel;
    double m_grid = 1.0;
    bool m_snap = true;
    std::vector<std::pair<QString, QStringList>> m_tables;
    QUndoStack m_undo;
};

} // namespace orv::report
