#pragma once

#include "core/GridColumns.h"
#include "core/ListBrowser.h"
#include "core/Messages.h"
#include "core/Outcome.h"
#include "core/db/Query.h"

#include <QSet>
#include <QString>

#include <functional>

namespace orv {
struct Session;
}

namespace orv::addressbook {

// "602 00" -> "60200": every space removed.
QString NormalizePostalCode(const QString& text);

// The town of the first Mista row whose PSC is the trimmed code without
// spaces; empty for an empty or unknown code.  The code is a bound value.
QString LookupTown(Session& session, const QString& code);

// The town field after the postal-code field was left: filled from the
// postal codes only while it is empty and the code is not.
QString TownAfterPostalCode(Session& session, const QString& code, const QString& town);

// The postal-code detail "Detail PSČ".
struct PostalCodeDetail {
    QString psc;
    QString misto;
    bool okEnabled = true; // false while another workstation edits the row
    // OK: the code trimmed and without spaces (shown so in the field), both
    // fields filled, else "Musíte vyplnit PSČ a Místo."; false keeps the
    // dialog open.
    std::function<bool(PostalCodeDetail&)> check;
};
bool CheckPostalCodeDetail(PostalCodeDetail& detail, MessagePort& port);

class PostalCodeList;

// Pick chooses a row (Enter and a double click choose); Maintain edits it.
enum class PostalCodeListMode { Maintain = 0, Pick = 1 };

class PostalCodeListView {
public:
    virtual ~PostalCodeListView() = default;
    // Modal: Chosen after OK (pick mode: Enter and double click choose), Closed.
    virtual Outcome exec(PostalCodeList& list) = 0;
    virtual void rowsChanged() {}
};
class PostalCodeDetailView {
public:
    virtual ~PostalCodeDetailView() = default;
    virtual bool exec(PostalCodeDetail& detail) = 0;
};

struct PostalCodeButtons {
    bool okEnabled = false;
    bool editEnabled = false;
    bool deleteEnabled = false;
};

// The postal-code list "Seznam PSČ" over Mista of the shared database.  The
// query is the shared one: after OK in pick mode its current row holds the
// chosen PSC and Misto.  The current ID and the sort field are remembered
// until the program ends.
class PostalCodeList {
public:
    explicit PostalCodeList(Session& session);

    void setViews(PostalCodeListView* window, PostalCodeDetailView* detail) {
        m_window = window;
        m_detail = detail;
    }

    // Chosen after OK, Closed.
    Outcome ShowPostalCodes(PostalCodeListMode mode, bool closeAfter);
    PostalCodeListMode mode() const { return m_mode; }

    db::Query& query() { return m_query; }
    const std::vector<GridColumn>& columns() const;
    const QString& sortField() const { return m_list.sortField(); }
    qint64 rememberedId() const { return m_list.rememberedId(); }
    qint64 currentId() const;
    // The list state the window's grid binds to.
    ListBrowser& list() { return m_list; }

    void setCurrentRow(int row);
    void sort(const QString& field);
    bool find(const QString& text);
    PostalCodeButtons buttons() const;

    // Enter or a double click: true when the window closes with Chosen.
    bool activate();
    bool ok();
    void add();
    void edit();
    void remove();
    void refresh();

    // The chosen row after OK.
    QString chosenPsc() const;
    QString chosenTown() const;

private:
    void open();
    void changed();

    Session& m_session;
    db::Query m_query;
    PostalCodeListView* m_window = nullptr;
    PostalCodeDetailView* m_detail = nullptr;
    ListBrowser m_list;
    PostalCodeListMode m_mode = PostalCodeListMode::Maintain;
};

// The session's postal-code list.
PostalCodeList& PostalCodes(Session& session);

} // namespace orv::addressbook
