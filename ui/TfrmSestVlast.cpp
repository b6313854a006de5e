#include "ui/TfrmSestVlast.h"

#include "ui/Command.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orv::ui {

TfrmSestVlast::TfrmSestVlast(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmSestVlast"));
    setWindowTitle(QStringLiteral("Vlastnosti tiskové sestavy"));
    chooseFile = [this](const QString& folder, const QString& extension) {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Vyberte formulářový soubor"), folder,
            QStringLiteral("Formulářové soubory (*%1 *%2)").arg(extension, extension.toLower()));
    };
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtNazev"));
    m_name->setMaxLength(50);
    m_name->setMinimumWidth(360);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("edtPopis"));
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 4 + 12);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cbxTypSestavy"));
    m_kind = new QLabel(this);
    m_kind->setObjectName(QStringLiteral("lblDruh"));
    m_extension = new QLineEdit(this);
    m_extension->setObjectName(QStringLiteral("edtTypSouboru"));
    m_extension->setReadOnly(true);
    m_extension->setMaximumWidth(m_extension->fontMetrics().horizontalAdvance(QStringLiteral(".FRXX")) + 16);
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("edtSoubor"));
    m_file->setMaxLength(255);
    // File names of user reports are kept in upper case.
    connect(m_file, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int pos = m_file->cursorPosition();
        m_file->setText(text.toUpper());
        m_file->setCursorPosition(pos);
    });
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("btnSoubor"));
    m_browse->setAutoDefault(false);
    m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);

    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Název sestavy"), m_name);
    top->addRow(QStringLiteral("Popis sestavy"), m_description);

    auto* typeBox = new QGroupBox(QStringLiteral("Typ sestavy"), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    auto* typeForm = new QFormLayout(typeBox);
    typeForm->addRow(m_type);
    typeForm->addRow(m_kind);
    typeForm->addRow(QStringLiteral("Typ souboru"), m_extension);
    typeForm->addRow(QStringLiteral("Název souboru"), fileRow);

    QHBoxLayout* bottom = okCancelRow(this, &m_ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(typeBox);
    layout->addLayout(bottom);

    connect(m_browse, &QPushButton::clicked, this, [this] { runCommand(m_port, [this] { browse(); }); });
}

bool TfrmSestVlast::exec(ReportPropertiesForm& form,
                         const std::function<bool(const ReportProperties&)>& check) {
    m_form = &form;
    m_check = &check;
    m_name->setText(form.values.nazev);
    m_description->setPlainText(form.values.popis);
    m_type->clear();
    m_type->addItems(form.typeNames);
    m_type->setCurrentIndex(
        std::clamp(form.values.typeIndex, 0, std::max(0, int(form.typeNames.size()) - 1)));
    m_type->setEnabled(form.typeEnabled);
    m_kind->setText(form.builtIn ? QStringLiteral("programová (nelze provádět změny)")
                                 : QStringLiteral("uživatelská"));
    m_extension->setText(form.extension);
    m_file->setText(form.values.soubor);
    m_file->setReadOnly(!form.fileEditable);
    m_file->setEnabled(form.fileEditable);
    m_browse->setEnabled(form.fileChooserEnabled);
    m_ok->setEnabled(form.okEnabled);
    m_name->setFocus();
    if (onShown)
        QTimer::singleShot(0, this, [this] { onShown(*this); });
    const bool ok = QDialog::exec() == QDialog::Accepted;
    if (ok)
        form.values = entered();
    m_form = nullptr;
    m_check = nullptr;
    return ok;
}

ReportProperties TfrmSestVlast::entered() const {
    return ReportProperties{m_name->text(), m_description->toPlainText().left(255), m_file->text(),
                            m_type->currentIndex()};
}

void TfrmSestVlast::browse() {
    if (!m_form || !m_browse->isEnabled())
        return;
    const QString path = chooseFile ? chooseFile(m_form->printFolder, m_form->extension) : QString();
    if (!path.isEmpty())
        m_file->setText(QFileInfo(path).completeBaseName().toUpper());
}

void TfrmSestVlast::accept() {
    if (!m_form || !m_check || !m_ok->isEnabled())
        return;
    bool ok = false;
    runCommand(m_port, [&] { ok = (*m_check)(entered()); });
    if (!ok) {
        // The file name is checked first; a refusal with a sound file name is about the report name.
        const ReportProperties p = entered();
        const QString file = p.soubor.trimmed();
        const bool fileSound = !file.isEmpty() && !file.startsWith(QLatin1Char('_'));
        (fileSound && p.nazev.trimmed().isEmpty() ? static_cast<QWidget*>(m_name) : m_file)->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace orv::ui
