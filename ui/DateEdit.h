#pragma once

#include <QDate>
#include <QLineEdit>

#include <optional>

namespace orv {
class MessagePort;
}

namespace orv::ui {

// The one date field of the program: the date typed as dd.mm.rrrr (one-digit
// day and month, and a two-digit year, are read too).  Like NumberEdit, the text
// is read when the user leaves the field, presses Enter or confirms the window;
// text that is no date is refused with a Czech message, stays as typed and keeps
// the focus, so no date is ever taken that the user did not type.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The text as a date: a null QDate for an empty text, nullopt for text that is no date.
    static std::optional<QDate> Parse(const QString& text);
    // The form the field shows a date in.
    static QString Text(const QDate& date);

    // The last date read or set; null while the field is empty.
    QDate date() const { return m_date; }
    void setDate(const QDate& date);

    // A required field refuses to stay empty.
    void setRequired(bool required) { m_required = required; }

    // Reads the typed text.  False after telling the user why it was refused.
    bool commit();
    // Commits every enabled date field of a window; the first one refused (after its
    // message), or nullptr when all were read.
    static DateEdit* firstRefused(QWidget* window);

    // Refusals go through the program's message port; without one a message box is shown.
    void setMessagePort(MessagePort* port) { m_port = port; }
    // Named in refusals, so a message says which of several date fields it means.
    void setCaption(const QString& caption) { m_caption = caption; }

Q_SIGNALS:
    void dateChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // nullopt when the text is refused.
    std::optional<QDate> read() const;
    void refuse();

    QDate m_date;
    QString m_shown; // the text last shown for m_date
    bool m_required = false;
    MessagePort* m_port = nullptr;
    QString m_caption;
};

} // namespace orv::ui
