#include "ui/TfrmItemsImportFileParser.h"

#include "core/Messages.h"
#include "ui/Command.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

using importing::ItemsImportSettings;
using importing::ItemsSourceKind;

TfrmItemsImportFileParser::TfrmItemsImportFileParser(MessagePort& port, QWidget* parent)
    : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmItemsImportFileParser"));
    setWindowTitle(QStringLiteral("Hromadné přidání položek z ceníku"));
    chooseFile = [this](ItemsSourceKind kind, const QString& current) {
        const bool dbf = kind == ItemsSourceKind::DBase;
        QFileDialog dialog(this, QStringLiteral("Vyberte zdrojový soubor"), current,
                           dbf ? QStringLiteral("Soubory dBase (*.dbf);;Všechny soubory (*)")
                               : QStringLiteral("Sešity MS Excel (*.xls *.xlsx *.ods);;Všechny soubory (*)"));
        dialog.setDefaultSuffix(dbf ? QStringLiteral("DBF") : QStringLiteral("XLS"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                     : QString();
    };

    m_fileFormat = new QComboBox(this);
    m_fileFormat->setObjectName(QStringLiteral("cbxFileFormat"));
    m_fileFormat->addItems(importing::ItemsSourceKindTexts());
    m_fileNameLabel = new QLabel(QStringLiteral("Název zdrojového souboru"), this);
    m_fileNameLabel->setObjectName(QStringLiteral("lblFileName"));
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("edtFileName"));
    m_fileName->setMinimumWidth(320);
    m_browse = smallButton(this, "btnFileName", QStringLiteral("..."));
    m_firstRowIsHeader = checkBox(this, "chckFirstRowIsHeader", QStringLiteral("první řádek obsahuje nadpisy sloupců"));
    m_keyField = new QComboBox(this);
    m_keyField->setObjectName(QStringLiteral("cbxKeyField"));
    m_keyField->addItems(importing::ItemKeyFieldTexts());
    m_keyLabel = new QLabel(this);
    m_keyLabel->setObjectName(QStringLiteral("lblDataFieldKey"));
    m_dataFieldKey = new QComboBox(this);
    m_dataFieldKey->setObjectName(QStringLiteral("cbxDataFieldKey"));
    m_dataFieldKey->setEditable(true);
    m_pocetLabel = new QLabel(QStringLiteral("Počet mj"), this);
    m_pocetLabel->setObjectName(QStringLiteral("lblDataFieldPocetMJ"));
    m_dataFieldPocetMJ = new QComboBox(this);
    m_dataFieldPocetMJ->setObjectName(QStringLiteral("cbxDataFieldPocetMJ"));
    m_dataFieldPocetMJ->setEditable(true);
    m_useDefaultPocetMJ =
        checkBox(this, "chckUseDefaultPocetMJ", QStringLiteral("na přidané položky dosadit Počet m.j. = 1"));

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Zdroj dat"), this), row, 0);
    grid->addWidget(m_fileFormat, row++, 1, 1, 2);
    grid->addWidget(m_fileNameLabel, row, 0);
    grid->addWidget(m_fileName, row, 1);
    grid->addWidget(m_browse, row++, 2);
    grid->addWidget(m_firstRowIsHeader, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Klíč pro vyhledání položek v ceníku"), this), row, 0);
    grid->addWidget(m_keyField, row++, 1, 1, 2);
    grid->addWidget(m_keyLabel, row, 0);
    grid->addWidget(m_dataFieldKey, row++, 1, 1, 2);
    grid->addWidget(m_useDefaultPocetMJ, row++, 1, 1, 2);
    grid->addWidget(m_pocetLabel, row, 0);
    grid->addWidget(m_dataFieldPocetMJ, row++, 1, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(okCancelRow(this));

    connect(m_fileFormat, &QComboBox::currentIndexChanged, this, [this] {
        // The column lists change meaning with the source: numbers or field names.
        const ItemsSourceKind kind = static_cast<ItemsSourceKind>(m_fileFormat->currentIndex());
        if ((kind == ItemsSourceKind::DBase) != (m_kind == ItemsSourceKind::DBase)) {
            m_kind = kind;
            fillColumnLists();
        }
        m_kind = kind;
        applyRules();
    });
    connect(m_keyField, &QComboBox::currentIndexChanged, this, [this] { applyRules(); });
    connect(m_useDefaultPocetMJ, &QCheckBox::toggled, this, [this] { applyRules(); });
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString file = chooseFile(m_kind, m_fileName->text());
        if (file.isEmpty())
            return;
        m_fileName->setText(QDir::toNativeSeparators(file));
        fillColumnLists();
    });
}

void TfrmItemsImportFileParser::fillColumnLists() {
    for (QComboBox* list : {m_dataFieldKey, m_dataFieldPocetMJ}) {
        const QString text = list->currentText();
        list->clear();
        if (m_kind != ItemsSourceKind::DBase) {
            for (int i = 1; i <= 99; ++i)
                list->addItem(QString::number(i));
        }
        list->setCurrentIndex(-1);
        list->setEditText(text);
    }
}

void TfrmItemsImportFileParser::applyRules() {
    const bool file = m_kind != ItemsSourceKind::Clipboard;
    m_fileNameLabel->setVisible(file);
    m_fileName->setVisible(file);
    m_browse->setVisible(file);
    m_firstRowIsHeader->setVisible(m_kind != ItemsSourceKind::DBase);
    const bool column = !m_useDefaultPocetMJ->isChecked();
    m_pocetLabel->setVisible(column);
    m_dataFieldPocetMJ->setVisible(column);
    m_keyLabel->setText(m_keyField->currentText());
}

void TfrmItemsImportFileParser::showSettings(const ItemsImportSettings& s) {
    m_kind = s.fileFormat;
    m_fileFormat->setCurrentIndex(static_cast<int>(s.fileFormat));
    m_fileName->setText(s.fileName);
    m_firstRowIsHeader->setChecked(s.firstRowIsHeader);
    m_keyField->setCurrentIndex(static_cast<int>(s.keyField));
    fillColumnLists();
    m_dataFieldKey->setEditText(s.dataFieldKey);
    m_dataFieldPocetMJ->setEditText(s.dataFieldPocetMJ);
    m_useDefaultPocetMJ->setChecked(s.useDefaultPocetMJ);
    applyRules();
}

ItemsImportSettings TfrmItemsImportFileParser::typed() const {
    ItemsImportSettings s = m_parser ? m_parser->settings : ItemsImportSettings{};
    s.fileFormat = static_cast<ItemsSourceKind>(m_fileFormat->currentIndex());
    s.fileName = m_fileName->text();
    s.firstRowIsHeader = m_firstRowIsHeader->isChecked();
    s.keyField = static_cast<offers::ItemKeyField>(m_keyField->currentIndex());
    s.dataFieldKey = m_dataFieldKey->currentText();
    s.dataFieldPocetMJ = m_dataFieldPocetMJ->currentText();
    s.useDefaultPocetMJ = m_useDefaultPocetMJ->isChecked();
    return s;
}

bool TfrmItemsImportFileParser::exec(importing::TItemsImportFileParser& parser) {
    m_parser = &parser;
    showSettings(parser.settings);
    m_fileFormat->setFocus();
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_parser = nullptr;
    return ok;
}

void TfrmItemsImportFileParser::accept() {
    if (!m_parser)
        return;
    bool read = false;
    runCommand(m_port, [&] { read = m_parser->accept(typed()); });
    if (read)
        QDialog::accept();
}

} // namespace orv::ui
