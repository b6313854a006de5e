/*
 * Builds the offer template windows: the list over a template query, the detail that edits a
 * TemplateCopy, the RTF editor of the copy's two texts and the shared formatting toolbar. The list
 * hands its query and a detail window to offers::EditTemplate or DeleteTemplate, then re-reads its
 * model in afterChange(); the detail opens the editor on TextPred or TextZa. SelectTemplate opens
 * the list in pick mode and reads the chosen template from the query's current row.
 */
#include "ui/TemplateWindows.h"

#include "core/rtf/Rtf.h"
#include "ui/Command.h"
#include "ui/QueryModel.h"
#include "ui/Widgets.h"

#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv::ui {

QWidget* RichTextToolbar(QTextEdit* edit, QWidget* parent) {
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Each button runs f when clicked; its shortcut clicks the button, so both paths run the same
    // action.
    auto add = [&](const char* name, const QString& text, const QKeySequence& key, std::function<void()> f) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        // A button with a key gets a tooltip such as "Tučné (Ctrl+B)".
        b->setToolTip(key.isEmpty() ? text : text + QStringLiteral(" (") + key.toString() + QLatin1Char(')'));
        if (!key.isEmpty()) {
            auto* s = new QShortcut(key, edit);
            // WidgetShortcut: the key fires only while the text area has focus.
            s->setContext(Qt::WidgetShortcut);
            QObject::connect(s, &QShortcut::activated, b, &QToolButton::click);
        }
        // With bar as context the connection ends when the toolbar is destroyed.
        QObject::connect(b, &QToolButton::clicked, bar, std::move(f));
        row->addWidget(b);
    };
    add("btnTucne", QStringLiteral("Tučné"), QKeySequence(Qt::CTRL | Qt::Key_B),
        [edit] { edit->setFontWeight(edit->fontWeight() == QFont::Bold ? QFont::Normal : QFont::Bold); });
    add("btnKurziva", QStringLiteral("Kurzíva"), QKeySequence(Qt::CTRL | Qt::Key_I),
        [edit] { edit->setFontItalic(!edit->fontItalic()); });
    add("btnPodtrzeni", QStringLiteral("Podtržení"), QKeySequence(Qt::CTRL | Qt::Key_U),
        [edit] { edit->setFontUnderline(!edit->fontUnderline()); });
    add("btnPismo", QStringLiteral("Písmo"), QKeySequence(), [edit] {
        bool ok = false;
        // The font dialog starts from the current font; Cancel leaves formatting as it was.
        const QFont font = QFontDialog::getFont(&ok, edit->currentFont(), edit, QStringLiteral("Písmo"));
        if (ok) {
            QTextCharFormat f;
            f.setFont(font);
            // Merging changes only the font properties, leaving colour and other formatting as
            // they were.
            edit->mergeCurrentCharFormat(f);
        }
    });
    row->addStretch(1);
    return bar;
}

// --- TfrmEditTRtf -----------------------------------------------------------

TfrmEditTRtf::TfrmEditTRtf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmEditTRtf"));
    setWindowTitle(QStringLiteral("Editor"));
    auto* v = new QVBoxLayout(this);
    m_edit = new QTextEdit(this);
    m_edit->setObjectName(QStringLiteral("reText"));
    v->addWidget(RichTextToolbar(m_edit, this));
    v->addWidget(m_edit, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = makeButton(this, "btnOK", QStringLiteral("OK"));
    auto* cancel = makeButton(this, "btnStorno", QStringLiteral("Storno"));
    row->addWidget(ok);
    row->addWidget(cancel);
    v->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 420);
}

bool TfrmEditTRtf::run(QString& rtf) {
    m_edit->clear();
    if (!rtf.isEmpty())
        rtf::readRtf(rtf, *m_edit->document());
    // Loading counts as no edit, so only the user's changes mark the document modified.
    m_edit->document()->setModified(false);
    m_edit->setFocus();
    // On Cancel rtf is left untouched and false is returned.
    if (QDialog::exec() != QDialog::Accepted)
        return false;
    // An untouched text keeps its RTF byte for byte.
    if (m_edit->document()->isModified())
        rtf = m_edit->document()->isEmpty() ? QString() : rtf::writeRtf(*m_edit->document());
    return true;
}

// --- TfrmSablonyDetail ------------------------------------------------------

TfrmSablonyDetail::TfrmSablonyDetail(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmSablonyDetail"));
    setWindowTitle(QStringLiteral("Detail šablony"));
    auto* form = new QFormLayout(this);
    m_zkratka = new QLineEdit(this);
    m_zkratka->setObjectName(QStringLiteral("edtZkratka"));
    m_zkratka->setMaxLength(10);
    // Codes are upper case: letters change as they are typed.
    connect(m_zkratka, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText moves the cursor to the end; the saved position puts it back where the user
        // typed.
        const int at = m_zkratka->cursorPosition();
        m_zkratka->setText(t.toUpper());
        m_zkratka->setCursorPosition(at);
    });
    m_nazev = new QLineEdit(this);
    m_nazev->setObjectName(QStringLiteral("edtNazev"));
    m_nazev->setMaxLength(50);
    m_nadpis = new QLineEdit(this);
    m_nadpis->setObjectName(QStringLiteral("edtNadpis"));
    m_nadpis->setMaxLength(50);
    form->addRow(QStringLiteral("Zkratka šablony"), m_zkratka);
    form->addRow(QStringLiteral("Název šablony"), m_nazev);
    form->addRow(QStringLiteral("Nadpis dokladu"), m_nadpis);
    auto* texts = new QHBoxLayout;
    auto* pred = makeButton(this, "btnTextPred", QStringLiteral("Text před položkami"),
                            QStringLiteral("Změna nadpisu nabídky"));
    auto* za = makeButton(this, "btnTextZa", QStringLiteral("Text za položkami"),
                          QStringLiteral("Změna nadpisu nabídky"));
    texts->addWidget(pred);
    texts->addWidget(za);
    form->addRow(texts);
    // Edits a local copy of the chosen text through the member pointer and writes it back only on
    // OK; does nothing outside exec(), where m_copy is null.
    auto editText = [this](QString offers::TemplateCopy::*text) {
        if (!m_copy)
            return;
        TfrmEditTRtf editor(this);
        QString value = (*m_copy).*text;
        if (editor.run(value))
            (*m_copy).*text = value;
    };
    connect(pred, &QPushButton::clicked, this, [editText] { editText(&offers::TemplateCopy::TextPred); });
    connect(za, &QPushButton::clicked, this, [editText] { editText(&offers::TemplateCopy::TextZa); });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_ok = makeButton(this, "btnOK", QStringLiteral("OK"));
    m_ok->setDefault(true);
    auto* cancel = makeButton(this, "btnStorno", QStringLiteral("Storno"));
    row->addWidget(m_ok);
    row->addWidget(cancel);
    form->addRow(row);
    connect(m_ok, &QPushButton::clicked, this, &TfrmSablonyDetail::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmSablonyDetail::exec(offers::TemplateCopy& copy, bool readOnly) {
    // m_copy is set only for the duration of exec() and cleared after it.
    m_copy = &copy;
    m_zkratka->setText(copy.Zkratka);
    m_nazev->setText(copy.Nazev);
    m_nadpis->setText(copy.Nadpis);
    // Read-only disables OK, and accept() refuses while it is disabled, so Enter cannot save
    // either; Cancel still closes.
    m_ok->setEnabled(!readOnly);
    m_zkratka->setFocus();
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_copy = nullptr;
    return ok;
}

void TfrmSablonyDetail::accept() {
    if (!m_copy || !m_ok->isEnabled())
        return;
    // The typed values reach the caller's copy before the check, and stay there even when it
    // fails.
    m_copy->Zkratka = m_zkratka->text();
    m_copy->Nazev = m_nazev->text();
    m_copy->Nadpis = m_nadpis->text();
    // On a failed check the dialog stays open and shows the code as the check left it in the copy.
    if (m_copy->check && !m_copy->check(*m_copy)) {
        m_zkratka->setText(m_copy->Zkratka);
        m_zkratka->setFocus();
        return;
    }
    QDialog::accept();
}

// --- TfrmSablony ------------------------------------------------------------

TfrmSablony::TfrmSablony(Session& session, offers::TemplateListMode mode, QWidget* parent)
    : QDialog(parent), m_session(session), m_query(session.agenda, offers::TemplatesSql()) {
    // Pick mode makes OK, double-click and Return choose the current template.
    const bool choose = mode == offers::TemplateListMode::Pick;
    setObjectName(QStringLiteral("TfrmSablony"));
    setWindowTitle(QStringLiteral("Šablony"));
    // Opened before the model is built, so reset() can resolve the field names.
    m_query.open();
    auto* v = new QVBoxLayout(this);
    m_model = new QueryModel(m_query,
                             {{QStringLiteral("Zkratka"), QStringLiteral("Zkratka")},
                              {QStringLiteral("Nazev"), QStringLiteral("Název")}},
                             this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grSablony"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No row numbers, rows as high as the other lists'.
    m_grid->verticalHeader()->hide();
    // Rows are the font height plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 110);
    v->addWidget(m_grid, 1);
    auto* row = new QHBoxLayout;
    m_ok = makeButton(this, "btnOK", QStringLiteral("OK"));
    auto* cancel = makeButton(this, "btnStorno", QStringLiteral("Storno"));
    auto* add = makeButton(this, "btnPridat", QStringLiteral("Přidat"), QStringLiteral("Přidat (Alt+P)"));
    m_edit = makeButton(this, "btnOpravit", QStringLiteral("Opravit"), QStringLiteral("Opravit (Alt+O)"));
    m_delete = makeButton(this, "btnVyjmout", QStringLiteral("Vyjmout"));
    // A QShortcut fires whatever the button's state, so the target is clicked only while enabled.
    for (const auto& [keys, target] : {std::pair{QKeySequence(Qt::ALT | Qt::Key_P), add},
                                       std::pair{QKeySequence(Qt::ALT | Qt::Key_O), m_edit}}) {
        auto* s = new QShortcut(keys, this);
        QPushButton* b = target;
        connect(s, &QShortcut::activated, b, [b] {
            if (b->isEnabled())
                b->click();
        });
    }
    // Outside pick mode OK is hidden and the list only edits; Storno closes it.
    m_ok->setVisible(choose);
    m_ok->setDefault(choose);
    for (QPushButton* b : {add, m_edit, m_delete})
        row->addWidget(b);
    row->addStretch(1);
    row->addWidget(m_ok);
    row->addWidget(cancel);
    v->addLayout(row);
    MessagePort& port = *session.port;
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (m_ok->isEnabled())
            QDialog::accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, guarded(port, [this] {
                TfrmSablonyDetail detail(this);
                // true from Přidat, false from Opravit; after each action afterChange() re-reads
                // the model and restores the current row.
                offers::EditTemplate(m_session, m_query, true, detail);
                afterChange();
            }));
    connect(m_edit, &QPushButton::clicked, this, guarded(port, [this] {
                TfrmSablonyDetail detail(this);
                offers::EditTemplate(m_session, m_query, false, detail);
                afterChange();
            }));
    connect(m_delete, &QPushButton::clicked, this, guarded(port, [this] {
                offers::DeleteTemplate(m_session, m_query);
                afterChange();
            }));
    connect(m_grid, &QTableView::doubleClicked, this, [this, choose] {
        if (choose && m_ok->isEnabled())
            QDialog::accept();
    });
    // The highlighted row sets the query position, which EditTemplate, DeleteTemplate and
    // SelectTemplate act on.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { m_query.setPosition(i.row()); });
    // Return on the grid accepts only in pick mode with a template present.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), m_grid);
    enter->setContext(Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, [this, choose] {
        if (choose && m_ok->isEnabled())
            QDialog::accept();
    });
    // The first call selects a row and sets the button states.
    afterChange();
    resize(460, 360);
}

TfrmSablony::~TfrmSablony() = default;

void TfrmSablony::afterChange() {
    // Read before reset(), which can move the view's current row; the clamp keeps it in range, so
    // position 7 with 5 rows becomes row 4 and -1 becomes row 0.
    const int row = m_query.position();
    m_model->reset();
    if (!m_query.isEmpty())
        m_grid->setCurrentIndex(m_model->index(std::clamp(row, 0, m_query.rowCount() - 1), 0));
    refreshButtons();
    m_grid->setFocus();
}

void TfrmSablony::refreshButtons() {
    // An empty list disables OK, Opravit and Vyjmout.
    const bool any = !m_query.isEmpty();
    m_ok->setEnabled(any);
    m_edit->setEnabled(any);
    m_delete->setEnabled(any);
}

std::optional<ChosenTemplate> SelectTemplate(Session& session, QWidget* parent) {
    TfrmSablony list(session, offers::TemplateListMode::Pick, parent);
    // Cancel or a query past its last row yields nullopt.
    if (list.exec() != QDialog::Accepted || list.templates().eof())
        return std::nullopt;
    const db::Query& q = list.templates();
    // The code and texts come from the query's current row, the one last highlighted.
    return ChosenTemplate{q.field(QStringLiteral("Zkratka")).toString(), offers::TemplateOf(q)};
}

} // namespace orv::ui
