/*
 * Holds the report definition being edited together with the current selection, and makes each
 * editing method undoable. Each edit hands a lambda to change(), which copies the whole definition
 * and selection, lets the lambda edit the copy and pushes a SnapshotCommand holding both states.
 * QUndoStack::push calls redo(), so the edit takes effect through restore(), which emits
 * definitionChanged and selectionChanged only for what differs. Consecutive edits with the same
 * merge id on the same selection merge into one undo step. select() keeps the selection sorted and
 * valid, which deletion and membership tests rely on. Saving refuses unreadable or built-in
 * definitions and records the file's size, time and inode to notice outside changes.
 */
#include "report/editor/EditorModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUndoCommand>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::report {

namespace {

// Keeps stored lengths free of float noise: a hundredth of a millimetre is
// finer than any printer draws.
double clean(double mm) {
    // Rounds to 0.01 mm, so 10.004 becomes 10.0. Positions and sizes pass through here, so the
    // equality check in change() is not defeated by float residue.
    return std::round(mm * 100.0) / 100.0;
}

// The extent an object covers in its band (a line may run backwards).
QRectF extent(const ReportObject& o) {
    // normalized() gives a positive width and height: a line at x 10 with w −5 covers 5..10.
    return QRectF(QPointF(o.x, o.y), QPointF(o.x + o.w, o.y + o.h)).normalized();
}

double minimumSize(const ReportObject& o) {
    // A line may be zero in one direction (a new line has h 0); other objects keep at least 1 mm.
    return o.kind == ObjectKind::Line ? 0.0 : 1.0;
}

class SnapshotCommand : public QUndoCommand {
public:
    SnapshotCommand(EditorModel& model, EditorModel::State before, EditorModel::State after,
                    const QString& text, int mergeId)
        : QUndoCommand(text), m_model(model), m_before(std::move(before)), m_after(std::move(after)),
          m_id(mergeId) {}

    // Undo and redo replace the whole state with a stored snapshot, so no edit needs its own
    // inverse.
    void undo() override { m_model.restore(m_before); }
    void redo() override { m_model.restore(m_after); }
    int id() const override { return m_id; }
    // Merging keeps this command's before state and takes the newer after state, so one undo goes
    // back to before the whole run of moves or keystrokes.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const SnapshotCommand*>(other);
        // Only repeats on the same selection join: a key held down, typing in one field.
        if (next->m_before.selection != m_after.selection)
            return false;
        m_after = next->m_after;
        return true;
    }

private:
    EditorModel& m_model;
    EditorModel::State m_before, m_after;
    int m_id;
};

// Property ids add the enum value to their base, so an edit merges only with edits of the same
// property. The bases 100 and 200 keep object and band properties apart.
enum MergeIds { kMergeMove = 1, kMergeResize, kMergeProperty = 100, kMergeBandProperty = 200 };

} // namespace

bool EditorSelection::contains(int b, int o) const {
    // binary_search needs the objects sorted, which select() ensures.
    return b == band && std::binary_search(objects.begin(), objects.end(), o);
}

const std::vector<FormatChoice>& FormatChoices() {
    // Each entry pairs the code written after a reference's colon with its Czech label; the empty
    // code means no format. The list is built once, on the first call.
    static const std::vector<FormatChoice> choices{
        {QString(), QStringLiteral("bez formátu")},
        {QStringLiteral("n0"), QStringLiteral("číslo bez desetin (1 234)")},
        {QStringLiteral("n1"), QStringLiteral("číslo, 1 desetinné místo")},
        {QStringLiteral("n2"), QStringLiteral("číslo, 2 desetinná místa (1 234,50)")},
        {QStringLiteral("n3"), QStringLiteral("číslo, 3 desetinná místa")},
        {QStringLiteral("n4"), QStringLiteral("číslo, 4 desetinná místa")},
        {QStringLiteral("q"), QStringLiteral("množství (bez koncových nul)")},
        {QStringLiteral("d"), QStringLiteral("datum (13.12.2026)")},
        {QStringLiteral("dt"), QStringLiteral("datum a čas")},
        {QStringLiteral("u"), QStringLiteral("velkými písmeny")},
    };
    return choices;
}

namespace {

// Calls `f(inner, start, end)` for each "[...]" of a text, end exclusive.
template <class F> void forEachReference(const QString& text, F&& f) {
    // Each '[' pairs with the first ']' after it, so a nested '[' stays in the inner text and an
    // unclosed '[' ends the scan. For "Celkem [suma:n2] Kč", f gets "suma:n2", 7 and 16.
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            return;
        const qsizetype close = text.indexOf(QLatin1Char(']'), open);
        if (close < 0)
            return;
        f(text.mid(open + 1, close - open - 1), open, close + 1);
        pos = close + 1;
    }
}

bool isPageReference(const QString& inner) {
    // References beginning with '#', after spaces, are left alone by both format functions.
    return inner.trimmed().startsWith(QLatin1Char('#'));
}

} // namespace

QString ReferenceFormat(const QString& text) {
    // Only the first reference that is not a page reference counts. Its format is the text after
    // its last colon, so "[suma:n2]" gives "n2". A colon at position 0 gives no format, and later
    // references are not consulted even when the first has none.
    QString found;
    bool done = false;
    forEachReference(text, [&](const QString& inner, qsizetype, qsizetype) {
        if (done || isPageReference(inner))
            return;
        done = true;
        if (const qsizetype colon = inner.lastIndexOf(QLatin1Char(':')); colon > 0)
            found = inner.mid(colon + 1).trimmed();
    });
    return found;
}

QString WithReferenceFormat(const QString& text, const QString& format) {
    // Every non-page reference is rewritten to carry `format`, and any earlier format is dropped;
    // an empty format removes it. "[a:n2] + [b]" with "d" gives "[a:d] + [b:d]". Page references
    // are copied unchanged, because `copied` advances only past rewritten references.
    QString out;
    qsizetype copied = 0;
    forEachReference(text, [&](const QString& inner, qsizetype start, qsizetype end) {
        if (isPageReference(inner))
            return;
        QString reference = inner;
        if (const qsizetype colon = reference.lastIndexOf(QLatin1Char(':')); colon > 0)
            reference.truncate(colon);
        out += text.mid(copied, start - copied);
        out += QLatin1Char('[') + reference + (format.isEmpty() ? QString() : QLatin1Char(':') + format) +
               QLatin1Char(']');
        copied = end;
    });
    out += text.mid(copied);
    return out;
}

EditorModel::EditorModel(QObject* parent) : QObject(parent) {}

bool EditorModel::open(const QString& path, QString* error) {
    m_path = path;
    DefinitionLoad load = LoadDefinitionFile(path);
    // On failure the model is closed and emptied but keeps the path, so save() can name the file
    // it refuses to overwrite.
    if (!load.definition) {
        m_open = false;
        m_def = {};
        if (error)
            *error = load.error;
        return false;
    }
    setDefinition(std::move(*load.definition), path);
    return true;
}

// Starts a fresh history. The undo stack is emptied and marked clean, the selection is cleared,
// and the file's current state becomes the baseline for changedOnDisk().
void EditorModel::setDefinition(ReportDefinition definition, const QString& path) {
    m_def = std::move(definition);
    m_path = path;
    m_open = true;
    rememberFileState();
    m_sel = {};
    m_undo.clear();
    m_undo.setClean();
    Q_EMIT definitionChanged();
    Q_EMIT selectionChanged();
}

const Band* EditorModel::band(int index) const {
    // Out-of-range indices give null rather than undefined access.
    return index >= 0 && index < static_cast<int>(m_def.bands.size()) ? &m_def.bands[index] : nullptr;
}

const ReportObject* EditorModel::object(int b, int index) const {
    const Band* bd = band(b);
    return bd && index >= 0 && index < static_cast<int>(bd->objects.size()) ? &bd->objects[index] : nullptr;
}

bool EditorModel::isBuiltIn() const {
    // A file name starting with '_' marks a definition that belongs to the program; save() refuses
    // it outside builder mode.
    return QFileInfo(m_path).fileName().startsWith(QLatin1Char('_'));
}

void EditorModel::setGridStep(double mm) {
    // Non-positive steps are ignored, so snap() never divides by zero.
    if (mm > 0)
        m_grid = mm;
}

double EditorModel::snap(double mm) const {
    // With snapping on, grid 2.5 and 7.4 mm give 7.4/2.5 = 2.96, which rounds to 3, so 7.5.
    return clean(m_snap ? std::round(mm / m_grid) * m_grid : mm);
}

void EditorModel::select(const EditorSelection& selection) {
    EditorSelection s = selection;
    // An unknown band empties the selection. Otherwise the objects are sorted, made unique and
    // stripped of indices that do not exist. Signals fire only when the normalized result differs.
    if (!band(s.band)) {
        s = {};
    } else {
        std::sort(s.objects.begin(), s.objects.end());
        s.objects.erase(std::unique(s.objects.begin(), s.objects.end()), s.objects.end());
        std::erase_if(s.objects, [&](int o) { return !object(s.band, o); });
    }
    if (s == m_sel)
        return;
    m_sel = std::move(s);
    Q_EMIT selectionChanged();
}

void EditorModel::selectObject(int b, int o, bool add) {
    EditorSelection s;
    // Ctrl+click adds or removes within the selected band. A click in another band, or without
    // `add`, starts a new single-object selection. Removing the last object clears everything
    // rather than leaving the band selected.
    if (add && m_sel.band == b) {
        s = m_sel;
        if (s.contains(b, o))
            std::erase(s.objects, o); // a second Ctrl+click takes it out again
        else
            s.objects.push_back(o);
        if (s.objects.empty()) {
            select({});
            return;
        }
    } else {
        s.band = b;
        s.objects = {o};
    }
    select(s);
}

void EditorModel::selectBand(int b) {
    select({b, {}});
}

void EditorModel::clearSelection() {
    select({});
}

const ReportObject* EditorModel::selectedObject() const {
    // Null unless exactly one object is selected.
    return m_sel.objects.size() == 1 ? object(m_sel.band, m_sel.objects.front()) : nullptr;
}

template <class F> bool EditorModel::change(const QString& text, F&& apply, int mergeId) {
    State before{m_def, m_sel};
    State after = before;
    // No undo step is made when the lambda refuses or nothing changed, such as a move already
    // clamped at the band edge.
    if (!apply(after) || (after.definition == before.definition && after.selection == before.selection))
        return false;
    // push() calls redo(), which applies the after state through restore().
    m_undo.push(new SnapshotCommand(*this, std::move(before), std::move(after), text, mergeId));
    return true;
}

void EditorModel::restore(const State& state) {
    // Signals go out only for the parts that differ, so a selection-only undo does not emit
    // definitionChanged.
    const bool defChanged = !(state.definition == m_def);
    const bool selChanged = !(state.selection == m_sel);
    m_def = state.definition;
    m_sel = state.selection;
    if (defChanged)
        Q_EMIT definitionChanged();
    if (selChanged)
        Q_EMIT selectionChanged();
}

bool EditorModel::moveSelection(double dx, double dy) {
    if (m_sel.objects.empty())
        return false;
    return change(
        QStringLiteral("Přesun"),
        [&](State& s) {
            Band& b = s.definition.bands[m_sel.band];
            // The whole selection moves as one and stays inside its band.
            QRectF all;
            // The snap applies to the corner of the selection's union, not to each object, so the
            // objects keep their distances. With grid 1, a union at left 3.2 and dx 0.5 snaps to
            // 4, and every object moves by 0.8.
            for (int i : m_sel.objects)
                all = all.isNull() ? extent(b.objects[i]) : all.united(extent(b.objects[i]));
            double nx = snap(all.left() + dx), ny = snap(all.top() + dy);
            // The max with 0 keeps clamp's upper bound from falling below its lower bound when the
            // selection is wider or taller than the space.
            nx = std::clamp(nx, 0.0, std::max(0.0, s.definition.contentWidth() - all.width()));
            ny = std::clamp(ny, 0.0, std::max(0.0, b.height - all.height()));
            const double mx = nx - all.left(), my = ny - all.top();
            for (int i : m_sel.objects) {
                ReportObject& o = b.objects[i];
                o.x = clean(o.x + mx);
                o.y = clean(o.y + my);
            }
            return true;
        },
        kMergeMove);
}

bool EditorModel::resizeSelection(double dw, double dh) {
    if (m_sel.isBand())
        return change(
            QStringLiteral("Výška pásu"),
            [&](State& s) {
                Band& b = s.definition.bands[m_sel.band];
                // A band never gets lower than its lowest object's bottom, nor lower than 1 mm.
                double lowest = 1.0; // never cut off the objects it holds
                for (const ReportObject& o : b.objects)
                    lowest = std::max(lowest, extent(o).bottom());
                b.height = std::max(clean(lowest), snap(b.height + dh));
                return true;
            },
            kMergeResize);
    if (m_sel.objects.empty())
        return false;
    return change(
        QStringLiteral("Změna velikosti"),
        [&](State& s) {
            Band& b = s.definition.bands[m_sel.band];
            for (int i : m_sel.objects) {
                ReportObject& o = b.objects[i];
                const double minimum = minimumSize(o);
                if (dw != 0) {
                    // The right edge is snapped, not the width. With x 10, w 20, dw 2 and grid
                    // 2.5, 32 snaps to 32.5, so w becomes 22.5. The width is then cut at the
                    // content width.
                    const double w = std::max(minimum, snap(o.x + o.w + dw) - o.x);
                    o.w = clean(std::min(w, s.definition.contentWidth() - o.x));
                }
                if (dh != 0) {
                    // Likewise the bottom edge is snapped, and the height is limited to the band.
                    const double h = std::max(minimum, snap(o.y + o.h + dh) - o.y);
                    o.h = clean(std::min(h, b.height - o.y));
                }
            }
            return true;
        },
        kMergeResize);
}

bool EditorModel::setObjectProperty(ObjectProperty property, const QVariant& value) {
    if (m_sel.objects.empty())
        return false;
    return change(
        QStringLiteral("Vlastnost objektu"),
        [&](State& s) {
            Band& b = s.definition.bands[m_sel.band];
            // Every selected object gets the same value, so setting X lines them all up.
            for (int i : m_sel.objects) {
                ReportObject& o = b.objects[i];
                switch (property) {
                case ObjectProperty::Name:
                    o.name = value.toString().trimmed();
                    break;
                case ObjectProperty::X:
                    // X and Y are clamped to the content width and the band height; the width and
                    // height only to the minimum size.
                    o.x = clean(std::clamp(value.toDouble(), 0.0, s.definition.contentWidth()));
                    break;
                case ObjectProperty::Y:
                    o.y = clean(std::clamp(value.toDouble(), 0.0, b.height));
                    break;
                case ObjectProperty::Width:
                    o.w = clean(std::max(minimumSize(o), value.toDouble()));
                    break;
                case ObjectProperty::Height:
                    o.h = clean(std::max(minimumSize(o), value.toDouble()));
                    break;
                case ObjectProperty::Text:
                    o.text = value.toString();
                    break;
                case ObjectProperty::Format:
                    // Only text objects get a format; it is rewritten into every reference of
                    // their text.
                    if (o.kind == ObjectKind::Text)
                        o.text = WithReferenceFormat(o.text, value.toString());
                    break;
                case ObjectProperty::FontFamily:
                    o.fontFamily = value.toString().trimmed();
                    break;
                case ObjectProperty::FontSize:
                    o.fontSize = std::max(0.0, value.toDouble());
                    break;
                case ObjectProperty::Bold:
                    o.bold = value.toBool();
                    break;
                case ObjectProperty::Italic:
                    o.italic = value.toBool();
                    break;
                case ObjectProperty::Underline:
                    o.underline = value.toBool();
                    break;
                case ObjectProperty::Align:
                    o.align = static_cast<HAlign>(std::clamp(value.toInt(), 0, 3));
                    break;
                case ObjectProperty::VAlign:
                    o.valign = static_cast<VAlign>(std::clamp(value.toInt(), 0, 2));
                    break;
                case ObjectProperty::WordWrap:
                    o.wordWrap = value.toBool();
                    break;
                case ObjectProperty::Stretch:
                    o.stretch = value.toBool();
                    break;
                case ObjectProperty::Shrink:
                    o.shrink = value.toBool();
                    break;
                case ObjectProperty::Visible:
                    o.visible = value.toString().trimmed();
                    break;
                case ObjectProperty::BorderLeft:
                    o.borders.left = value.toBool();
                    break;
                case ObjectProperty::BorderTop:
                    o.borders.top = value.toBool();
                    break;
                case ObjectProperty::BorderRight:
                    o.borders.right = value.toBool();
                    break;
                case ObjectProperty::BorderBottom:
                    o.borders.bottom = value.toBool();
                    break;
                case ObjectProperty::LineWidth:
                    o.lineWidth = clean(std::max(0.0, value.toDouble()));
                    break;
                case ObjectProperty::Color:
                    o.color = value.value<QColor>();
                    break;
                case ObjectProperty::Fill:
                    o.fill = value.value<QColor>();
                    break;
                case ObjectProperty::PictureFromFile:
                    o.pictureFromFile = value.toBool();
                    break;
                }
            }
            return true;
        },
        kMergeProperty + static_cast<int>(property));
}

bool EditorModel::setBandProperty(BandProperty property, const QVariant& value) {
    if (!m_sel.isBand())
        return false;
    return change(
        QStringLiteral("Vlastnost pásu"),
        [&](State& s) {
            Band& b = s.definition.bands[m_sel.band];
            switch (property) {
            case BandProperty::Name:
                b.name = value.toString().trimmed();
                break;
            case BandProperty::Height: {
                // As in resizeSelection, the band keeps room for its lowest object and at least 1
                // mm.
                double lowest = 1.0;
                for (const ReportObject& o : b.objects)
                    lowest = std::max(lowest, extent(o).bottom());
                b.height = clean(std::max(lowest, value.toDouble()));
                break;
            }
            case BandProperty::Table:
                // A data band cannot run over nothing.
                if ((b.type == BandType::MasterData || b.type == BandType::DetailData) &&
                    value.toString().trimmed().isEmpty())
                    return false;
                b.table = value.toString().trimmed();
                break;
            case BandProperty::Visible:
                b.visible = value.toString().trimmed();
                break;
            case BandProperty::GroupField:
                b.groupField = value.toString().trimmed();
                break;
            case BandProperty::KeepWithNext:
                b.keepWithNext = value.toBool();
                break;
            case BandProperty::PageBreakBefore:
                b.pageBreakBefore = value.toBool();
                break;
            }
            return true;
        },
        kMergeBandProperty + static_cast<int>(property));
}

QString EditorModel::uniqueName(const QString& prefix) const {
    // Names are unique across all bands and objects together, and the first free number from 1
    // wins: with Text1 and Text2 taken, the result is Text3.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        bool taken = false;
        for (const Band& b : m_def.bands) {
            taken = taken || b.name == name;
            for (const ReportObject& o : b.objects)
                taken = taken || o.name == name;
        }
        if (!taken)
            return name;
    }
}

bool EditorModel::addObject(int bandIndex, ObjectKind kind, QPointF at) {
    if (!band(bandIndex))
        return false;
    // Indexed by ObjectKind's value, so this list must follow the enum's order.
    static const char* const prefixes[] = {"Text", "FormatovanyText", "Obrazek", "Cara", "Obdelnik"};
    ReportObject o;
    o.kind = kind;
    o.name = uniqueName(QString::fromLatin1(prefixes[static_cast<int>(kind)]));
    switch (kind) {
    // Default sizes are in millimetres; a line starts horizontal with zero height.
    case ObjectKind::Text:
        o.w = 40;
        o.h = 5;
        o.text = QStringLiteral("Text");
        break;
    case ObjectKind::RichText:
        o.w = 80;
        o.h = 5;
        o.stretch = true;
        break;
    case ObjectKind::Picture:
        o.w = 30;
        o.h = 15;
        break;
    case ObjectKind::Line:
        o.w = 40;
        o.h = 0;
        break;
    case ObjectKind::Rect:
        o.w = 40;
        o.h = 10;
        break;
    }
    return change(QStringLiteral("Nový objekt"), [&](State& s) {
        Band& b = s.definition.bands[bandIndex];
        // A band too low for the new object grows to take it.
        o.x = std::clamp(snap(at.x()), 0.0, std::max(0.0, s.definition.contentWidth() - o.w));
        o.y = std::max(0.0, snap(at.y()));
        // An object that would stick out below moves up. When the band is lower than the object,
        // the object sits at 0 and the band grows: a 5 mm text at y 3 in a 4 mm band ends at y 0,
        // with the band 5 mm high.
        if (o.y + o.h > b.height)
            o.y = std::max(0.0, clean(b.height - o.h));
        b.height = std::max(b.height, clean(o.y + o.h));
        b.objects.push_back(o);
        // The new object becomes the selection within the same undo step.
        s.selection = {bandIndex, {static_cast<int>(b.objects.size()) - 1}};
        return true;
    });
}

bool EditorModel::addBand(BandType type, int after, const QString& table, QString* error) {
    const bool data = type == BandType::MasterData || type == BandType::DetailData;
    if (data && table.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("Datový pás musí mít zadanou tabulku, po jejíchž řádcích se tiskne.");
        return false;
    }
    return change(QStringLiteral("Nový pás"), [&](State& s) {
        Band b;
        b.type = type;
        b.height = 10;
        b.name = uniqueName(QStringLiteral("Pas"));
        if (data)
            b.table = table.trimmed();
        auto& bands = s.definition.bands;
        // The band goes right after `after`, or at the end when `after` is outside the list (−1
        // included).
        const int at =
            after < 0 || after >= static_cast<int>(bands.size()) ? static_cast<int>(bands.size()) : after + 1;
        bands.insert(bands.begin() + at, std::move(b));
        s.selection = {at, {}};
        return true;
    });
}

bool EditorModel::deleteSelection() {
    if (m_sel.isEmpty())
        return false;
    return change(m_sel.isBand() ? QStringLiteral("Smazání pásu") : QStringLiteral("Smazání objektu"),
                  [&](State& s) {
                      auto& bands = s.definition.bands;
                      if (m_sel.isBand()) {
                          // Deleting a band deletes all its objects with it.
                          bands.erase(bands.begin() + m_sel.band);
                      } else {
                          auto& objects = bands[m_sel.band].objects;
                          // Erasing from the highest index down keeps the remaining indices valid;
                          // this needs the sorted selection.
                          for (auto i = m_sel.objects.rbegin(); i != m_sel.objects.rend(); ++i)
                              objects.erase(objects.begin() + *i);
                      }
                      s.selection = {};
                      return true;
                  });
}

bool EditorModel::moveBand(int direction) {
    if (!m_sel.isBand() || (direction != -1 && direction != 1))
        return false;
    const int to = m_sel.band + direction;
    if (!band(to))
        return false;
    return change(QStringLiteral("Přesun pásu"), [&](State& s) {
        // The selection follows the moved band.
        std::swap(s.definition.bands[m_sel.band], s.definition.bands[to]);
        s.selection = {to, {}};
        return true;
    });
}

QByteArray EditorModel::copySelection() const {
    if (m_sel.objects.empty())
        return {};
    // The clipboard is a whole definition with one band holding copies of the selected objects, so
    // paste() reads it with the normal loader. The report's font family and size go along. The
    // band's visibility condition is dropped.
    ReportDefinition clip;
    clip.fontFamily = m_def.fontFamily;
    clip.fontSize = m_def.fontSize;
    Band b = m_def.bands[m_sel.band];
    b.objects.clear();
    b.visible.clear();
    for (int i : m_sel.objects)
        b.objects.push_back(m_def.bands[m_sel.band].objects[i]);
    clip.bands.push_back(std::move(b));
    return SaveDefinition(clip);
}

bool EditorModel::paste(const QByteArray& clipboard) {
    // A band selection is enough: the objects go into the selected band.
    if (m_sel.isEmpty())
        return false;
    const DefinitionLoad load = LoadDefinition(clipboard);
    // Only the clipboard's first band is used; unreadable data or an empty band pastes nothing.
    if (!load.definition || load.definition->bands.empty() || load.definition->bands.front().objects.empty())
        return false;
    const int target = m_sel.band;
    return change(QStringLiteral("Vložení"), [&](State& s) {
        Band& b = s.definition.bands[target];
        std::vector<ReportObject> incoming = load.definition->bands.front().objects;
        // Pasted over their originals they would hide them: shift by two grid steps.
        bool covers = false;
        // If any pasted object exactly matches an existing object of its kind, the whole group
        // shifts, so its layout is kept.
        for (const ReportObject& n : incoming)
            for (const ReportObject& o : b.objects)
                covers = covers || (n.x == o.x && n.y == o.y && n.w == o.w && n.h == o.h && n.kind == o.kind);
        const double shift = covers ? 2 * m_grid : 0;
        s.selection = {target, {}};
        for (ReportObject& n : incoming) {
            // x moves right but is capped so the object still fits the content width.
            n.x =
                clean(std::min(n.x + shift, std::max(0.0, s.definition.contentWidth() - extent(n).width())));
            // Down too, unless that would make the band grow.
            if (extent(n).bottom() + shift <= b.height)
                n.y = clean(n.y + shift);
            // The band grows when a pasted object reaches below it.
            b.height = std::max(b.height, clean(extent(n).bottom()));
            if (!n.name.isEmpty()) {
                bool taken = false;
                for (const Band& other : s.definition.bands)
                    for (const ReportObject& o : other.objects)
                        taken = taken || o.name == n.name;
                if (taken) {
                    // A taken name loses its trailing digits and gets the first free number: if
                    // "Text12" is taken, it becomes "Text1" when that is free. Objects pasted
                    // earlier in this loop are already in the band, so they count as taken.
                    QString base = n.name;
                    while (!base.isEmpty() && base.back().isDigit())
                        base.chop(1);
                    // Unique against what is already pasted too.
                    for (int k = 1;; ++k) {
                        const QString name = base + QString::number(k);
                        bool used = false;
                        for (const Band& other : s.definition.bands)
                            for (const ReportObject& o : other.objects)
                                used = used || o.name == name;
                        if (!used) {
                            n.name = name;
                            break;
                        }
                    }
                }
            }
            b.objects.push_back(n);
            s.selection.objects.push_back(static_cast<int>(b.objects.size()) - 1);
        }
        return true;
    });
}

bool EditorModel::save(QString* error) {
    // An unreadable definition is never written over.
    if (!m_open) {
        if (error)
            *error = QStringLiteral("Definici sestavy %1 se nepodařilo přečíst, proto ji editor nepřepíše.")
                         .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    if (isBuiltIn() && !m_builderMode) {
        if (error)
            *error = QStringLiteral("Sestava %1 je součástí programu a nelze ji přepsat. Vytvořte si v okně "
                                    "Tisk její kopii (tlačítkem \"Vytvořit kopii tiskové sestavy\") a "
                                    "upravujte tu.")
                         .arg(QFileInfo(m_path).fileName());
        return false;
    }
    if (!WriteAtomically(SaveDefinition(m_def), m_path, error))
        return false;
    // The stack is marked clean and the file state remembered only after a successful write, so a
    // failed save leaves the stack dirty and keeps the old baseline.
    m_undo.setClean();
    rememberFileState();
    return true;
}

namespace {

QByteArray fileState(const QString& path) {
    // The state joins size, modification time to the nanosecond, and inode. It is empty when stat
    // fails.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QByteArray::number(static_cast<qint64>(st.st_size)) + ':' +
           QByteArray::number(static_cast<qint64>(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(static_cast<qint64>(st.st_mtim.tv_nsec)) + ':' +
           QByteArray::number(static_cast<quint64>(st.st_ino));
}

} // namespace

void EditorModel::rememberFileState() {
    m_fileState = fileState(m_path);
}

bool EditorModel::changedOnDisk() const {
    // A save replaces the file by a new one, so its inode tells a rewrite apart too.
    return m_open && fileState(m_path) != m_fileState;
}

bool EditorModel::WriteAtomically(const QByteArray& bytes, const QString& path, QString* error) {
    return WriteDefinitionBytes(bytes, path, error);
}

} // namespace orv::report
