#include "ui/DateEdit.h"

#include "core/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>

namespace orv::ui {

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(10);
    setPlaceholderText(QStringLiteral("dd.mm.rrrr"));
    // Room for a date and no more, so the windows give the space to their texts.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 2 * frame + 8);
}

std::optional<QDate> DateEdit::Parse(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    // A two-digit year is of this century up to 49, else of the last one.
    if (m.capturedLength(3) == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    // A year like 0226 is a slip of the finger, not a date of a business document.
    if (!d.isValid() || year < 1900)
        return std::nullopt;
    return d;
}

QString DateEdit::Text(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

void DateEdit::setDate(const QDate& date) {
    const bool changed = date != m_date;
    m_date = date.isValid() ? date : QDate();
    m_shown = Text(m_date);
    if (text() != m_shown)
        setText(m_shown);
    if (changed)
        Q_EMIT dateChanged(m_date);
}

std::optional<QDate> DateEdit::read() const {
    const std::optional<QDate> d = Parse(text());
    if (!d || (m_required && d->isNull()))
        return std::nullopt;
    return d;
}

bool DateEdit::commit() {
    // A disabled field (its condition unticked) is not read; it keeps its last date.
    if (isReadOnly() || !isEnabled() || (text() == m_shown && !(m_required && m_date.isNull())))
        return true;
    const std::optional<QDate> d = read();
    if (!d) {
        refuse();
        return false;
    }
    setDate(*d);
    return true;
}

DateEdit* DateEdit::firstRefused(QWidget* window) {
    for (DateEdit* edit : window->findChildren<DateEdit*>())
        if (edit->isEnabled() && !edit->commit())
            return edit;
    return nullptr;
}

void DateEdit::refuse() {
    QString message = text().trimmed().isEmpty()
                          ? QStringLiteral("Zadejte datum ve tvaru den.měsíc.rok.")
                          : QStringLiteral("Zadané datum \"") + text() +
                                QStringLiteral("\" není platné, zadejte ho ve tvaru den.měsíc.rok.");
    if (!m_caption.isEmpty())
        message = m_caption + QStringLiteral(": ") + message;
    QPointer<DateEdit> self(this);
    if (m_port)
        m_port->warning(message);
    else
        QMessageBox::warning(window(), QStringLiteral("Upozornění"), message);
    if (self && isVisible()) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !commit()) {
        event->accept(); // the window must not take Enter as its OK
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool DateEdit::focusNextPrevChild(bool next) {
    if (!commit())
        return true; // Tab refused: the focus stays
    return QLineEdit::focusNextPrevChild(next);
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Another window or a menu taking the focus is no leaving of the field; Tab was read already.
    const Qt::FocusReason reason = event->reason();
    // A field disabled while it had the focus (its condition unticked) is not read at all.
    if (isReadOnly() || !isEnabled() || text() == m_shown || reason == Qt::ActiveWindowFocusReason ||
        reason == Qt::PopupFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        return;
    if (const std::optional<QDate> d = read()) {
        // Read now, before a clicked button acts on the date.
        setDate(*d);
        return;
    }
    // A button decides itself: OK commits every field, Storno discards them.
    if (qobject_cast<QAbstractButton*>(QApplication::focusWidget()))
        return;
    // The message waits until the click that moved the focus is over.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || !isEnabled() || hasFocus() || text() == m_shown)
            return;
        if (const std::optional<QDate> d = read())
            setDate(*d);
        else
            refuse();
    });
}

} // namespace orv::ui
