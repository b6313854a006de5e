/*
 * Builds a stacked panel of three pages, kept in step with the editor model: a hint when nothing
 * is selected (index 0), the object page (1) and the band page (2). Edits go to the model through
 * setObjectProperty or setBandProperty. The model's selectionChanged and definitionChanged signals
 * come back through refresh. refresh sets m_filling while fillFields writes the model's values
 * into the widgets, so the widgets' own change signals, each of which checks that flag, do not
 * send those values straight back. The field picker builds a bracketed table.field reference and
 * puts it into whichever expression editor eventFilter last saw take focus.
 */
#include "report/editor/PropertyPanel.h"

#include "core/Messages.h"
#include "core/NumberText.h"
#include "report/Expression.h"
#include "report/editor/PageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orv::report {

namespace {

// Gives the caption shown in the object page's heading for each object kind.
QString kindCaption(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Text:
        return QStringLiteral("Text");
    case ObjectKind::RichText:
        return QStringLiteral("Formátovaný text");
    case ObjectKind::Picture:
        return QStringLiteral("Obrázek");
    case ObjectKind::Line:
        return QStringLiteral("Čára");
    case ObjectKind::Rect:
        return QStringLiteral("Obdélník");
    }
    // Reached only for a value that none of the cases names; the heading then shows an empty
    // caption.
    return {};
}

// Used for millimetre values and also for the font size in points, so every number field shows its
// value in the one FormatQuantity form.
QString mm(double value) {
    return FormatQuantity(value);
}

// QLineEdit::setText clears the undo history and moves the cursor to the end, so an equal value is
// left alone; a refresh after one field's edit then does not disturb the text or cursor of the
// other fields.
void setTextIfDifferent(QLineEdit* edit, const QString& text) {
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

// The pages are added in the order hint, object, band, which is what fillFields relies on when it
// picks page 0, 1 or 2.
PropertyPanel::PropertyPanel(EditorModel& model, MessagePort& port, QWidget* parent)
    : QWidget(parent), m_model(model), m_port(port) {
    setObjectName(QStringLiteral("panVlastnosti"));
    m_pages = new QStackedWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(m_pages);

    auto* none = new QLabel(QStringLiteral("Klepněte na objekt nebo na záhlaví pásu."), m_pages);
    none->setObjectName(QStringLiteral("lblNicVybrano"));
    none->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    none->setWordWrap(true);
    m_pages->addWidget(none);

    // --- object ---
    auto* objectPage = new QWidget(m_pages);
    auto* objectColumn = new QVBoxLayout(objectPage);
    objectColumn->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout;
    objectColumn->addLayout(form);
    objectColumn->addStretch(); // rows keep together at the top
    m_kind = new QLabel(objectPage);
    m_kind->setObjectName(QStringLiteral("lblDruh"));
    // The same bold font is reused for the band type label on the band page.
    QFont bold = m_kind->font();
    bold.setBold(true);
    m_kind->setFont(bold);
    form->addRow(QStringLiteral("Objekt:"), m_kind);
    m_name = new QLineEdit(objectPage);
    m_name->setObjectName(QStringLiteral("edtNazev"));
    // editingFinished fires on Return or when focus leaves, so the name is sent once, whole,
    // rather than per keystroke.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (!m_filling)
            m_model.setObjectProperty(ObjectProperty::Name, m_name->text());
    });
    form->addRow(QStringLiteral("Název:"), m_name);

    auto* place = new QWidget(objectPage);
    auto* placeGrid = new QGridLayout(place);
    placeGrid->setContentsMargins(0, 0, 0, 0);
    // X and Y use the default minimum of 0, while width and height accept values down to -1000;
    // all four share the upper limit of 1000 set in numberField.
    m_x = numberField("edtX", [this](double v) { m_model.setObjectProperty(ObjectProperty::X, v); });
    m_y = numberField("edtY", [this](double v) { m_model.setObjectProperty(ObjectProperty::Y, v); });
    m_w = numberField(
        "edtSirka", [this](double v) { m_model.setObjectProperty(ObjectProperty::Width, v); }, -1000);
    m_h = numberField(
        "edtVyska", [this](double v) { m_model.setObjectProperty(ObjectProperty::Height, v); }, -1000);
    placeGrid->addWidget(new QLabel(QStringLiteral("X"), place), 0, 0);
    placeGrid->addWidget(m_x, 0, 1);
    placeGrid->addWidget(new QLabel(QStringLiteral("Y"), place), 0, 2);
    placeGrid->addWidget(m_y, 0, 3);
    placeGrid->addWidget(new QLabel(QStringLiteral("Šířka"), place), 1, 0);
    placeGrid->addWidget(m_w, 1, 1);
    placeGrid->addWidget(new QLabel(QStringLiteral("Výška"), place), 1, 2);
    placeGrid->addWidget(m_h, 1, 3);
    place->setToolTip(QStringLiteral("Poloha a rozměry v milimetrech od levého horního rohu pásu"));
    form->addRow(QStringLiteral("Poloha (mm):"), place);

    m_textLabel = new QLabel(QStringLiteral("Text:"), objectPage);
    m_text = new QPlainTextEdit(objectPage);
    m_text->setObjectName(QStringLiteral("edtText"));
    m_text->setTabChangesFocus(true);
    m_text->setMaximumHeight(80);
    // Lets eventFilter record this editor as the picker's target when it takes focus.
    m_text->installEventFilter(this);
    // textChanged also fires when fillFields calls setPlainText, which is why the m_filling check
    // matters here more than anywhere.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            m_model.setObjectProperty(ObjectProperty::Text, m_text->toPlainText());
    });
    form->addRow(m_textLabel, m_text);

    auto* picker = new QWidget(objectPage);
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    m_table = new QComboBox(picker);
    m_table->setObjectName(QStringLiteral("cbxTabulka"));
    m_field = new QComboBox(picker);
    m_field->setObjectName(QStringLiteral("cbxPole"));
    for (QComboBox* c : {m_table, m_field}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(6);
    }
    m_insert = new QPushButton(QStringLiteral("Vložit pole"), picker);
    m_insert->setObjectName(QStringLiteral("btnVlozitPole"));
    m_insert->setToolTip(QStringLiteral("Vloží vybrané pole do textu nebo do podmínky, kde je kurzor."));
    pickerRow->addWidget(m_table, 1);
    pickerRow->addWidget(m_field, 1);
    pickerRow->addWidget(m_insert);
    form->addRow(QStringLiteral("Pole:"), picker);
    // Bound to currentIndexChanged rather than activated, so the field list is refilled also when
    // the selection handler sets the table programmatically. It writes nothing to the model, hence
    // no m_filling check. An index of -1, as in an empty combo, leaves the field list empty.
    connect(m_table, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_field->clear();
        const auto& tables = m_model.dataFields();
        if (index >= 0 && index < static_cast<int>(tables.size()))
            m_field->addItems(tables[static_cast<std::size_t>(index)].second);
    });
    // The tables are added after the connection, so adding the first item, which makes index 0
    // current, already fills the field combo with that table's fields.
    for (const auto& [table, fields] : m_model.dataFields())
        m_table->addItem(table);
    connect(m_insert, &QPushButton::clicked, this, [this] { insertField(); });

    m_format = new QComboBox(objectPage);
    m_format->setObjectName(QStringLiteral("cbxFormat"));
    m_format->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_format->setMinimumContentsLength(10);
    // The caption is displayed and the format code is kept as item data; the handler and
    // fillFields both work with the code.
    for (const FormatChoice& f : FormatChoices())
        m_format->addItem(f.caption, f.code);
    // activated fires only on a user's choice, not when fillFields calls setCurrentIndex.
    connect(m_format, &QComboBox::activated, this, [this](int index) {
        if (!m_filling)
            m_model.setObjectProperty(ObjectProperty::Format, m_format->itemData(index).toString());
    });
    form->addRow(QStringLiteral("Formát:"), m_format);

    m_font = new QComboBox(objectPage);
    m_font->setObjectName(QStringLiteral("cbxPismo"));
    m_font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_font->setMinimumContentsLength(10);
    // The first entry carries an empty family, which stands for the report's own font; fillFields
    // falls back to this entry.
    m_font->addItem(QStringLiteral("(písmo sestavy)"), QString());
    for (const QString& family : QFontDatabase::families())
        m_font->addItem(family, family);
    connect(m_font, &QComboBox::activated, this, [this](int index) {
        if (!m_filling)
            m_model.setObjectProperty(ObjectProperty::FontFamily, m_font->itemData(index).toString());
    });
    form->addRow(QStringLiteral("Písmo:"), m_font);

    auto* style = new QWidget(objectPage);
    auto* styleRow = new QHBoxLayout(style);
    styleRow->setContentsMargins(0, 0, 0, 0);
    m_size = numberField("edtVelikost",
                         [this](double v) { m_model.setObjectProperty(ObjectProperty::FontSize, v); });
    m_size->setToolTip(QStringLiteral("Velikost písma v bodech; prázdná nebo 0 = velikost sestavy."));
    m_size->setMaximumWidth(60);
    styleRow->addWidget(m_size);
    m_bold = objectCheck("chckTucne", QStringLiteral("tučné"), ObjectProperty::Bold);
    m_italic = objectCheck("chckKurziva", QStringLiteral("kurzíva"), ObjectProperty::Italic);
    m_underline = objectCheck("chckPodtrzeni", QStringLiteral("podtržení"), ObjectProperty::Underline);
    styleRow->addWidget(m_bold);
    styleRow->addWidget(m_italic);
    styleRow->addWidget(m_underline);
    styleRow->addStretch();
    form->addRow(QStringLiteral("Velikost:"), style);

    auto* alignment = new QWidget(objectPage);
    auto* alignRow = new QHBoxLayout(alignment);
    alignRow->setContentsMargins(0, 0, 0, 0);
    m_align = new QComboBox(alignment);
    m_align->setObjectName(QStringLiteral("cbxZarovnani"));
    m_align->addItems({QStringLiteral("vlevo"), QStringLiteral("na střed"), QStringLiteral("vpravo"),
                       QStringLiteral("do bloku")});
    m_valign = new QComboBox(alignment);
    m_valign->setObjectName(QStringLiteral("cbxSvisle"));
    m_valign->addItems({QStringLiteral("nahoru"), QStringLiteral("doprostřed"), QStringLiteral("dolů")});
    // The combo order follows the enums: Left, Center, Right, Justify and Top, Middle, Bottom.
    connect(m_align, &QComboBox::activated, this, [this](int index) {
        // Translates the combo index into the enum value, so the model receives the enum's
        // integer, not the position in the list; fillFields uses the same table in reverse.
        static const HAlign order[] = {HAlign::Left, HAlign::Center, HAlign::Right, HAlign::Justify};
        if (!m_filling)
            m_model.setObjectProperty(ObjectProperty::Align, static_cast<int>(order[index]));
    });
    connect(m_valign, &QComboBox::activated, this, [this](int index) {
        if (!m_filling)
            m_model.setObjectProperty(ObjectProperty::VAlign, index);
    });
    alignRow->addWidget(m_align);
    alignRow->addWidget(m_valign);
    form->addRow(QStringLiteral("Zarovnání:"), alignment);

    auto* frame = new QWidget(objectPage);
    auto* frameRow = new QHBoxLayout(frame);
    frameRow->setContentsMargins(0, 0, 0, 0);
    m_borderLeft = objectCheck("chckRamLevy", QStringLiteral("vlevo"), ObjectProperty::BorderLeft);
    m_borderTop = objectCheck("chckRamHorni", QStringLiteral("nahoře"), ObjectProperty::BorderTop);
    m_borderRight = objectCheck("chckRamPravy", QStringLiteral("vpravo"), ObjectProperty::BorderRight);
    m_borderBottom = objectCheck("chckRamDolni", QStringLiteral("dole"), ObjectProperty::BorderBottom);
    m_lineWidth = numberField("edtTloustka",
                              [this](double v) { m_model.setObjectProperty(ObjectProperty::LineWidth, v); });
    m_lineWidth->setToolTip(QStringLiteral("Tloušťka rámečku nebo čáry v mm"));
    m_lineWidth->setMaximumWidth(50);
    // The casts give the initializer list one element type; QCheckBox* alone would not mix with
    // the other widget types.
    for (QWidget* w : {static_cast<QWidget*>(m_borderLeft), static_cast<QWidget*>(m_borderTop),
                       static_cast<QWidget*>(m_borderRight), static_cast<QWidget*>(m_borderBottom)})
        frameRow->addWidget(w);
    frameRow->addWidget(m_lineWidth);
    form->addRow(QStringLiteral("Rámeček:"), frame);

    m_visible = new QLineEdit(objectPage);
    m_visible->setObjectName(QStringLiteral("edtViditelnost"));
    m_visible->setPlaceholderText(QStringLiteral("vždy, např. [Sleva] <> 0"));
    // Registers the condition editor as a possible target of the field picker.
    m_visible->installEventFilter(this);
    connect(m_visible, &QLineEdit::editingFinished, this, [this] {
        if (!m_filling)
            m_model.setObjectProperty(ObjectProperty::Visible, m_visible->text());
    });
    m_visible->setToolTip(QStringLiteral("Objekt se tiskne, jen když podmínka platí; prázdná = vždy."));
    form->addRow(QStringLiteral("Jen když:"), m_visible);

    auto* flow = new QWidget(objectPage);
    auto* flowRow = new QHBoxLayout(flow);
    flowRow->setContentsMargins(0, 0, 0, 0);
    m_stretch =
        objectCheck("chckRoztahovat", QStringLiteral("roztahovat podle obsahu"), ObjectProperty::Stretch);
    m_wrap = objectCheck("chckZalamovat", QStringLiteral("zalamovat řádky"), ObjectProperty::WordWrap);
    m_shrink = objectCheck("chckZmensit", QStringLiteral("zmenšit písmo"), ObjectProperty::Shrink);
    m_shrink->setToolTip(QStringLiteral("Text, který se do pole nevejde, se vytiskne menším písmem (až na polovinu)."));
    m_fromFile = objectCheck("chckZeSouboru", QStringLiteral("pole obsahuje cestu k souboru"),
                             ObjectProperty::PictureFromFile);
    flowRow->addWidget(m_stretch);
    flowRow->addWidget(m_wrap);
    flowRow->addWidget(m_shrink);
    flowRow->addWidget(m_fromFile);
    flowRow->addStretch();
    // An empty label puts these check boxes under the form's field column.
    form->addRow(QString(), flow);
    m_pages->addWidget(objectPage);

    // --- band ---
    auto* bandPage = new QWidget(m_pages);
    auto* bandColumn = new QVBoxLayout(bandPage);
    bandColumn->setContentsMargins(0, 0, 0, 0);
    auto* bandForm = new QFormLayout;
    bandColumn->addLayout(bandForm);
    bandColumn->addStretch();
    m_bandType = new QLabel(bandPage);
    m_bandType->setObjectName(QStringLiteral("lblTypPasu"));
    m_bandType->setFont(bold);
    bandForm->addRow(QStringLiteral("Pás:"), m_bandType);
    m_bandName = new QLineEdit(bandPage);
    m_bandName->setObjectName(QStringLiteral("edtNazevPasu"));
    connect(m_bandName, &QLineEdit::editingFinished, this, [this] {
        if (!m_filling)
            m_model.setBandProperty(BandProperty::Name, m_bandName->text());
    });
    bandForm->addRow(QStringLiteral("Název:"), m_bandName);
    m_bandHeight =
        numberField("edtVyskaPasu", [this](double v) { m_model.setBandProperty(BandProperty::Height, v); });
    bandForm->addRow(QStringLiteral("Výška (mm):"), m_bandHeight);
    m_bandTable = new QComboBox(bandPage);
    m_bandTable->setObjectName(QStringLiteral("cbxTabulkaPasu"));
    // The empty first entry stands for a band that runs over no table.
    m_bandTable->addItem(QString());
    for (const auto& [table, fields] : m_model.dataFields())
        m_bandTable->addItem(table);
    connect(m_bandTable, &QComboBox::activated, this, [this](int) {
        if (m_filling)
            return;
        // When the model refuses, the combo still shows the user's choice, so refresh puts back
        // what the band actually has.
        if (!m_model.setBandProperty(BandProperty::Table, m_bandTable->currentText()))
            refresh(); // a data band keeps its table
    });
    bandForm->addRow(QStringLiteral("Tabulka:"), m_bandTable);
    m_bandVisible = new QLineEdit(bandPage);
    m_bandVisible->setObjectName(QStringLiteral("edtViditelnostPasu"));
    // Makes the band condition a possible picker target as well.
    m_bandVisible->installEventFilter(this);
    connect(m_bandVisible, &QLineEdit::editingFinished, this, [this] {
        if (!m_filling)
            m_model.setBandProperty(BandProperty::Visible, m_bandVisible->text());
    });
    m_bandVisible->setToolTip(QStringLiteral("Pás se tiskne, jen když podmínka platí; prázdná = vždy."));
    bandForm->addRow(QStringLiteral("Jen když:"), m_bandVisible);
    m_bandGroup = new QLineEdit(bandPage);
    m_bandGroup->setObjectName(QStringLiteral("edtSkupina"));
    connect(m_bandGroup, &QLineEdit::editingFinished, this, [this] {
        if (!m_filling)
            m_model.setBandProperty(BandProperty::GroupField, m_bandGroup->text());
    });
    bandForm->addRow(QStringLiteral("Skupina podle pole:"), m_bandGroup);
    m_keepWithNext = new QCheckBox(QStringLiteral("držet s následujícím pásem"), bandPage);
    m_keepWithNext->setObjectName(QStringLiteral("chckDrzetSDalsim"));
    // toggled also fires from setChecked in fillFields whenever the value changes, which the
    // m_filling check keeps from reaching the model.
    connect(m_keepWithNext, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_model.setBandProperty(BandProperty::KeepWithNext, on);
    });
    bandForm->addRow(QString(), m_keepWithNext);
    m_pageBreak = new QCheckBox(QStringLiteral("začínat na nové stránce"), bandPage);
    m_pageBreak->setObjectName(QStringLiteral("chckNovaStranka"));
    connect(m_pageBreak, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_model.setBandProperty(BandProperty::PageBreakBefore, on);
    });
    bandForm->addRow(QString(), m_pageBreak);
    m_pages->addWidget(bandPage);

    // Until an expression editor has had focus, the picker inserts into the object's text.
    m_lastExpression = m_text;
    connect(&m_model, &EditorModel::selectionChanged, this, [this] {
        // The picker starts at the table the selected band runs over.
        if (const Band* b = m_model.band(m_model.selection().band); b && !b->table.isEmpty()) {
            // MatchFixedString compares without regard to case, so a band table written in
            // different case still selects the matching picker entry. The table is set before
            // refresh so the field list is already filled when the page is shown.
            const int index = m_table->findText(b->table, Qt::MatchFixedString);
            if (index >= 0)
                m_table->setCurrentIndex(index);
        }
        refresh();
    });
    // Any change of the definition, including one made in the page view, refills the fields.
    connect(&m_model, &EditorModel::definitionChanged, this, [this] { refresh(); });
    refresh();
}

// Creates a right-aligned line edit whose editingFinished handler parses the text with two
// decimals, the given minimum, a maximum of 1000 and no digit grouping, then passes the number to
// apply. The edit is parented to the panel and moved into its layout by the caller.
QLineEdit* PropertyPanel::numberField(const char* name, std::function<void(double)> apply, double minimum) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(70);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, apply = std::move(apply), minimum] {
        if (m_filling)
            return;
        NumberRules rules;
        rules.decimals = 2;
        rules.minimum = minimum;
        rules.maximum = 1000;
        rules.grouped = false;
        const ParsedNumber parsed = ParseNumber(edit->text(), rules);
        if (!parsed.ok()) {
            // The refusal text is built before refresh because refresh overwrites the edit's text
            // with the kept value, and the message needs what the user typed.
            const QString refusal = NumberRefusal(parsed, edit->text(), rules);
            refresh(); // the field shows the value the definition keeps
            m_port.warning(refusal);
            return;
        }
        // After apply, refresh shows the value the model kept in the mm format, whatever form the
        // user typed it in.
        apply(parsed.value);
        refresh();
    });
    return edit;
}

// Makes a check box that sends its state to the given object property on each toggle, except while
// fields are being filled.
QCheckBox* PropertyPanel::objectCheck(const char* name, const QString& text, ObjectProperty property) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QString::fromLatin1(name));
    connect(box, &QCheckBox::toggled, this, [this, property](bool on) {
        if (!m_filling)
            m_model.setObjectProperty(property, on);
    });
    return box;
}

// Only the object text, the object condition and the band condition are recorded; focus on any
// other field leaves the previous target in place. The event is always passed on to the base
// class, so nothing is filtered out.
bool PropertyPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn &&
        (watched == m_text || watched == m_visible || watched == m_bandVisible))
        m_lastExpression = static_cast<QWidget*>(watched);
    return QWidget::eventFilter(watched, event);
}

// With table "Sklad" and field "Cena" the reference is Sklad.Cena and the inserted text is
// [Sklad.Cena]. Without a chosen table or field it does nothing.
void PropertyPanel::insertField() {
    if (m_table->currentIndex() < 0 || m_field->currentText().isEmpty())
        return;
    const QString reference = m_table->currentText() + QLatin1Char('.') + m_field->currentText();
    const QString bracketed = QLatin1Char('[') + reference + QLatin1Char(']');
    const EditorSelection& sel = m_model.selection();
    // A selected band has only one expression, so the band condition takes the reference whatever
    // had focus last. QLineEdit::insert does not emit editingFinished, so the model is told
    // directly.
    if (sel.isBand()) {
        m_bandVisible->insert(bracketed);
        m_model.setBandProperty(BandProperty::Visible, m_bandVisible->text());
        return;
    }
    const ReportObject* o = m_model.selectedObject();
    if (!o)
        return;
    // The object condition is taken only when it was the last expression editor with focus;
    // otherwise the reference goes to the text.
    if (m_lastExpression == m_visible) {
        m_visible->insert(bracketed);
        m_model.setObjectProperty(ObjectProperty::Visible, m_visible->text());
    } else if (o->kind == ObjectKind::RichText || o->kind == ObjectKind::Picture) {
        // These print one field whole: the picker names it.
        m_model.setObjectProperty(ObjectProperty::Text, reference);
    } else {
        m_text->insertPlainText(bracketed); // the text follows through textChanged
        // Focus goes back to the text so typing can carry on around the inserted reference.
        m_text->setFocus();
    }
}

// Every programmatic write of the widgets goes through here, so the change handlers can tell it
// from the user's own edits by m_filling.
void PropertyPanel::refresh() {
    m_filling = true;
    fillFields();
    m_filling = false;
}

// Shows the page that matches the selection and copies the selected band's or first selected
// object's values into its widgets. Each field's enabled or visible state is set from the band
// type or object kind.
void PropertyPanel::fillFields() {
    const EditorSelection& sel = m_model.selection();
    if (sel.isEmpty()) {
        m_pages->setCurrentIndex(0);
        return;
    }
    if (sel.isBand()) {
        m_pages->setCurrentIndex(2);
        const Band* b = m_model.band(sel.band);
        m_bandType->setText(BandCaption(b->type));
        setTextIfDifferent(m_bandName, b->name);
        setTextIfDifferent(m_bandHeight, mm(b->height));
        // A table that the data does not list, for example a band over "Archiv" when only "Sklad"
        // exists, is appended so the combo can still show it.
        if (m_bandTable->findText(b->table) < 0)
            m_bandTable->addItem(b->table);
        m_bandTable->setCurrentIndex(m_bandTable->findText(b->table));
        // Only master and detail data bands can change their table; group headers and footers
        // alone get the group field.
        m_bandTable->setEnabled(b->type == BandType::MasterData || b->type == BandType::DetailData);
        setTextIfDifferent(m_bandVisible, b->visible);
        setTextIfDifferent(m_bandGroup, b->groupField);
        m_bandGroup->setEnabled(b->type == BandType::GroupHeader || b->type == BandType::GroupFooter);
        m_keepWithNext->setChecked(b->keepWithNext);
        m_pageBreak->setChecked(b->pageBreakBefore);
        return;
    }
    m_pages->setCurrentIndex(1);
    // With several objects the first one's values show; a change applies to all.
    const ReportObject* o = m_model.object(sel.band, sel.objects.front());
    // Three selected text objects, for example, show as "Text (vybráno 3 objektů)".
    m_kind->setText(
        sel.objects.size() > 1
            ? QStringLiteral("%1 (vybráno %2 objektů)").arg(kindCaption(o->kind)).arg(sel.objects.size())
            : kindCaption(o->kind));
    setTextIfDifferent(m_name, o->name);
    setTextIfDifferent(m_x, mm(o->x));
    setTextIfDifferent(m_y, mm(o->y));
    setTextIfDifferent(m_w, mm(o->w));
    setTextIfDifferent(m_h, mm(o->h));
    // Rich text and pictures keep a field reference in their text, so the same editor is
    // relabelled "Pole:" for them.
    const bool text = o->kind == ObjectKind::Text;
    const bool field = o->kind == ObjectKind::RichText || o->kind == ObjectKind::Picture;
    m_textLabel->setText(field ? QStringLiteral("Pole:") : QStringLiteral("Text:"));
    // Compared first because setPlainText would reset the cursor and emit textChanged while the
    // user is typing into this editor.
    if (m_text->toPlainText() != o->text)
        m_text->setPlainText(o->text);
    m_text->setEnabled(text || field);
    m_insert->setEnabled(text || field || !m_model.dataFields().empty());
    // The format is read back from the text's reference; a text with no known format code selects
    // the first entry.
    const int format = m_format->findData(ReferenceFormat(o->text));
    m_format->setCurrentIndex(format < 0 ? 0 : format);
    m_format->setEnabled(text);
    // A family that this machine does not list is appended so the object's font is still shown
    // rather than silently replaced.
    const int font = m_font->findData(o->fontFamily);
    if (font < 0 && !o->fontFamily.isEmpty())
        m_font->addItem(o->fontFamily, o->fontFamily);
    // An empty family matches the first entry, the report's font; any value still not found falls
    // back to it as well.
    m_font->setCurrentIndex(std::max(0, m_font->findData(o->fontFamily)));
    // A size of 0 or less shows as an empty field, meaning the report's size.
    setTextIfDifferent(m_size, o->fontSize > 0 ? mm(o->fontSize) : QString());
    m_bold->setChecked(o->bold);
    m_italic->setChecked(o->italic);
    m_underline->setChecked(o->underline);
    // If the object's alignment matches none of the four, the combo keeps whatever it showed
    // before.
    static const HAlign order[] = {HAlign::Left, HAlign::Center, HAlign::Right, HAlign::Justify};
    for (int i = 0; i < 4; ++i)
        if (order[i] == o->align)
            m_align->setCurrentIndex(i);
    m_valign->setCurrentIndex(static_cast<int>(o->valign));
    // Font, alignment, wrapping and border options apply only to text objects and are disabled for
    // every other kind.
    for (QWidget* w :
         {static_cast<QWidget*>(m_font), static_cast<QWidget*>(m_size), static_cast<QWidget*>(m_bold),
          static_cast<QWidget*>(m_italic), static_cast<QWidget*>(m_underline), static_cast<QWidget*>(m_align),
          static_cast<QWidget*>(m_valign), static_cast<QWidget*>(m_wrap), static_cast<QWidget*>(m_borderLeft),
          static_cast<QWidget*>(m_borderTop), static_cast<QWidget*>(m_borderRight),
          static_cast<QWidget*>(m_borderBottom)})
        w->setEnabled(text);
    m_borderLeft->setChecked(o->borders.left);
    m_borderTop->setChecked(o->borders.top);
    m_borderRight->setChecked(o->borders.right);
    m_borderBottom->setChecked(o->borders.bottom);
    setTextIfDifferent(m_lineWidth, mm(o->lineWidth));
    setTextIfDifferent(m_visible, o->visible);
    m_stretch->setChecked(o->stretch);
    m_stretch->setEnabled(text || o->kind == ObjectKind::RichText);
    m_wrap->setChecked(o->wordWrap);
    m_shrink->setChecked(o->shrink);
    // Shrinking applies to text, reading the path from a file only to pictures, and wrapping to
    // everything but pictures, so these options are shown or hidden rather than disabled.
    m_shrink->setVisible(text);
    m_fromFile->setChecked(o->pictureFromFile);
    m_fromFile->setVisible(o->kind == ObjectKind::Picture);
    m_wrap->setVisible(o->kind != ObjectKind::Picture);
}

} // namespace orv::report
