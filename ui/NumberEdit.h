#pragma once

#include "core/NumberText.h"

#include <QLineEdit>

class QWidget;

namespace orv {
class MessagePort;
}

namespace orv::ui {

// The one number field of the program (prices, quantities, percentages, counts).  Typing is
// free; the text is read when the user leaves the field (Tab, a click elsewhere), presses Enter
// or confirms the window.  Text it cannot read exactly is refused with a Czech message; the
// text stays as typed and the focus stays in the field, so nothing is dropped or rounded
// silently.  Values are shown in the Czech form.
class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberEdit(const NumberRules& rules, QWidget* parent = nullptr);
    // With the default rules, for forms; the window sets its own rules before use.
    explicit NumberEdit(QWidget* parent = nullptr);

    void setReadOnly(bool readOnly); // hides QLineEdit's: a read-only field looks read-only

    const NumberRules& rules() const { return m_rules; }
    void setRules(const NumberRules& rules);

    // The last value read or set; text being typed counts once it is committed.
    double value() const { return m_value; }
    // Shows the value; emits valueChanged when it differs from the current one.
    void setValue(double value);

    // Reads the typed text.  False after telling the user why it was refused.
    bool commit();
    // Commits every editable number field of a window; the first one refused (after its
    // message), or nullptr when all were read.
    static NumberEdit* firstRefused(QWidget* window);

    // Refusals go through the program's message port; without one a message box is shown.
    void setMessagePort(MessagePort* port) { m_port = port; }
    // Named in refusals so a message about a field the user cannot see still says which one.
    void setCaption(const QString& caption) { m_caption = caption; }
    // Captions every number field of a window that is a label's buddy with that label's text,
    // so a form states each caption once.
    static void captionFromLabels(QWidget* window);

Q_SIGNALS:
    void valueChanged(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void refuse(const ParsedNumber& parsed);

    NumberRules m_rules;
    double m_value = 0;
    QString m_shown; // the text last shown for m_value
    MessagePort* m_port = nullptr;
    QString m_caption;
};

} // namespace orv::ui
