#include "ui/TfrmUzivatele.h"

#include "core/UserCard.h"
#include "ui/Command.h"
#include "ui/QueryModel.h"
#include "ui/TfrmDetailUzivatele.h"
#include "ui/WindowRules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orv::ui {

TfrmUzivatele::TfrmUzivatele(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session), m_users(session.global, usersListSql()) {
    setObjectName(QStringLiteral("TfrmUzivatele"));
    setWindowTitle(QStringLiteral("Seznam uživatelů"));
    resize(520, 380);
    m_users.open();
    m_model = new QueryModel(m_users,
                             {{QStringLiteral("Jmeno"), QStringLiteral("Jméno uživatele")},
                              {QStringLiteral("Konfigurace"), QStringLiteral("Profil")}},
                             this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("grUzivatele"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setColumnWidth(0, 280);

    auto* buttons = new QVBoxLayout;
    auto makeButton = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* add = makeButton("btnPridat", QStringLiteral("Přidat"));
    m_edit = makeButton("btnOpravit", QStringLiteral("Opravit"));
    m_delete = makeButton("btnVyjmout", QStringLiteral("Vyjmout"));
    buttons->addStretch();
    QPushButton* close = makeButton("btnZavrit", QStringLiteral("Zavřít"));
    MessagePort& port = *m_session.port;
    connectOnce(add, guarded(port, [this] { edit(true); }));
    connectOnce(m_edit, guarded(port, [this] { edit(false); }));
    connectOnce(m_delete, guarded(port, [this] { remove(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    deleteKeyPresses(m_view, m_delete);
    connect(m_view, &QTableView::doubleClicked, this, guarded(port, [this] {
                if (m_edit->isEnabled())
                    edit(false);
            }));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    refresh();
}

TfrmUzivatele::~TfrmUzivatele() = default;

void TfrmUzivatele::ShowUsers(Session& session, QWidget* parent) {
    if (!MayShowUsers(session))
        return;
    TfrmUzivatele window(session, parent);
    window.exec();
}

void TfrmUzivatele::refresh() {
    const int row = m_users.position();
    m_model->reset();
    if (row >= 0)
        m_view->selectRow(row);
    m_edit->setEnabled(!m_users.isEmpty());
    m_delete->setEnabled(!m_users.isEmpty());
}

void TfrmUzivatele::syncFromView() {
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        m_users.setPosition(current.row());
}

void TfrmUzivatele::edit(bool isNew) {
    syncFromView();
    TfrmDetailUzivatele card(m_session, this);
    EditUser(m_session, m_users, isNew, card);
    refresh();
}

void TfrmUzivatele::remove() {
    syncFromView();
    DeleteUser(m_session, m_users);
    refresh();
}

} // namespace orv::ui
