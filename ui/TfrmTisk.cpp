#include "ui/TfrmTisk.h"

#include "ui/Command.h"
#include "ui/NumberEdit.h"
#include "ui/TfrmSestVlast.h"
#include "ui/WindowRules.h"
#include "ui_TfrmTisk.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace orv::ui {

TfrmTisk::TfrmTisk(MessagePort& port, QWidget* parent)
    : QDialog(parent), m_port(port), m_ui(std::make_unique<Ui::TfrmTisk>()) {
    setObjectName(QStringLiteral("TfrmTisk"));
    m_properties = new TfrmSestVlast(port, this);
    choosePdfFile = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Uložit do PDF"), suggested,
                                            QStringLiteral("PDF (*.pdf *.PDF)"));
    };
    build();
}

TfrmTisk::~TfrmTisk() = default;

void TfrmTisk::build() {
    Ui::TfrmTisk& f = *m_ui;
    f.setupUi(this);

    f.grSestava->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    f.grSestava->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    f.grSestava->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    f.grSestava->setColumnWidth(0, 26);
    auto* defaultReport = new QAction(QStringLiteral("Nastavit sestavu jako výchozí pro tento tisk"), f.grSestava);
    defaultReport->setObjectName(QStringLiteral("acVychoziSestava"));
    f.grSestava->addAction(defaultReport);
    f.lblPopis->setMinimumHeight(f.lblPopis->fontMetrics().lineSpacing() * 3 + 8);

    const std::pair<QToolButton*, QStyle::StandardPixmap> icons[] = {
        {f.btnKopie, QStyle::SP_FileDialogNewFolder},     {f.btnEditor, QStyle::SP_FileDialogDetailedView},
        {f.btnVyjmout, QStyle::SP_TrashIcon},             {f.btnVlastnosti, QStyle::SP_FileDialogInfoView},
        {f.btnPridat, QStyle::SP_DialogOpenButton}};
    for (const auto& [button, icon] : icons)
        button->setIcon(style()->standardIcon(icon));

    // Room for the text and the menu arrow.
    f.btnNastavit->setMinimumWidth(f.btnNastavit->fontMetrics().horizontalAdvance(f.btnNastavit->text()) + 36);
    auto* settingsMenu = new QMenu(f.btnNastavit);
    QAction* menuReport = settingsMenu->addAction(QStringLiteral(">> sestavu jako výchozí pro tento tisk"));
    menuReport->setObjectName(QStringLiteral("acNastavitSestavu"));
    QAction* menuPrinter = settingsMenu->addAction(QStringLiteral(">> tiskárnu jako výchozí pro tento tisk"));
    menuPrinter->setObjectName(QStringLiteral("acNastavitTiskarnu"));
    f.btnNastavit->setMenu(settingsMenu);
    f.lblBezTiskarny->setText(PrintDialog::noPrinterText());

    for (NumberEdit* e : {f.edtOdStranky, f.edtDoStranky, f.edtPocetKopii}) {
        e->setRules(NumberRules{0, 1, 9999, false});
        e->setMessagePort(&m_port);
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 16);
    }
    NumberEdit::captionFromLabels(this);

    const auto cmd = [this](auto command) {
        return guarded(m_port, [this, command = std::move(command)] {
            if (m_dialog && !m_programActive)
                command();
        });
    };
    connect(f.grSestava->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_syncing || !m_dialog || !current.isValid())
                    return;
                m_dialog->setCurrentRow(current.row());
                showCurrent();
            });
    connect(f.cbxTiskarna, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_syncing && m_dialog)
            m_dialog->setSelectedPrinter(index);
    });
    connect(f.chckUpravit, &QCheckBox::toggled, this, [this](bool on) { setEditing(on); });
    connect(defaultReport, &QAction::triggered, this, cmd([this] { m_dialog->setDefaultReport(); }));
    connect(menuReport, &QAction::triggered, this, cmd([this] { m_dialog->setDefaultReport(); }));
    connect(menuPrinter, &QAction::triggered, this, cmd([this] { m_dialog->setDefaultPrinter(); }));
    connect(f.btnKopie, &QToolButton::clicked, this, cmd([this] { m_dialog->copyReport(); }));
    connect(f.btnEditor, &QToolButton::clicked, this, cmd([this] { m_dialog->editReport(); }));
    connect(f.btnVyjmout, &QToolButton::clicked, this, cmd([this] { m_dialog->removeReport(); }));
    connect(f.btnVlastnosti, &QToolButton::clicked, this, cmd([this] { m_dialog->showProperties(); }));
    connect(f.btnPridat, &QToolButton::clicked, this, cmd([this] { m_dialog->addReportFromDisk(); }));
    connect(f.btnTisk, &QPushButton::clicked, this, cmd([this] { printOrPreview(false); }));
    connect(f.btnUlozitPdf, &QPushButton::clicked, this, cmd([this] { printToPdf(); }));
    connect(f.btnNahled, &QPushButton::clicked, this, cmd([this] { printOrPreview(true); }));
    connect(f.btnZavrit, &QPushButton::clicked, this, [this] { reject(); });
    connect(f.btnUkoncitTisk, &QPushButton::clicked, this, [this] {
        if (m_dialog && m_programActive)
            m_dialog->stopReportProgram();
    });
    // Alt+N belongs to the window, so it works wherever the focus is.
    auto* previewKey = new QAction(this);
    previewKey->setObjectName(QStringLiteral("acNahled"));
    previewKey->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
    addAction(previewKey);
    connect(previewKey, &QAction::triggered, this, [this] {
        if (m_ui->btnNahled->isVisible() && m_ui->btnNahled->isEnabled())
            m_ui->btnNahled->click();
    });
    underlineAltLetter(f.btnNahled, QLatin1Char('N'));
}

void TfrmTisk::exec(PrintDialog& dialog) {
    m_dialog = &dialog;
    const bool exportModule = printdialog::IsExportModule(dialog.module());
    m_syncing = true;
    m_ui->cbxTiskarna->clear();
    m_ui->cbxTiskarna->addItems(dialog.printers());
    m_ui->cbxTiskarna->setCurrentIndex(dialog.selectedPrinter());
    m_syncing = false;
    m_ui->edtOdStranky->setValue(dialog.pageFrom);
    m_ui->edtDoStranky->setValue(dialog.pageTo);
    m_ui->edtPocetKopii->setValue(dialog.copies);
    m_ui->chckUpravit->setChecked(dialog.editCatalogue);
    setEditing(dialog.editCatalogue);
    m_ui->btnTisk->setVisible(!exportModule);
    m_ui->btnUlozitPdf->setVisible(!exportModule);
    // Without a printer only a PDF gets the report out; the dialog says so.
    const bool noPrinter = dialog.printers().isEmpty() && !exportModule;
    m_ui->lblBezTiskarny->setVisible(noPrinter);
    m_ui->cbxTiskarna->setEnabled(!noPrinter);
    m_ui->btnTisk->setDefault(!noPrinter);
    m_ui->btnUlozitPdf->setDefault(noPrinter);
    m_ui->gbTiskarna->setEnabled(!exportModule);
    m_ui->gbRozsah->setEnabled(!exportModule);
    m_ui->gbPridavneFunkce->setTitle(exportModule ? QStringLiteral("Exportovat do souboru")
                                        : QStringLiteral("Přídavné funkce"));
    fillRows();
    m_ui->grSestava->setFocus();
    if (onShown)
        QTimer::singleShot(0, this, [this] { onShown(*this); });
    QDialog::exec();
    m_dialog = nullptr;
}

void TfrmTisk::fillRows() {
    m_syncing = true;
    const auto& rows = m_dialog->rows();
    m_ui->grSestava->setRowCount(static_cast<int>(rows.size()));
    const QIcon builtIn = style()->standardIcon(QStyle::SP_ComputerIcon);
    const QIcon user = style()->standardIcon(QStyle::SP_FileIcon);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* icon = new QTableWidgetItem(rows[r].original ? builtIn : user, QString());
        icon->setToolTip(rows[r].original ? QStringLiteral("programová sestava")
                                          : QStringLiteral("uživatelská sestava"));
        m_ui->grSestava->setItem(r, 0, icon);
        m_ui->grSestava->setItem(r, 1, new QTableWidgetItem(rows[r].nazev));
    }
    m_syncing = false;
    showCurrent();
}

void TfrmTisk::showCurrent() {
    const printdialog::ReportRow* row = m_dialog ? m_dialog->current() : nullptr;
    m_syncing = true;
    if (row && m_ui->grSestava->currentRow() != m_dialog->currentRow())
        m_ui->grSestava->setCurrentCell(m_dialog->currentRow(), 1);
    m_syncing = false;
    m_ui->lblPopis->setText(row ? row->popis : QString());
    m_ui->gbPridavneFunkce->setVisible(m_dialog && m_dialog->mailLinkShown());
    const bool any = row != nullptr;
    m_ui->btnTisk->setEnabled(any && m_dialog && !m_dialog->printers().isEmpty());
    m_ui->btnUlozitPdf->setEnabled(any);
    m_ui->btnNahled->setEnabled(any);
}

void TfrmTisk::setEditing(bool on) {
    if (m_dialog)
        m_dialog->editCatalogue = on;
    m_ui->panKatalog->setVisible(on);
}

bool TfrmTisk::readRange() {
    if (NumberEdit* refused = NumberEdit::firstRefused(this)) {
        refused->setFocus();
        return false;
    }
    m_dialog->pageFrom = static_cast<int>(m_ui->edtOdStranky->value());
    m_dialog->pageTo = static_cast<int>(m_ui->edtDoStranky->value());
    m_dialog->copies = static_cast<int>(m_ui->edtPocetKopii->value());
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
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->grSestava, m_ui->panTlacitka, m_ui->panKatalog, m_ui->gbTiskarna,
                                                      m_ui->gbRozsah, m_ui->gbPridavneFunkce, m_ui->chckUpravit})
        w->setEnabled(!active);
    m_ui->btnUkoncitTisk->setVisible(active);
    if (active)
        m_ui->btnUkoncitTisk->setFocus();
    if (!active && m_dialog)
        m_ui->gbTiskarna->setEnabled(!printdialog::IsExportModule(m_dialog->module()));
    if (!active && m_dialog)
        m_ui->gbRozsah->setEnabled(!printdialog::IsExportModule(m_dialog->module()));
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
