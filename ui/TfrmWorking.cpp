#include "ui/TfrmWorking.h"

#include "core/Messages.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace orv::ui {

TfrmWorking::TfrmWorking(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TfrmWorking"));
    setWindowTitle(QStringLiteral("Pracuji..."));
    setMinimumWidth(340);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("lblInfo"));
    m_info->setAlignment(Qt::AlignCenter);
    m_abort = new QLabel(QStringLiteral("<a href=\"#\">&lt;zrušit&gt;</a>"), this);
    m_abort->setObjectName(QStringLiteral("lblPrerusit"));
    m_abort->setAlignment(Qt::AlignCenter);
    connect(m_abort, &QLabel::linkActivated, this, [] { abort_request::set(); });
    layout->addWidget(m_info);
    layout->addWidget(m_abort);
}

void TfrmWorking::showText(const QString& text, bool abortable) {
    m_info->setText(text);
    m_abort->setVisible(abortable);
    // While "<zrušit>" is offered the work waits in an event loop; the
    // window is then modal, so the link is the only thing the user reaches.
    const Qt::WindowModality modality = abortable ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != modality) {
        const bool shown = isVisible();
        hide();
        setWindowModality(modality);
        if (shown)
            show();
    }
    adjustSize();
    if (!isVisible()) {
        const QWidget* anchor = parentWidget() && parentWidget()->isVisible() ? parentWidget() : nullptr;
        const QRect area =
            anchor ? anchor->frameGeometry() : QApplication::primaryScreen()->availableGeometry();
        move(area.center() - rect().center());
        show();
    }
    raise();
    // Long work keeps the event loop busy: paint now.
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace orv::ui
