#include "ui/TfrmMain.h"

#include <QCoreApplication>

#include "ui/WindowRules.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv::ui {

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QStringLiteral("Orvelan"));
    resize(1100, 680); // room for a panel on a 768-pixel laptop screen

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("panPlocha"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_buttonBar = new QWidget(central);
    m_buttonBar->setObjectName(QStringLiteral("panMenu"));
    m_buttonBar->setStyleSheet(QStringLiteral(
        "#panMenu { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7f9fc, stop:1 #e3e9f2);"
        " border-bottom: 1px solid #b8c4d6; }"
        "#panMenu QToolButton { min-width: 96px; min-height: 72px; padding: 6px 10px; border: 1px solid "
        "transparent;"
        " border-radius: 6px; font-size: 11pt; }"
        "#panMenu QToolButton:hover { background: #ffffff; border-color: #9db3d3; }"
        "#panMenu QToolButton:pressed { background: #d6e2f3; }"
        "#panMenu QToolButton:disabled { color: #9aa3ad; }"
        "#panMenu QToolButton::menu-indicator { subcontrol-position: bottom right; }"));
    auto* bar = new QHBoxLayout(m_buttonBar);
    bar->setContentsMargins(12, 8, 12, 8);
    bar->setSpacing(6);

    addMenuButton(QStringLiteral("btnMenuNabidky"), QStringLiteral("Nabídky"),
                  QStringLiteral("Seznam nabídek"), QStyle::SP_FileDialogDetailedView);
    addMenuButton(QStringLiteral("btnMenuCenik"), QStringLiteral("Ceník"),
                  QStringLiteral("Ceník zboží a služeb"), QStyle::SP_FileDialogListView);
    addMenuButton(QStringLiteral("btnMenuAdresar"), QStringLiteral("Adresář"),
                  QStringLiteral("Adresář firem"), QStyle::SP_DirHomeIcon);
    QToolButton* other =
        addMenuButton(QStringLiteral("btnMenuOstatni"), QStringLiteral("Ostatní"),
                      QStringLiteral("Další funkce programu"), QStyle::SP_FileDialogContentsView);
    m_otherMenu = new QMenu(other);
    m_otherMenu->setObjectName(QStringLiteral("pmOstatni"));
    other->setMenu(m_otherMenu);
    other->setPopupMode(QToolButton::InstantPopup);
    bar->addStretch();
    addMenuButton(QStringLiteral("btnMenuNapoveda"), QStringLiteral("Nápověda"),
                  QStringLiteral("Nápověda k programu"), QStyle::SP_DialogHelpButton);
    QToolButton* quit = addMenuButton(QStringLiteral("btnMenuKonec"), QStringLiteral("Konec"),
                                      QStringLiteral("Ukončení programu"), QStyle::SP_DialogCloseButton);
    connectOnce(quit, [this] { close(); });
    layout->addWidget(m_buttonBar);

    auto* desktop = new QWidget(central);
    desktop->setObjectName(QStringLiteral("panDesktop"));
    desktop->setStyleSheet(QStringLiteral("#panDesktop { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                          "stop:0 #eef3f9, stop:1 #d9e4f1); }"));
    auto* desktopLayout = new QVBoxLayout(desktop);
    desktopLayout->setContentsMargins(32, 28, 32, 28);
    m_companyHeading = new QLabel(desktop);
    m_companyHeading->setObjectName(QStringLiteral("lblFirmaPlocha"));
    m_companyHeading->setStyleSheet(QStringLiteral("color: #1f4e79; font-size: 20pt; font-weight: bold;"));
    m_logo = new QLabel(desktop);
    m_logo->setObjectName(QStringLiteral("imgLogo"));
    m_logo->hide();
    auto* headingRow = new QHBoxLayout;
    headingRow->addWidget(m_companyHeading, 1);
    headingRow->addWidget(m_logo, 0, Qt::AlignRight | Qt::AlignTop);
    desktopLayout->addLayout(headingRow);
    desktopLayout->addStretch();
    layout->addWidget(desktop, 1);
    setCentralWidget(central);

    m_agendaName = new QLabel(this);
    m_agendaName->setObjectName(QStringLiteral("lblAgendaName"));
    m_agendaName->setToolTip(QStringLiteral("Název aktuální firmy"));
    m_programVer = new QLabel(this);
    m_programVer->setObjectName(QStringLiteral("lblProgramVer"));
    m_programVer->setToolTip(QStringLiteral("Verze programu"));
    m_userName = new QLabel(this);
    m_userName->setObjectName(QStringLiteral("lblUserName"));
    m_userName->setToolTip(QStringLiteral("Přihlášený uživatel"));
    for (QLabel* label : {m_agendaName, m_programVer, m_userName}) {
        label->setContentsMargins(8, 2, 8, 2);
        label->installEventFilter(this);
    }
    statusBar()->addWidget(m_agendaName, 1);
    statusBar()->addPermanentWidget(m_userName);
    statusBar()->addPermanentWidget(m_programVer);
}

QToolButton* TfrmMain::addMenuButton(const QString& objectName, const QString& caption, const QString& hint,
                                     int icon) {
    auto* b = new QToolButton(m_buttonBar);
    b->setObjectName(objectName);
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    static_cast<QHBoxLayout*>(m_buttonBar->layout())->addWidget(b);
    return b;
}

QToolButton* TfrmMain::button(const QString& objectName) const {
    return findChild<QToolButton*>(objectName);
}

void TfrmMain::setCompanyName(const QString& name) {
    m_agendaName->setText(name);
    m_companyHeading->setText(name);
    setWindowTitle(name.isEmpty() ? QStringLiteral("Orvelan") : QStringLiteral("Orvelan - ") + name);
}

void TfrmMain::setProgramVersion(const QString& version) {
    m_programVer->setText(QStringLiteral("Verze ") + version);
}

void TfrmMain::setUserName(const QString& name) {
    m_userName->setText(name);
}

void TfrmMain::setLogo(const QImage& logo) {
    if (logo.isNull()) {
        m_logo->clear();
        m_logo->hide();
        return;
    }
    m_logo->setPixmap(
        QPixmap::fromImage(logo.scaled(QSize(220, 120), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_logo->show();
}

void TfrmMain::quitWithoutShutDown() {
    m_shutDown = true;
    close();
    QCoreApplication::quit();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!m_shutDown) {
        m_shutDown = true;
        if (onShutDown)
            onShutDown();
    }
    event->accept();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_agendaName && onCompanyLabelDoubleClick) {
            onCompanyLabelDoubleClick();
            return true;
        }
        if (watched == m_programVer && onVersionLabelDoubleClick) {
            onVersionLabelDoubleClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace orv::ui
