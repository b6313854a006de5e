#include "ui/TfrmKontakt.h"

#include "ui/Command.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace orv::addressbook;

namespace orv::ui {

namespace {

int maxLengthOf(const char* field) {
    for (const FieldDef& f : ContactFieldSpecs())
        if (qstrcmp(f.name, field) == 0)
            return f.maxLength;
    return 0;
}

QComboBox* titleList(QWidget* parent, const char* name, const QStringList& titles, int maxLength) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(titles);
    c->lineEdit()->setMaxLength(maxLength);
    c->setCurrentIndex(-1);
    return c;
}

} // namespace

TfrmKontakt::TfrmKontakt(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmKontakt"));
    setWindowTitle(QStringLiteral("Kontakt adresy"));
    const auto edit = [this](const char* field) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edt") + QLatin1String(field));
        if (const int max = maxLengthOf(field))
            e->setMaxLength(max);
        m_edits.insert(QLatin1String(field), e);
        return e;
    };

    // Tab follows the order of creation: each field is made where it stands.
    m_titleBefore = titleList(this, "cbxTitulPred", TitlesBeforeName(), maxLengthOf("TitulPred"));
    auto* person = new QFormLayout;
    person->addRow(QStringLiteral("Titul před"), m_titleBefore);
    person->addRow(QStringLiteral("Příjmení"), edit("Prijmeni"));
    person->addRow(QStringLiteral("Jméno"), edit("Jmeno"));
    m_titleAfter = titleList(this, "cbxTitulZa", TitlesAfterName(), maxLengthOf("TitulZa"));
    person->addRow(QStringLiteral("Titul za"), m_titleAfter);
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("memPoznamka"));
    m_note->setTabChangesFocus(true);
    m_note->setMaximumHeight(70);
    person->addRow(QStringLiteral("Poznámka"), m_note);
    m_primary = new QCheckBox(QStringLiteral("primární kontakt (zobrazí se v nabídce)"), this);
    m_primary->setObjectName(QStringLiteral("chkZobrazit"));
    person->addRow(QString(), m_primary);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("gbSpojeni"));
    auto* contact = new QFormLayout(group);
    contact->addRow(QStringLiteral("Ulice"), edit("Ulice"));
    QLineEdit* psc = edit("PSC");
    QPushButton* pscPick = smallButton(group, "btnPSC", QStringLiteral("..."));
    auto* pscRow = new QHBoxLayout;
    pscRow->addWidget(psc, 1);
    pscRow->addWidget(pscPick);
    contact->addRow(QStringLiteral("PSČ"), pscRow);
    contact->addRow(QStringLiteral("Místo"), edit("Misto"));
    contact->addRow(QStringLiteral("Telefon"), edit("Telefon"));
    contact->addRow(QStringLiteral("Mobil"), edit("Mobil"));
    QLineEdit* email = edit("Email");
    QPushButton* mail = smallButton(group, "btnEmail", QStringLiteral("@"));
    auto* mailRow = new QHBoxLayout;
    mailRow->addWidget(email, 1);
    mailRow->addWidget(mail);
    contact->addRow(QStringLiteral("E-mail"), mailRow);
    contact->addRow(QStringLiteral("Funkce"), edit("Funkce"));

    QHBoxLayout* bottom = okCancelRow(this);

    auto* columns = new QHBoxLayout;
    columns->addLayout(person, 1);
    columns->addWidget(group, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(bottom);

    connect(pscPick, &QPushButton::clicked, this, [this] {
        run([this] {
            if (m_dialog->pickPostalCode)
                m_dialog->pickPostalCode(m_dialog->row);
        });
    });
    connect(psc, &QLineEdit::editingFinished, this, [this] {
        run([this] {
            if (m_dialog->townAfterPostalCode)
                m_dialog->row.text[QStringLiteral("Misto")] = m_dialog->townAfterPostalCode(
                    m_dialog->row.value(QStringLiteral("PSC")), m_dialog->row.value(QStringLiteral("Misto")));
        });
    });
    connect(mail, &QPushButton::clicked, this, [this] {
        run([this] {
            if (m_dialog->sendMail)
                m_dialog->sendMail(m_dialog->row.value(QStringLiteral("Email")));
        });
    });
}

template <class F> void TfrmKontakt::run(F&& command) {
    if (!m_dialog)
        return;
    runCommand(m_port, [&] {
        store();
        command();
        load();
    });
}

bool TfrmKontakt::showContact(ContactDialog& dialog) {
    m_dialog = &dialog;
    load();
    (dialog.row.value(QStringLiteral("Prijmeni")).isEmpty() ? static_cast<QWidget*>(m_titleBefore)
                                                            : m_edits.value(QStringLiteral("Prijmeni")))
        ->setFocus();
    return QDialog::exec() == QDialog::Accepted;
}

void TfrmKontakt::accept() {
    if (!m_dialog)
        return;
    bool ok = false;
    runCommand(m_port, [&] {
        store();
        ok = !m_dialog->check || m_dialog->check(m_dialog->row);
    });
    if (!ok) {
        m_edits.value(QStringLiteral("Prijmeni"))->setFocus();
        return;
    }
    QDialog::accept();
}

void TfrmKontakt::load() {
    const ContactRow& row = m_dialog->row;
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
        if (it.value()->text() != row.value(it.key()))
            it.value()->setText(row.value(it.key()));
    m_titleBefore->setEditText(row.value(QStringLiteral("TitulPred")));
    m_titleAfter->setEditText(row.value(QStringLiteral("TitulZa")));
    if (m_note->toPlainText() != row.value(QStringLiteral("Poznamka")))
        m_note->setPlainText(row.value(QStringLiteral("Poznamka")));
    m_primary->setChecked(row.zobrazit);
}

void TfrmKontakt::store() {
    ContactRow& row = m_dialog->row;
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
        row.text[it.key()] = it.value()->text();
    row.text[QStringLiteral("TitulPred")] = m_titleBefore->currentText();
    row.text[QStringLiteral("TitulZa")] = m_titleAfter->currentText();
    row.text[QStringLiteral("Poznamka")] = m_note->toPlainText();
    row.zobrazit = m_primary->isChecked();
}

} // namespace orv::ui
