/*
 * Builds the editor's main window and wires it to the EditorModel. Tool-bar actions call model
 * methods, and the model's definitionChanged, selectionChanged and undo-stack signals feed back
 * into the action states, the title and the preview. A splitter holds the page view in a scroll
 * area, the property panel, and the data preview. Each definition change restarts a 250 ms
 * single-shot timer, so a burst of edits lays the report out only once. refreshPreview() lays out
 * the whole report against the data handed in, and showPreviewPage() renders only the chosen page
 * at the pane's width.
 */
#include "report/editor/EditorWindow.h"

#include "core/Messages.h"
#include "report/Expression.h"
#include "report/Render.h"
#include "report/editor/PageView.h"
#include "report/editor/PropertyPanel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace orv::report {

namespace {

// MIME type under which copy() stores the model's serialized objects; paste() looks for it first
// and falls back to the clipboard's plain text.
const QString kClipboardFormat = QStringLiteral("application/x-orvelan-report-objects");

// Order of the band-type picker's items; each item stores the enum's int value, which addBand()
// casts back to a BandType.
const BandType kBandTypes[] = {BandType::ReportTitle, BandType::PageHeader,  BandType::ColumnHeader,
                               BandType::GroupHeader, BandType::MasterData,  BandType::DetailData,
                               BandType::Child,       BandType::GroupFooter, BandType::Summary,
                               BandType::PageFooter};

// Appends the unit to FormatQuantity's text; the grid picker uses it for its labels.
QString FormatQuantityMm(double mm) {
    return FormatQuantity(mm) + QStringLiteral(" mm");
}

} // namespace

EditorWindow::EditorWindow(EditorModel& model, printing::DataSet data, MessagePort& port, QWidget* parent)
    : QMainWindow(parent), m_model(model), m_data(std::move(data)), m_port(port) {
    setObjectName(QStringLiteral("frmEditorSestavy"));
    resize(1360, 740);

    // The model gets each table's name with its field names, in the data set's order; addBand()
    // later picks its default table from this list.
    std::vector<std::pair<QString, QStringList>> fields;
    for (const printing::MemTable& t : m_data.tables) {
        QStringList names;
        for (const printing::FieldDef& f : t.fields())
            names << f.name;
        fields.emplace_back(t.name(), names);
    }
    m_model.setDataFields(std::move(fields));

    QToolBar* bar = addToolBar(QStringLiteral("Editor"));
    bar->setObjectName(QStringLiteral("tbEditor"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_save = action("acUlozit", QStringLiteral("Uložit"), QKeySequence::Save, [this] { save(); });
    bar->addAction(m_save);
    bar->addSeparator();
    m_undo = action("acZpet", QStringLiteral("Zpět"), QKeySequence::Undo, [this] { m_model.undo(); });
    m_redo = action("acZnovu", QStringLiteral("Znovu"), QKeySequence::Redo, [this] { m_model.redo(); });
    // Both habits, whatever the desktop's own convention.
    m_redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    bar->addAction(m_undo);
    bar->addAction(m_redo);
    bar->addSeparator();
    // Copy, paste and delete act on objects only while the page has the
    // focus; in a property field the keys edit the field's text.
    m_copy = action("acKopirovat", QStringLiteral("Kopírovat"), QKeySequence::Copy, [this] { copy(); });
    m_paste = action("acVlozit", QStringLiteral("Vložit"), QKeySequence::Paste, [this] { paste(); });
    m_delete = action("acSmazat", QStringLiteral("Smazat"), QKeySequence::Delete,
                      [this] { m_model.deleteSelection(); });
    for (QAction* a : {m_copy, m_paste, m_delete}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        bar->addAction(a);
    }
    bar->addSeparator();
    struct Kind {
        const char* name;
        QString text;
        ObjectKind kind;
    };
    const Kind kinds[] = {{"acPridatText", QStringLiteral("+ Text"), ObjectKind::Text},
                          {"acPridatFormText", QStringLiteral("+ Form. text"), ObjectKind::RichText},
                          {"acPridatObrazek", QStringLiteral("+ Obrázek"), ObjectKind::Picture},
                          {"acPridatCaru", QStringLiteral("+ Čára"), ObjectKind::Line},
                          {"acPridatObdelnik", QStringLiteral("+ Obdélník"), ObjectKind::Rect}};
    for (const Kind& k : kinds) {
        // The kind is captured by value, so each button adds its own object kind.
        QAction* a = action(k.name, k.text, {}, [this, kind = k.kind] { addObject(kind); });
        bar->addAction(a);
        m_addObject.push_back(a);
    }
    bar->addSeparator();
    m_bandTypes = new QComboBox(bar);
    m_bandTypes->setObjectName(QStringLiteral("cbxTypPasu"));
    for (BandType t : kBandTypes)
        m_bandTypes->addItem(BandCaption(t), static_cast<int>(t));
    // Summary is preselected; findData matches the stored int value.
    m_bandTypes->setCurrentIndex(m_bandTypes->findData(static_cast<int>(BandType::Summary)));
    bar->addWidget(m_bandTypes);
    bar->addAction(action("acPridatPas", QStringLiteral("+ Pás"), {}, [this] { addBand(); }));
    m_bandUp = action("acPasNahoru", QStringLiteral("Pás ▲"), {}, [this] { m_model.moveBand(-1); });
    m_bandUp->setToolTip(QStringLiteral("Posunout vybraný pás před předchozí"));
    m_bandDown = action("acPasDolu", QStringLiteral("Pás ▼"), {}, [this] { m_model.moveBand(1); });
    m_bandDown->setToolTip(QStringLiteral("Posunout vybraný pás za následující"));
    bar->addAction(m_bandUp);
    bar->addAction(m_bandDown);
    bar->addSeparator();
    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("cbxZvetseni"));
    m_zoom->setToolTip(QStringLiteral("Zvětšení stránky"));
    // Data 0 stands for fitting the page to the pane's width; applyZoom() reads any value above
    // zero as a percentage.
    m_zoom->addItem(QStringLiteral("Šířka okna"), 0);
    for (int percent : {50, 75, 100, 150, 200})
        m_zoom->addItem(QStringLiteral("%1 %").arg(percent), percent);
    connect(m_zoom, &QComboBox::activated, this, [this] { applyZoom(); });
    bar->addWidget(m_zoom);
    m_grid = new QComboBox(bar);
    m_grid->setObjectName(QStringLiteral("cbxMrizka"));
    m_grid->setToolTip(QStringLiteral("Mřížka, na kterou se objekty zarovnávají"));
    // Data 0.0 turns snapping off; the other steps are millimetres.
    m_grid->addItem(QStringLiteral("bez mřížky"), 0.0);
    for (double step : {0.5, 1.0, 2.5, 5.0})
        m_grid->addItem(QStringLiteral("mřížka ") + FormatQuantityMm(step), step);
    // Preselects the model's current step; if no item holds that value, findData returns -1 and
    // the picker shows no entry.
    m_grid->setCurrentIndex(m_grid->findData(m_model.gridStep()));
    connect(m_grid, &QComboBox::activated, this, [this](int index) {
        const double step = m_grid->itemData(index).toDouble();
        // Choosing no grid only turns snapping off and keeps the old step, which the page view
        // still uses for its grid dots and arrow-key moves.
        m_model.setSnapToGrid(step > 0);
        if (step > 0)
            m_model.setGridStep(step);
        m_view->update();
    });
    bar->addWidget(m_grid);
    bar->addSeparator();
    QAction* close = action("acZavrit", QStringLiteral("Zavřít"), {}, [this] { this->close(); });
    bar->addAction(close);

    // The page in the middle.
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splEditor"));
    m_scroll = new QScrollArea(split);
    m_scroll->setObjectName(QStringLiteral("scStranka"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The scroll area is not set to resize its widget, so the view's own size, set by its refit(),
    // gives the scroll range.
    m_view = new PageView(m_model, m_scroll);
    m_scroll->setWidget(m_view);
    for (QAction* a : {m_copy, m_paste, m_delete})
        m_view->addAction(a);

    // Properties, then the preview, on the right.
    auto* propertyScroll = new QScrollArea(split);
    // The property panel, unlike the page view, is stretched to the scroll area's width.
    propertyScroll->setWidgetResizable(true);
    m_properties = new PropertyPanel(m_model, m_port, propertyScroll);
    propertyScroll->setWidget(m_properties);

    auto* preview = new QWidget(split);
    preview->setObjectName(QStringLiteral("panNahled"));
    auto* previewColumn = new QVBoxLayout(preview);
    previewColumn->setContentsMargins(4, 4, 4, 4);
    auto* previewBar = new QHBoxLayout;
    auto* previewTitle = new QLabel(QStringLiteral("Náhled s daty"), preview);
    QFont bold = previewTitle->font();
    bold.setBold(true);
    previewTitle->setFont(bold);
    previewBar->addWidget(previewTitle);
    previewBar->addStretch();
    previewBar->addWidget(new QLabel(QStringLiteral("Strana"), preview));
    m_previewPage = new QSpinBox(preview);
    m_previewPage->setObjectName(QStringLiteral("spnStrana"));
    m_previewPage->setMinimum(1);
    // Re-renders only the chosen page from the last layout; refreshPreview() blocks this signal
    // while it changes the maximum.
    connect(m_previewPage, &QSpinBox::valueChanged, this, [this] { showPreviewPage(); });
    previewBar->addWidget(m_previewPage);
    m_previewInfo = new QLabel(preview);
    m_previewInfo->setObjectName(QStringLiteral("lblNahledInfo"));
    previewBar->addWidget(m_previewInfo);
    previewColumn->addLayout(previewBar);
    auto* previewScroll = new QScrollArea(preview);
    previewScroll->setBackgroundRole(QPalette::Dark);
    previewScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Created without a parent; setWidget moves it into the scroll area's viewport, which is the
    // parentWidget() that showPreviewPage() measures.
    m_previewImage = new QLabel;
    m_previewImage->setObjectName(QStringLiteral("imgNahled"));
    previewScroll->setWidget(m_previewImage);
    previewColumn->addWidget(previewScroll, 1);

    split->addWidget(m_scroll);
    split->addWidget(propertyScroll);
    split->addWidget(preview);
    // Only the page view grows or shrinks with the window; the two right panes keep their widths,
    // starting at 400 and 340 px.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setStretchFactor(2, 0);
    split->setSizes({620, 400, 340});
    setCentralWidget(split);

    // A change only restarts the timer, so quick successive edits cause a single layout 250 ms
    // after the last one.
    m_previewTimer.setSingleShot(true);
    m_previewTimer.setInterval(250);
    connect(&m_previewTimer, &QTimer::timeout, this, [this] { refreshPreview(); });
    // Every definition change, undo and redo included, schedules the preview and refreshes the
    // actions and the title.
    connect(&m_model, &EditorModel::definitionChanged, this, [this] {
        m_previewTimer.start();
        updateActions();
        updateTitle();
    });
    connect(&m_model, &EditorModel::selectionChanged, this, [this] { updateActions(); });
    // The title's trailing asterisk follows the undo stack's clean state, so undoing back to the
    // saved state removes it.
    connect(&m_model.undoStack(), &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
    connect(&m_model.undoStack(), &QUndoStack::indexChanged, this, [this] { updateActions(); });
    updateActions();
    updateTitle();
    // Lays the preview out at once rather than waiting for the timer, so the window first appears
    // with pages.
    refreshPreview();
    // The page view starts with the focus, so copy, paste and delete act on objects from the
    // start.
    m_view->setFocus();
}

// Creates a named action owned by the window and added to it, so its shortcut works even where the
// action is not on the tool bar. With a key, the tooltip shows the text and the shortcut in the
// platform's notation, such as "Uložit (Ctrl+S)".
QAction* EditorWindow::action(const char* name, const QString& text, const QKeySequence& key,
                              std::function<void()> slot) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                      QLatin1Char(')'));
    }
    // The slot is moved into the lambda, which keeps it for as long as the connection lives.
    connect(a, &QAction::triggered, this, [slot = std::move(slot)] { slot(); });
    addAction(a);
    return a;
}

// A percentage entry sets the zoom directly, 150 giving 1.5. The width entry divides the scroll
// area's width, less the vertical scroll bar and 40 px, by the page's width at 100 %, capped at 1.
// Example: a 210 mm page at 96 dpi is about 794 px; a 640 px scroll area with a 16 px scroll bar
// leaves 584 px, so the zoom is about 0.74.
void EditorWindow::applyZoom() {
    const int percent = m_zoom->currentData().toInt();
    if (percent > 0) {
        m_view->setZoom(percent / 100.0);
        return;
    }
    // The page's whole width in the view, never larger than life.
    const double page = m_model.definition().page.width * m_view->pixelsPerMm();
    const double room = m_scroll->width() - m_scroll->verticalScrollBar()->sizeHint().width() - 40;
    m_view->setZoom(std::min(1.0, room / page));
}

void EditorWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The null check covers a resize arriving before the constructor has created the picker. The
    // zero-delay timer runs the fit on the event loop's next pass rather than inside this handler.
    if (m_zoom && m_zoom->currentData().toInt() == 0)
        QTimer::singleShot(0, this, [this] { applyZoom(); });
    m_previewTimer.start(); // the preview's width follows the pane
}

// Copy needs selected objects; delete and paste need any selection. The band moves are disabled at
// the ends: with 4 bands, the band at index 3 can move up but not down. The object buttons need at
// least one band to put objects in.
void EditorWindow::updateActions() {
    const EditorSelection& sel = m_model.selection();
    m_undo->setEnabled(m_model.canUndo());
    m_redo->setEnabled(m_model.canRedo());
    m_copy->setEnabled(!sel.objects.empty());
    m_delete->setEnabled(!sel.isEmpty());
    m_paste->setEnabled(!sel.isEmpty());
    const int bands = static_cast<int>(m_model.definition().bands.size());
    m_bandUp->setEnabled(sel.isBand() && sel.band > 0);
    m_bandDown->setEnabled(sel.isBand() && sel.band + 1 < bands);
    for (QAction* a : m_addObject)
        a->setEnabled(!m_model.definition().bands.empty());
}

// Without a title the definition is named by its file name minus the last suffix, so a.b.rep gives
// a.b; the full file name follows in brackets.
void EditorWindow::updateTitle() {
    const QString title = m_model.definition().title.isEmpty() ? QFileInfo(m_model.path()).completeBaseName()
                                                               : m_model.definition().title;
    setWindowTitle(QStringLiteral("Editor tiskové sestavy – %1 (%2)%3")
                       .arg(title, QFileInfo(m_model.path()).fileName(),
                            m_model.isModified() ? QStringLiteral(" *") : QString()));
}

// The selected band, or the band of a selected object, takes the new object. With no selection it
// goes to the first MasterData band, or to band 0 when no band has that type.
void EditorWindow::addObject(ObjectKind kind) {
    int band = m_model.selection().band;
    if (band < 0) {
        // Without a selection new objects go to the first data band, where most edits happen.
        const auto& bands = m_model.definition().bands;
        band = 0;
        for (int i = 0; i < static_cast<int>(bands.size()); ++i)
            if (bands[i].type == BandType::MasterData) {
                band = i;
                break;
            }
    }
    QPointF at(0, 0);
    // Places the new object at the selected object's left edge, just below it: an object at x 10,
    // y 5 with h 4 puts it at (10, 9).
    if (const ReportObject* o = m_model.selectedObject())
        at = QPointF(o->x, o->y + o->h); // under the selected one
    m_model.addObject(band, kind, at);
    m_view->setFocus();
}

// Only data bands get a table. Table names are compared without regard to case; with tables A and
// B and a band already over "a", the new band runs over B. When every table is taken, the first
// table is used. The model inserts relative to the selected band, -1 when none is selected, and a
// refusal is shown as a warning.
void EditorWindow::addBand() {
    const auto type = static_cast<BandType>(m_bandTypes->currentData().toInt());
    QString table;
    if (type == BandType::MasterData || type == BandType::DetailData) {
        // The first table of the data that no band runs over yet, else the first one.
        for (const auto& [name, fields] : m_model.dataFields()) {
            bool used = false;
            for (const Band& b : m_model.definition().bands)
                used = used || b.table.compare(name, Qt::CaseInsensitive) == 0;
            if (!used) {
                table = name;
                break;
            }
        }
        if (table.isEmpty() && !m_model.dataFields().empty())
            table = m_model.dataFields().front().first;
    }
    QString error;
    if (!m_model.addBand(type, m_model.selection().band, table, &error))
        m_port.warning(error);
    m_view->setFocus();
}

// An empty serialization leaves the clipboard untouched. The bytes are also stored as plain text,
// which paste() in another window can read back. The clipboard takes ownership of the MIME data.
void EditorWindow::copy() {
    const QByteArray bytes = m_model.copySelection();
    if (bytes.isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setData(kClipboardFormat, bytes);
    mime->setText(QString::fromUtf8(bytes));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void EditorWindow::paste() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return;
    QByteArray bytes = mime->data(kClipboardFormat);
    if (bytes.isEmpty())
        bytes = mime->text().toUtf8(); // objects copied in another editor window
    // A failed paste only shows a four-second note in the status bar; the definition stays as it
    // was.
    if (!m_model.paste(bytes))
        statusBar()->showMessage(QStringLiteral("Ve schránce nejsou objekty tiskové sestavy."), 4000);
}

// A built-in definition outside builder mode is never written: the model's save only supplies the
// message, shown as a warning, and false is returned. A file changed on disk needs the user's
// consent to be overwritten. closeEvent() relies on the result, true only after a successful
// write.
bool EditorWindow::save() {
    if (m_model.isBuiltIn() && !m_model.builderMode()) {
        QString error;
        m_model.save(&error);
        m_port.warning(error);
        return false;
    }
    if (m_model.changedOnDisk() &&
        !m_port.question(QStringLiteral("Soubor %1 byl od otevření změněn jiným programem nebo uživatelem. "
                                        "Chcete ho přesto přepsat svými úpravami ?")
                             .arg(m_model.path())))
        return false;
    QString error;
    if (!m_model.save(&error)) {
        m_port.error(error);
        return false;
    }
    statusBar()->showMessage(QStringLiteral("Sestava byla uložena do %1.").arg(m_model.path()), 5000);
    return true;
}

// The window closes when nothing changed, when the user declines to save, or when the save
// succeeds. A failed save, or one refused at the changed-on-disk question, keeps it open.
void EditorWindow::closeEvent(QCloseEvent* event) {
    if (m_model.isModified() &&
        m_port.question(QStringLiteral("Definice sestavy byla změněna. Chcete změny uložit ?")) && !save()) {
        event->ignore(); // nothing typed is lost because a save failed
        return;
    }
    event->accept();
}

void EditorWindow::refreshPreview() {
    // Stopping the timer keeps a pending timeout from laying the report out a second time for the
    // same change.
    m_previewTimer.stop();
    m_preview = LayoutReport(m_model.definition(), m_data);
    const int pages = static_cast<int>(m_preview.pages.size());
    // setMaximum can lower the current page and emit valueChanged. Blocking it avoids a render
    // before the page count is updated; showPreviewPage() runs once at the end instead.
    m_previewPage->blockSignals(true);
    m_previewPage->setMaximum(std::max(1, pages));
    m_previewPage->blockSignals(false);
    m_previewInfo->setText(QStringLiteral("/ %1").arg(pages));
    m_previewInfo->setToolTip(m_preview.warnings.join(QLatin1Char('\n')));
    // Layout warnings go to both the page counter's tooltip and the status bar; a layout without
    // warnings clears the bar.
    if (!m_preview.warnings.isEmpty())
        statusBar()->showMessage(QStringLiteral("Definice obsahuje chyby: ") +
                                 m_preview.warnings.join(QStringLiteral("; ")));
    else
        statusBar()->clearMessage();
    showPreviewPage();
}

// The dpi is chosen so the page fills the pane less 20 px, with at least 200 px: a 300 px viewport
// and a 210 mm page give 280 / (210 / 25.4), about 33.9 dpi. The image is rendered at that dpi
// times the device pixel ratio and tagged with the ratio, so it is sharp on dense screens while
// the label is sized in logical pixels. The page number is clamped to the page count.
void EditorWindow::showPreviewPage() {
    const int pages = static_cast<int>(m_preview.pages.size());
    if (pages == 0) {
        m_previewImage->clear();
        return;
    }
    // The whole page's width in the pane.
    const double width = std::max(200, m_previewImage->parentWidget()->width() - 20);
    const double dpi = width / (m_preview.page.width / 25.4);
    const double ratio = devicePixelRatioF();
    QImage image = RenderPageImage(m_preview, std::min(m_previewPage->value(), pages), dpi * ratio);
    image.setDevicePixelRatio(ratio);
    m_previewImage->setPixmap(QPixmap::fromImage(image));
    m_previewImage->resize(image.size() / ratio);
}

} // namespace orv::report
