#include "ui/TfrmSplash.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace orv::ui {

TfrmSplash::TfrmSplash(const QString& version, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TfrmSplash"));
    setWindowTitle(QStringLiteral("Vítejte..."));
    setFixedSize(460, 250);
    setStyleSheet(QStringLiteral(
        "#TfrmSplash { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1f4e79, stop:1 #2e75b6); }"
        "QLabel { color: white; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    auto* product = new QLabel(QStringLiteral("Orvelan"), this);
    product->setObjectName(QStringLiteral("lblProdukt"));
    QFont big = product->font();
    big.setPointSize(30);
    big.setBold(true);
    product->setFont(big);
    auto* subtitle = new QLabel(QStringLiteral("Ceník, adresář a cenové nabídky"), this);
    auto* versionLabel = new QLabel(QStringLiteral("Verze ") + version, this);
    versionLabel->setObjectName(QStringLiteral("lblVerze"));
    auto* wait = new QLabel(QStringLiteral("Prosím čekejte..."), this);
    wait->setObjectName(QStringLiteral("lblCekejte"));
    layout->addWidget(product);
    layout->addWidget(subtitle);
    layout->addStretch();
    layout->addWidget(versionLabel);
    layout->addWidget(wait);
}

void TfrmSplash::showNow() {
    move(QApplication::primaryScreen()->availableGeometry().center() - rect().center());
    show();
    raise();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace orv::ui
