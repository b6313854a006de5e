#include "ui/TfrmVyberLocNet.h"

#include "core/Messages.h"
#include "core/Paths.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv::ui {

TfrmVyberLocNet::TfrmVyberLocNet(const QString& localFolder, MessagePort& port, QWidget* parent)
    : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmVyberLocNet"));
    setWindowTitle(QStringLiteral("Umístění datové složky"));
    setMinimumWidth(560);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_local = new QRadioButton(QStringLiteral("lokální umístění"), this);
    m_local->setObjectName(QStringLiteral("rbLokalni"));
    m_local->setChecked(true);
    m_localFolder = new QLineEdit(localFolder, this);
    m_localFolder->setObjectName(QStringLiteral("edtLocSlozkaData"));
    m_localFolder->setReadOnly(true);
    m_network = new QRadioButton(QStringLiteral("síťové umístění *"), this);
    m_network->setObjectName(QStringLiteral("rbSitove"));
    m_networkFolder = new QLineEdit(this);
    m_networkFolder->setObjectName(QStringLiteral("edtNetSlozkaData"));
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("btnVyberSlozku"));
    m_browse->setText(QStringLiteral("..."));
    grid->addWidget(m_local, 0, 0);
    grid->addWidget(m_localFolder, 0, 1, 1, 2);
    grid->addWidget(m_network, 1, 0);
    grid->addWidget(m_networkFolder, 1, 1);
    grid->addWidget(m_browse, 1, 2);
    layout->addLayout(grid);

    auto* note = new QLabel(
        QStringLiteral("* Síťová složka musí být sdílená pro čtení i zápis a musí být dostupná jako připojená "
                       "složka (na všech stanicích pod stejnou cestou), ne jako síťová cesta začínající dvěma "
                       "zpětnými lomítky."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnStorno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_local, &QRadioButton::toggled, this, &TfrmVyberLocNet::updateEnabled);
    connect(m_browse, &QToolButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Vyberte datovou složku"),
                                                              m_networkFolder->text());
        if (!dir.isEmpty())
            m_networkFolder->setText(dir);
    });
    updateEnabled();
}

void TfrmVyberLocNet::updateEnabled() {
    const bool network = m_network->isChecked();
    m_networkFolder->setEnabled(network);
    m_browse->setEnabled(network);
}

bool TfrmVyberLocNet::localChosen() const { return m_local->isChecked(); }

QString TfrmVyberLocNet::networkFolder() const { return m_networkFolder->text(); }

void TfrmVyberLocNet::accept() {
    if (m_network->isChecked()) {
        const QString folder = NormaliseFolder(m_networkFolder->text());
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            m_port.warning(QStringLiteral("Složka ") + m_networkFolder->text().trimmed() +
                           QStringLiteral(" neexistuje! Zadejte platné umístění."));
            m_networkFolder->setFocus(Qt::OtherFocusReason);
            m_networkFolder->selectAll();
            return;
        }
    }
    QDialog::accept();
}

} // namespace orv::ui
