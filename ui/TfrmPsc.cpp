#include "ui/TfrmPsc.h"

#include "addressbook/Grids.h"
#include "ui/AddressGrids.h"
#include "ui/Command.h"
#include "ui/ListGridBinder.h"
#include "ui/PriceListModel.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace orv::addressbook;

namespace orv::ui {

TfrmPsc::TfrmPsc(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmPsc"));
    setWindowTitle(QStringLiteral("Seznam PSČ"));
    setSizeGripEnabled(true);
    resize(420, 520);
}

Outcome TfrmPsc::showList(PostalCodeList& list) {
    m_list = &list;
    m_ok = commandButton(this, "btnOK", QStringLiteral("OK"));
    QPushButton* cancel = commandButton(this, "btnStorno", QStringLiteral("Storno"));
    QPushButton* add = commandButton(this, "btnPridat", QStringLiteral("Přidat"));
    m_edit = commandButton(this, "btnOpravit", QStringLiteral("Opravit"));
    m_delete = commandButton(this, "btnVyjmout", QStringLiteral("Vyjmout"));
    QPushButton* refresh = commandButton(this, "btnObnovit", QStringLiteral("Obnovit"));
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {add, m_edit, m_delete, refresh})
        commands->addWidget(b);
    commands->addStretch(1);

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("grPsc"));
    m_model = new PriceListModel(list.query(), PostalCodeColumns(), this);
    m_grid->setModel(m_model);
    ApplyColumnWidths(m_grid, PostalCodeColumns());
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_find = new FindBox(this, "edtHledat", m_grid);
    for (std::size_t i = 0; i < PostalCodeColumns().size(); ++i)
        if (PostalCodeColumns()[i].fieldName.toUpper() == list.sortField())
            MoveSortedSection(m_grid, static_cast<int>(i), 0);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(m_find, 0, Qt::AlignLeft);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    const auto cmd = [this](auto command) { return guarded(m_port, std::move(command)); };
    connectOnce(m_ok, cmd([this] {
                    if (m_list->ok())
                        accept();
                }));
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connectOnce(add, cmd([this] { m_list->add(); }));
    connectOnce(m_edit, cmd([this] { m_list->edit(); }));
    connectOnce(m_delete, cmd([this] { m_list->remove(); }));
    connectOnce(refresh, cmd([this] { m_list->refresh(); }));
    for (const auto& [name, key, button] :
         {std::tuple{"acPridat", QKeySequence(Qt::ALT | Qt::Key_P), add},
          std::tuple{"acOpravit", QKeySequence(Qt::ALT | Qt::Key_O), m_edit}}) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        addAction(a);
        QPushButton* b = button;
        connect(a, &QAction::triggered, this, [b] {
            if (b->isEnabled())
                b->click();
        });
    }
    underlineAltLetter(add, QLatin1Char('P'));
    underlineAltLetter(m_edit, QLatin1Char('O'));
    deleteKeyPresses(m_grid, m_delete);
    // Postal codes carry no marks: the rows need no IDs.
    m_binder =
        new ListGridBinder(this, m_port, m_grid, m_find, PostalCodeColumns(), [](int) { return qint64(0); },
                           {.setCurrentRow = [this](int row) { m_list->setCurrentRow(row); },
                            .sort =
                                [this](const QString& field) {
                                    m_list->sort(field);
                                    return true;
                                },
                            .find = [this](const QString& text) { m_list->find(text); },
                            .activate = [this] { activate(); }});
    rowsChanged();
    m_grid->setFocus();
    return QDialog::exec() == QDialog::Accepted ? Outcome::Chosen : Outcome::Closed;
}

void TfrmPsc::rowsChanged() {
    if (!m_list)
        return;
    m_binder->rowsChanged(m_list->query(), [this] { m_model->reset(); });
    updateButtons();
}

void TfrmPsc::updateButtons() {
    const PostalCodeButtons b = m_list->buttons();
    m_ok->setEnabled(b.okEnabled);
    m_edit->setEnabled(b.editEnabled);
    m_delete->setEnabled(b.deleteEnabled);
}

void TfrmPsc::activate() {
    if (m_list->activate())
        accept();
}

void TfrmPsc::reject() {
    if (m_binder)
        m_binder->closeFind();
    QDialog::reject();
}

TfrmPscDetail::TfrmPscDetail(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmPscDetail"));
    setWindowTitle(QStringLiteral("Detail PSČ"));
    m_psc = new QLineEdit(this);
    m_psc->setObjectName(QStringLiteral("edtPsc"));
    m_psc->setMaxLength(10);
    m_misto = new QLineEdit(this);
    m_misto->setObjectName(QStringLiteral("edtMisto"));
    m_misto->setMaxLength(50);
    m_misto->setMinimumWidth(260);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("PSČ"), m_psc);
    form->addRow(QStringLiteral("Místo"), m_misto);
    QHBoxLayout* bottom = okCancelRow(this, &m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(bottom);
}

bool TfrmPscDetail::showDetail(PostalCodeDetail& detail) {
    m_detail = &detail;
    m_psc->setText(detail.psc);
    m_misto->setText(detail.misto);
    m_ok->setEnabled(detail.okEnabled);
    m_psc->setFocus();
    return QDialog::exec() == QDialog::Accepted;
}

void TfrmPscDetail::accept() {
    if (!m_detail || !m_detail->okEnabled)
        return;
    bool ok = false;
    runCommand(m_port, [&] {
        m_detail->psc = m_psc->text();
        m_detail->misto = m_misto->text();
        ok = !m_detail->check || m_detail->check(*m_detail);
        // The code is shown as it will be stored.
        m_psc->setText(m_detail->psc);
    });
    if (ok)
        QDialog::accept();
}

} // namespace orv::ui
