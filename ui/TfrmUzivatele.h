#pragma once

#include "core/Session.h"
#include "core/db/Query.h"

#include <QDialog>

class QPushButton;
class QTableView;

namespace orv::ui {

class QueryModel;

// "Seznam uživatelů": the users of all companies, for administrators.
class TfrmUzivatele : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUzivatele(Session& session, QWidget* parent = nullptr);
    ~TfrmUzivatele() override;

    // Opens the window modally when the user may (administrators only).
    static void ShowUsers(Session& session, QWidget* parent);

    db::Query& users() { return m_users; }

private:
    void refresh();
    void syncFromView();
    void edit(bool isNew);
    void remove();

    Session& m_session;
    db::Query m_users;
    QueryModel* m_model;
    QTableView* m_view;
    QPushButton* m_edit;
    QPushButton* m_delete;
};

} // namespace orv::ui
