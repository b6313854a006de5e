#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace orv::ui {

// "Informace": several findings at once — a heading, an empty line, and one
// "• " line per finding.
class TfrmInformace : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInformace(QWidget* parent = nullptr);
    void setContent(const QString& heading, const QStringList& lines);
    QString text() const;

private:
    QPlainTextEdit* m_text;
};

} // namespace orv::ui
