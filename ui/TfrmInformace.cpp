#include "ui/TfrmInformace.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

TfrmInformace::TfrmInformace(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmInformace"));
    setWindowTitle(QStringLiteral("Informace"));
    resize(560, 380);
    auto* layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("reInformace"));
    m_text->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
}

void TfrmInformace::setContent(const QString& heading, const QStringList& lines) {
    QString text = heading + QStringLiteral("\n\n");
    for (const QString& line : lines)
        text += QStringLiteral("• ") + line + QLatin1Char('\n');
    m_text->setPlainText(text);
}

QString TfrmInformace::text() const { return m_text->toPlainText(); }

} // namespace orv::ui
