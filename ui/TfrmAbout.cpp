#include "ui/TfrmAbout.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

TfrmAbout::TfrmAbout(const QString& version, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmAbout"));
    setWindowTitle(QStringLiteral("O aplikaci"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 16);
    auto* product = new QLabel(QStringLiteral("Orvelan"), this);
    product->setObjectName(QStringLiteral("lblProdukt"));
    QFont big = product->font();
    big.setPointSize(20);
    big.setBold(true);
    product->setFont(big);
    auto* versionLabel = new QLabel(QStringLiteral("Verze ") + version, this);
    versionLabel->setObjectName(QStringLiteral("lblVerze"));
    auto* text = new QLabel(QStringLiteral("Ceník, adresář zákazníků a cenové nabídky."), this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(product);
    layout->addWidget(versionLabel);
    layout->addWidget(text);
    layout->addSpacing(12);
    layout->addWidget(buttons);
}

} // namespace orv::ui
