#include "ui/TfrmOdkaz.h"

#include "ui/Command.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orv::ui {

TfrmOdkaz::TfrmOdkaz(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmOdkaz"));
    chooseFile = [this](const QString& startFolder) {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Vyberte požadovaný soubor"), startFolder,
            QStringLiteral("Všechny soubory (*);;Dokumenty MS Word (*.doc);;Sešity MS Excel (*.xls);;Soubory "
                           "Acrobat (*.pdf);;Textové soubory (*.txt)"));
    };
    m_popis = new QLineEdit(this);
    m_popis->setObjectName(QStringLiteral("edtPopis"));
    m_popis->setMaxLength(50);
    m_link = new QLineEdit(this);
    m_link->setObjectName(QStringLiteral("edtOdkaz"));
    m_link->setMaxLength(255);
    m_link->setMinimumWidth(420);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("btnProchazet"));
    m_browse->setAutoDefault(false);
    m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    m_copy = new QCheckBox(QStringLiteral("Zkopírovat dokument do sdílené složky"), this);
    m_copy->setObjectName(QStringLiteral("chkKopirovat"));
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("edtSdilenaSlozka"));
    m_folder->setReadOnly(true);

    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(m_link, 1);
    linkRow->addWidget(m_browse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Popis dokumentu"), m_popis);
    form->addRow(QStringLiteral("Odkaz na soubor"), linkRow);
    form->addRow(QString(), m_copy);
    form->addRow(QStringLiteral("Umístění sdílené složky"), m_folder);

    QHBoxLayout* bottom = okCancelRow(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(bottom);

    connect(m_browse, &QPushButton::clicked, this, [this] { runCommand(m_port, [this] { browse(); }); });
    connect(m_link, &QLineEdit::textChanged, this, [this] { updateState(); });
}

bool TfrmOdkaz::showLink(addressbook::LinkDialog& dialog) {
    m_dialog = &dialog;
    setWindowTitle(dialog.caption);
    m_popis->setText(dialog.popis);
    m_link->setText(dialog.link);
    m_copy->setVisible(dialog.copyVisible);
    m_copy->setChecked(dialog.copyChecked);
    m_browseOnShow = dialog.browseAtStart;
    updateState();
    m_popis->setFocus();
    return QDialog::exec() == QDialog::Accepted;
}

void TfrmOdkaz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_browseOnShow) {
        m_browseOnShow = false;
        // After the dialog is on the screen, so the file dialog sits over it.
        QTimer::singleShot(0, this, [this] { runCommand(m_port, [this] { browse(); }); });
    }
}

void TfrmOdkaz::browse() {
    if (!m_dialog || !m_browse->isEnabled())
        return;
    const QString path = chooseFile ? chooseFile(m_dialog->startFolder) : QString();
    if (path.isEmpty())
        return;
    store();
    m_dialog->fileChosen(path);
    m_popis->setText(m_dialog->popis);
    m_link->setText(m_dialog->link);
}

void TfrmOdkaz::store() {
    m_dialog->popis = m_popis->text();
    m_dialog->link = m_link->text();
    m_dialog->copyChecked = m_copy->isVisible() && m_copy->isChecked();
}

void TfrmOdkaz::updateState() {
    if (!m_dialog)
        return;
    m_dialog->link = m_link->text();
    m_browse->setEnabled(m_dialog->browseEnabled());
    m_folder->setText(m_dialog->sharedFolderText());
}

void TfrmOdkaz::accept() {
    if (!m_dialog)
        return;
    bool ok = false;
    runCommand(m_port, [&] {
        store();
        ok = m_dialog->accept();
    });
    if (!ok) {
        m_link->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace orv::ui
