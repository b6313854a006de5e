#include "ui/NumberEdit.h"

#include "core/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace orv::ui {

NumberEdit::NumberEdit(const NumberRules& rules, QWidget* parent) : QLineEdit(parent), m_rules(rules) {
    setAlignment(Qt::AlignRight);
    m_shown = FormatNumber(0, m_rules.decimals, m_rules.grouped);
    setText(m_shown);
}

NumberEdit::NumberEdit(QWidget* parent) : NumberEdit(NumberRules{}, parent) {
}

void NumberEdit::setReadOnly(bool readOnly) {
    QLineEdit::setReadOnly(readOnly);
    // A computed value must not look like a field waiting for input.  The
    // disabled colours stay the style's, so a disabled field looks disabled.
    QPalette colours = palette();
    const QPalette standard = QApplication::palette(this);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        colours.setColor(group, QPalette::Base,
                         standard.color(group, readOnly ? QPalette::Window : QPalette::Base));
    setPalette(colours);
}

void NumberEdit::setRules(const NumberRules& rules) {
    m_rules = rules;
    m_shown = FormatNumber(m_value, m_rules.decimals, m_rules.grouped);
    setText(m_shown);
}

void NumberEdit::setValue(double value) {
    const bool changed = value != m_value;
    m_value = value;
    m_shown = FormatNumber(value, m_rules.decimals, m_rules.grouped);
    if (text() != m_shown)
        setText(m_shown); // also when the value is the same: "95.7" is shown as "95,7000"
    if (changed)
        Q_EMIT valueChanged(value);
}

bool NumberEdit::commit() {
    if (isReadOnly() || text() == m_shown)
        return true; // a value set by the program is kept to the last decimal, not re-read
    const ParsedNumber parsed = ParseNumber(text(), m_rules);
    if (!parsed.ok()) {
        refuse(parsed);
        return false;
    }
    setValue(parsed.value);
    return true;
}

NumberEdit* NumberEdit::firstRefused(QWidget* window) {
    for (NumberEdit* edit : window->findChildren<NumberEdit*>())
        if (edit->isEnabled() && !edit->commit())
            return edit;
    return nullptr;
}

void NumberEdit::captionFromLabels(QWidget* window) {
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        auto* field = qobject_cast<NumberEdit*>(label->buddy());
        if (!field)
            continue;
        // The mnemonic mark and the label's spacing are no part of the caption; "&&" is one "&".
        QString caption;
        const QString text = label->text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&') && ++i == text.size())
                break;
            caption += text[i];
        }
        field->setCaption(caption.trimmed());
    }
}

void NumberEdit::refuse(const ParsedNumber& parsed) {
    QString message = NumberRefusal(parsed, text(), m_rules);
    if (!m_caption.isEmpty())
        message = m_caption + QStringLiteral(": ") + message;
    QPointer<NumberEdit> self(this);
    if (m_port)
        m_port->warning(message);
    else
        QMessageBox::warning(window(), QStringLiteral("Upozornění"), message);
    if (self && isVisible())
        setFocus(Qt::OtherFocusReason);
}

void NumberEdit::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !commit()) {
        event->accept(); // the window must not take Enter as its OK
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool NumberEdit::focusNextPrevChild(bool next) {
    if (!commit())
        return true; // Tab refused: the focus stays
    return QLineEdit::focusNextPrevChild(next);
}

void NumberEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Another window or a menu taking the focus is no leaving of the field; Tab was read already.
    const Qt::FocusReason reason = event->reason();
    if (isReadOnly() || text() == m_shown || reason == Qt::ActiveWindowFocusReason ||
        reason == Qt::PopupFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        return;
    const ParsedNumber parsed = ParseNumber(text(), m_rules);
    if (parsed.ok()) {
        // Read now, before a clicked button acts on the value.
        setValue(parsed.value);
        return;
    }
    // A button decides itself: OK commits every field, Storno discards them.
    if (qobject_cast<QAbstractButton*>(QApplication::focusWidget()))
        return;
    // The message waits until the click that moved the focus is over.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || hasFocus() || text() == m_shown)
            return;
        const ParsedNumber again = ParseNumber(text(), m_rules);
        if (!again.ok())
            refuse(again);
        else
            setValue(again.value);
    });
}

} // namespace orv::ui
