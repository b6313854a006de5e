#include "ui/TfrmSplash.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace orv::ui {

TfrmSplash::TfrmSplash(const QString& version, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TfrmSplash"));
    setWindowTitle(QStringLiteral("Vítejte..."));
    setFixedSize(460, 270);
    setStyleSheet(QStringLiteral(
        "#TfrmSplash { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1f4e79, stop:1 #2e75b6); }"
        "#TfrmSplash QLabel { color: white; }"));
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
    m_wait = new QLabel(QStringLiteral("Prosím čekejte..."), this);
    m_wait->setObjectName(QStringLiteral("lblCekejte"));

    m_passwordPanel = new QWidget(this);
    auto* row = new QHBoxLayout(m_passwordPanel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* prompt = new QLabel(QStringLiteral("Zadejte heslo"), m_passwordPanel);
    m_password = new QLineEdit(m_passwordPanel);
    m_password->setObjectName(QStringLiteral("edtHeslo"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(15);
    auto* ok = new QPushButton(QStringLiteral("OK"), m_passwordPanel);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto* back = new QPushButton(QStringLiteral("Zpět"), m_passwordPanel);
    back->setObjectName(QStringLiteral("btnZpet"));
    back->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(prompt);
    row->addWidget(m_password, 1);
    row->addWidget(ok);
    row->addWidget(back);
    m_passwordPanel->hide();

    layout->addWidget(product);
    layout->addWidget(subtitle);
    layout->addStretch();
    layout->addWidget(versionLabel);
    layout->addWidget(m_wait);
    layout->addWidget(m_passwordPanel);
    qApp->installEventFilter(this);
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || window == this || !window->isWindow() || !qobject_cast<QDialog*>(window))
        return false;
    m_covered.removeAll(nullptr);
    if (event->type() == QEvent::Show) {
        if (!m_covered.contains(window))
            m_covered.append(window);
        if (isVisible()) {
            m_steppedAside = true;
            hide();
        }
    } else {
        m_covered.removeAll(window);
        if (m_covered.isEmpty() && m_steppedAside) {
            m_steppedAside = false;
            show();
        }
    }
    return false;
}

void TfrmSplash::showNow() {
    move(QApplication::primaryScreen()->availableGeometry().center() - rect().center());
    show();
    raise();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::optional<QString> TfrmSplash::askPassword() {
    hide();
    m_wait->hide();
    m_passwordPanel->show();
    m_password->clear();
    m_password->setFocus();
    // Started behind other windows, the password entry would go unseen.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
        m_password->setFocus();
    });
    const int result = exec();
    m_passwordPanel->hide();
    m_wait->show();
    std::optional<QString> typed;
    if (result == QDialog::Accepted)
        typed = m_password->text();
    m_password->clear();
    show();
    return typed;
}

} // namespace orv::ui
