#include "ui/offercard/TextPage.h"

#include "core/rtf/Rtf.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QTextEdit>

namespace orv::ui {

void TextPage::attached() {
    m_editor = findChild<QTextEdit*>();
    m_editor->installEventFilter(this);
    connect(m_editor, &QTextEdit::textChanged, this, [this] { ctx().edited(); });
}

void TextPage::load() {
    const QSignalBlocker block(m_editor);
    const QString& text = ctx().copy.header.*m_field;
    m_editor->clear();
    if (!text.isEmpty())
        rtf::readRtf(text, *m_editor->document());
    m_editor->document()->setModified(false);
}

void TextPage::read() {
    QTextDocument& document = *m_editor->document();
    // An unchanged text keeps the RTF it came with, byte for byte.
    if (document.isModified())
        ctx().copy.header.*m_field = document.isEmpty() ? QString() : rtf::writeRtf(document);
    document.setModified(false);
}

bool TextPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        Q_EMIT editorFocused(event->type() == QEvent::FocusIn);
    return OfferCardPage::eventFilter(watched, event);
}

} // namespace orv::ui
