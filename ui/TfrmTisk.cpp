#include "ui/TfrmTisk.h"

#include "ui/Command.h"
#include "ui/NumberEdit.h"
#include "ui/TfrmSestVlast.h"
#include "ui/WindowRules.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

QToolButton* catalogueButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                             const QString& caption) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    return b;
}

NumberEdit* pageField(QWidget* parent, const char* name, const QString& caption, MessagePort& port) {
    auto* e = new NumberEdit(NumberRules{0, 1, 9999, false}, parent);
    e->setObjectName(QLatin1String(name));
    e->setCaption(caption);
    e->setMessagePort(&port);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 16);
    return e;
}

} // namespace

TfrmTisk::TfrmTisk(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmTisk"));
    setWindowTitle(QStringLiteral("Tisk"));
    m_properties = new TfrmSestVlast(port, this);
    choosePdfFile = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Uložit do PDF"), suggested,
                                            QStringLiteral("PDF (*.pdf *.PDF)"));
    };
    build();
}

TfrmTisk::~TfrmTisk() = default;

void TfrmTisk::build() {
    m_hint = new QLabel(
        QStringLiteral("Vyberte ze seznamu požadovanou tiskovou sestavu a klepněte na Tisk nebo Náhled."),
        this);
    m_hint->setObjectName(QStringLiteral("lblNapoveda"));
    m_hint->setWordWrap(true);

    m_list = new QTableWidget(0, 2, this);
    m_list->setObjectName(QStringLiteral("grSestava"));
    m_list->setHorizontalHeaderLabels({QString(), QStringLiteral("Tiskové sestavy")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_list->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->setColumnWidth(0, 26);
    m_list->setShowGrid(false);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->setMinimumSize(380, 280);
    auto* defaultReport = new QAction(QStringLiteral("Nastavit sestavu jako výchozí pro tento tisk"), m_list);
    defaultReport->setObjectName(QStringLiteral("acVychoziSestava"));
    m_list->addAction(defaultReport);

    auto* descriptionCaption = new QLabel(QStringLiteral("Popis vybrané sestavy"), this);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("lblPopis"));
    m_description->setWordWrap(true);
    m_description->setFrameShape(QFrame::StyledPanel);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_description->setMinimumHeight(m_description->fontMetrics().lineSpacing() * 3 + 8);

    m_edit = new QCheckBox(QStringLiteral("upravit tisk. sestavu"), this);
    m_edit->setObjectName(QStringLiteral("chckUpravit"));
    m_catalogueBar = new QWidget(this);
    // One under another: each button says what it does, and the captions are long.
    auto* catalogue = new QVBoxLayout(m_catalogueBar);
    catalogue->setContentsMargins(0, 0, 0, 0);
    catalogue->setSpacing(0);
    QToolButton* copy = catalogueButton(m_catalogueBar, "btnKopie", QStyle::SP_FileDialogNewFolder,
                                        QStringLiteral("Vytvořit kopii tiskové sestavy"));
    QToolButton* editor = catalogueButton(m_catalogueBar, "btnEditor", QStyle::SP_FileDialogDetailedView,
                                          QStringLiteral("Upravit tiskovou sestavu v editoru formulářů"));
    QToolButton* remove = catalogueButton(m_catalogueBar, "btnVyjmout", QStyle::SP_TrashIcon,
                                          QStringLiteral("Vyjmout tiskovou sestavu"));
    QToolButton* properties = catalogueButton(m_catalogueBar, "btnVlastnosti", QStyle::SP_FileDialogInfoView,
                                              QStringLiteral("Vlastnosti tiskové sestavy"));
    QToolButton* add = catalogueButton(m_catalogueBar, "btnPridat", QStyle::SP_DialogOpenButton,
                                       QStringLiteral("Přidat novou sestavu z disku"));
    for (QToolButton* b : {copy, editor, remove, properties, add})
        catalogue->addWidget(b, 0, Qt::AlignLeft);
    m_catalogueBar->hide();

    // Printer.
    m_printerGroup = new QGroupBox(QStringLiteral("Tiskárna"), this);
    m_printerGroup->setObjectName(QStringLiteral("gbTiskarna"));
    m_printer = new QComboBox(m_printerGroup);
    m_printer->setObjectName(QStringLiteral("cbxTiskarna"));
    m_printer->setMinimumWidth(220);
    m_settings = new QToolButton(m_printerGroup);
    m_settings->setObjectName(QStringLiteral("btnNastavit"));
    m_settings->setText(QStringLiteral("Nastavit..."));
    m_settings->setPopupMode(QToolButton::InstantPopup);
    // Room for the text and the menu arrow.
    m_settings->setMinimumWidth(m_settings->fontMetrics().horizontalAdvance(m_settings->text()) + 36);
    auto* settingsMenu = new QMenu(m_settings);
    QAction* menuReport = settingsMenu->addAction(QStringLiteral(">> sestavu jako výchozí pro tento tisk"));
    menuReport->setObjectName(QStringLiteral("acNastavitSestavu"));
    QAction* menuPrinter = settingsMenu->addAction(QStringLiteral(">> tiskárnu jako výchozí pro tento tisk"));
    menuPrinter->setObjectName(QStringLiteral("acNastavitTiskarnu"));
    m_settings->setMenu(settingsMenu);
    m_noPrinter = new QLabel(PrintDialog::noPrinterText(), m_printerGroup);
    m_noPrinter->setObjectName(QStringLiteral("lblBezTiskarny"));
    m_noPrinter->setWordWrap(true);
    m_noPrinter->hide();
    auto* printerBox = new QVBoxLayout(m_printerGroup);
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(m_printer, 1);
    printerRow->addWidget(m_settings);
    printerBox->addLayout(printerRow);
    printerBox->addWidget(m_noPrinter);

    // Page range.
    m_rangeGroup = new QGroupBox(QStringLiteral("Rozsah celých stránek"), this);
    m_rangeGroup->setObjectName(QStringLiteral("gbRozsah"));
    m_from = pageField(m_rangeGroup, "edtOdStranky", QStringLiteral("Od stránky"), m_port);
    m_to = pageField(m_rangeGroup, "edtDoStranky", QStringLiteral("Do stránky"), m_port);
    m_copies = pageField(m_rangeGroup, "edtPocetKopii", QStringLiteral("Počet kopií celých stránek"), m_port);
    auto* range = new QFormLayout(m_rangeGroup);
    range->addRow(QStringLiteral("Od stránky"), m_from);
    range->addRow(QStringLiteral("Do stránky"), m_to);
    range->addRow(QStringLiteral("Počet kopií celých stránek "), m_copies);

    // Extra functions: the offer by e-mail.
    m_extraGroup = new QGroupBox(QStringLiteral("Přídavné funkce"), this);
    m_extraGroup->setObjectName(QStringLiteral("gbPridavneFunkce"));
    m_mailLine = new QLabel(
        QStringLiteral("Chcete-li poslat nabídku e-mailem, klepněte <a href=\"mail\">zde</a>"), m_extraGroup);
    m_mailLine->setObjectName(QStringLiteral("lblEmail"));
    // Sending by e-mail arrives with its own subsystem.
    m_mailLine->setEnabled(false);
    m_mailLine->setToolTip(QStringLiteral("(připravuje se)"));
    auto* extra = new QVBoxLayout(m_extraGroup);
    extra->addWidget(m_mailLine);

    // Commands.
    m_buttonBar = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_buttonBar);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_print = new QPushButton(QStringLiteral("Tisk"), m_buttonBar);
    m_print->setObjectName(QStringLiteral("btnTisk"));
    m_print->setDefault(true);
    m_pdf = new QPushButton(QStringLiteral("Uložit do PDF…"), m_buttonBar);
    m_pdf->setObjectName(QStringLiteral("btnUlozitPdf"));
    m_pdf->setAutoDefault(false);
    m_preview = new QPushButton(QStringLiteral("Náhled"), m_buttonBar);
    m_preview->setObjectName(QStringLiteral("btnNahled"));
    m_preview->setAutoDefault(false);
    m_close = new QPushButton(QStringLiteral("Zavřít okno"), m_buttonBar);
    m_close->setObjectName(QStringLiteral("btnZavrit"));
    m_close->setAutoDefault(false);
    m_stop = new QPushButton(QStringLiteral("Ukončit tisk"), this);
    m_stop->setObjectName(QStringLiteral("btnUkoncitTisk"));
    m_stop->setAutoDefault(false);
    m_stop->setToolTip(QStringLiteral("Ukončí tiskový program, který sestavu stále zpracovává (Esc)"));
    m_stop->hide();
    buttons->addStretch(1);
    buttons->addWidget(m_print);
    buttons->addWidget(m_pdf);
    buttons->addWidget(m_preview);
    buttons->addWidget(m_close);

    auto* left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addWidget(descriptionCaption);
    left->addWidget(m_description);
    left->addWidget(m_edit);
    left->addWidget(m_catalogueBar);
    auto* right = new QVBoxLayout;
    right->addWidget(m_printerGroup);
    right->addWidget(m_rangeGroup);
    right->addWidget(m_extraGroup);
    right->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_hint);
    layout->addLayout(body, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_stop);
    bottom->addWidget(m_buttonBar, 1);
    layout->addLayout(bottom);

    const auto cmd = [this](auto command) {
        return guarded(m_port, [this, command = std::move(command)] {
            if (m_dialog && !m_programActive)
                command();
        });
    };
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_syncing || !m_dialog || !current.isValid())
                    return;
                m_dialog->setCurrentRow(current.row());
                showCurrent();
            });
    connect(m_printer, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_syncing && m_dialog)
            m_dialog->setSelectedPrinter(index);
    });
    connect(m_edit, &QCheckBox::toggled, this, [this](bool on) { setEditing(on); });
    connect(defaultReport, &QAction::triggered, this, cmd([this] { m_dialog->setDefaultReport(); }));
    connect(menuReport, &QAction::triggered, this, cmd([this] { m_dialog->setDefaultReport(); }));
    connect(menuPrinter, &QAction::triggered, this, cmd([this] { m_dialog->setDefaultPrinter(); }));
    connect(copy, &QToolButton::clicked, this, cmd([this] { m_dialog->copyReport(); }));
    connect(editor, &QToolButton::clicked, this, cmd([this] { m_dialog->editReport(); }));
    connect(remove, &QToolButton::clicked, this, cmd([this] { m_dialog->removeReport(); }));
    connect(properties, &QToolButton::clicked, this, cmd([this] { m_dialog->showProperties(); }));
    connect(add, &QToolButton::clicked, this, cmd([this] { m_dialog->addReportFromDisk(); }));
    connect(m_print, &QPushButton::clicked, this, cmd([this] { printOrPreview(false); }));
    connect(m_pdf, &QPushButton::clicked, this, cmd([this] { printToPdf(); }));
    connect(m_preview, &QPushButton::clicked, this, cmd([this] { printOrPreview(true); }));
    connect(m_close, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_dialog && m_programActive)
            m_dialog->stopReportProgram();
    });
    // Alt+N belongs to the window, so it works wherever the focus is.
    auto* previewKey = new QAction(this);
    previewKey->setObjectName(QStringLiteral("acNahled"));
    previewKey->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
    addAction(previewKey);
    connect(previewKey, &QAction::triggered, this, [this] {
        if (m_preview->isVisible() && m_preview->isEnabled())
            m_preview->click();
    });
    underlineAltLetter(m_preview, QLatin1Char('N'));
}

void TfrmTisk::exec(PrintDialog& dialog) {
    m_dialog = &dialog;
    const bool exportModule = printdialog::IsExportModule(dialog.module());
    m_syncing = true;
    m_printer->clear();
    m_printer->addItems(dialog.printers());
    m_printer->setCurrentIndex(dialog.selectedPrinter());
    m_syncing = false;
    m_from->setValue(dialog.pageFrom);
    m_to->setValue(dialog.pageTo);
    m_copies->setValue(dialog.copies);
    m_edit->setChecked(dialog.editCatalogue);
    setEditing(dialog.editCatalogue);
    m_print->setVisible(!exportModule);
    m_pdf->setVisible(!exportModule);
    // Without a printer only a PDF gets the report out; the dialog says so.
    const bool noPrinter = dialog.printers().isEmpty() && !exportModule;
    m_noPrinter->setVisible(noPrinter);
    m_printer->setEnabled(!noPrinter);
    m_print->setDefault(!noPrinter);
    m_pdf->setDefault(noPrinter);
    m_printerGroup->setEnabled(!exportModule);
    m_rangeGroup->setEnabled(!exportModule);
    m_extraGroup->setTitle(exportModule ? QStringLiteral("Exportovat do souboru")
                                        : QStringLiteral("Přídavné funkce"));
    fillRows();
    m_list->setFocus();
    if (onShown)
        QTimer::singleShot(0, this, [this] { onShown(*this); });
    QDialog::exec();
    m_dialog = nullptr;
}

void TfrmTisk::fillRows() {
    m_syncing = true;
    const auto& rows = m_dialog->rows();
    m_list->setRowCount(static_cast<int>(rows.size()));
    const QIcon builtIn = style()->standardIcon(QStyle::SP_ComputerIcon);
    const QIcon user = style()->standardIcon(QStyle::SP_FileIcon);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* icon = new QTableWidgetItem(rows[r].original ? builtIn : user, QString());
        icon->setToolTip(rows[r].original ? QStringLiteral("programová sestava")
                                          : QStringLiteral("uživatelská sestava"));
        m_list->setItem(r, 0, icon);
        m_list->setItem(r, 1, new QTableWidgetItem(rows[r].nazev));
    }
    m_syncing = false;
    showCurrent();
}

void TfrmTisk::showCurrent() {
    const printdialog::ReportRow* row = m_dialog ? m_dialog->current() : nullptr;
    m_syncing = true;
    if (row && m_list->currentRow() != m_dialog->currentRow())
        m_list->setCurrentCell(m_dialog->currentRow(), 1);
    m_syncing = false;
    m_description->setText(row ? row->popis : QString());
    m_extraGroup->setVisible(m_dialog && m_dialog->mailLinkShown());
    const bool any = row != nullptr;
    m_print->setEnabled(any && m_dialog && !m_dialog->printers().isEmpty());
    m_pdf->setEnabled(any);
    m_preview->setEnabled(any);
}

void TfrmTisk::setEditing(bool on) {
    if (m_dialog)
        m_dialog->editCatalogue = on;
    m_catalogueBar->setVisible(on);
}

bool TfrmTisk::readRange() {
    if (NumberEdit* refused = NumberEdit::firstRefused(this)) {
        refused->setFocus();
        return false;
    }
    m_dialog->pageFrom = static_cast<int>(m_from->value());
    m_dialog->pageTo = static_cast<int>(m_to->value());
    m_dialog->copies = static_cast<int>(m_copies->value());
    return true;
}

void TfrmTisk::printOrPreview(bool preview) {
    if (!m_dialog->current() || !readRange())
        return;
    preview ? m_dialog->preview() : m_dialog->print();
}

void TfrmTisk::printToPdf() {
    const printdialog::ReportRow* row = m_dialog->current();
    if (!row || !readRange() || !choosePdfFile)
        return;
    const QString file = choosePdfFile(QDir::home().filePath(row->nazev + QStringLiteral(".pdf")));
    m_dialog->printToPdf(file);
}

void TfrmTisk::closeDialog() {
    QDialog::accept();
}

void TfrmTisk::setReportProgramActive(bool active) {
    m_programActive = active;
    for (QWidget* w : std::initializer_list<QWidget*>{m_list, m_buttonBar, m_catalogueBar, m_printerGroup,
                                                      m_rangeGroup, m_extraGroup, m_edit})
        w->setEnabled(!active);
    m_stop->setVisible(active);
    if (active)
        m_stop->setFocus();
    if (!active && m_dialog)
        m_printerGroup->setEnabled(!printdialog::IsExportModule(m_dialog->module()));
    if (!active && m_dialog)
        m_rangeGroup->setEnabled(!printdialog::IsExportModule(m_dialog->module()));
}

void TfrmTisk::keepResponsive() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
}

void TfrmTisk::catalogueChanged() {
    if (m_dialog)
        fillRows();
}

void TfrmTisk::reject() {
    // While the report program runs, Esc or closing the window ends it; the
    // dialog stays, usable again.
    if (m_programActive) {
        if (m_dialog)
            m_dialog->stopReportProgram();
        return;
    }
    QDialog::reject();
}

} // namespace orv::ui
