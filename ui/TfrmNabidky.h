#pragma once

#include "core/Session.h"
#include "core/UserSettings.h"
#include "offers/OfferList.h"
#include "ui/ListWindow.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QPushButton;

namespace orv::ui {

class PrintService;

using offers::OfferListBrowser;
using offers::OfferListWindow;


// The rows of the offer list in the grid's default columns, read from the
// query when drawn: texts as offers::OfferCellText gives them, the text
// colour and font by state, marks through MarkedRole.
class OfferListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    OfferListModel(OfferListBrowser& browser, Session& session, QObject* parent = nullptr);

    void reset();
    qint64 idAt(int row) const;
    const std::vector<GridColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The day "expired" is measured against; today unless a test sets it.
    QDate today;

private:
    QVariant cell(const QModelIndex& index, int role) const;

    OfferListBrowser& m_browser;
    Session& m_session;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_indexes; // query column of each grid column
};

// The offer list "Seznam nabídek" over the session's offer list logic: the
// grid coloured by state with marks, sorting by a title click, the find
// box, the legend and every command.  Created once; it binds its placement,
// grid layout, sort, current offer and legend to the user settings given.
class TfrmNabidky : public ListWindow, public OfferListWindow {
    Q_OBJECT
public:
    TfrmNabidky(Session& session, UserSettings* settings = nullptr, QWidget* parent = nullptr);
    ~TfrmNabidky() override;

    // The offer card and its dialogs; a null card hides "Přidat", "Opravit"
    // and "Kopírovat".
    void setOfferViews(const offers::OfferViews& views);

    // "Nabídky" of the main window.
    Outcome OpenOfferList();
    OfferListBrowser& browser() { return m_browser; }
    OfferListModel* model() const { return m_model; }

    // OfferListWindow
    using QDialog::exec;
    void exec(OfferListBrowser& browser) override;
    void rowsChanged() override;
    void marksChanged() override;
    void buttonsChanged() override;

    // The filter dialog and the sums while the list is shown (tests drive them).
    std::function<void(class TfrmNabFiltr&)> onFilterShown;
    std::function<void(class TfrmSoucetCen&)> onSumsShown;

private:
    class Views;
    void build();
    QFrame* buildLegend();
    void bindSettings();
    // Widens the columns of numbers, dates and amounts to their widest value.
    void fitColumns();

    Session& m_session;
    UserSettings* m_settings;
    OfferListBrowser& m_browser;
    std::unique_ptr<Views> m_views;
    offers::OfferViews m_offerViews;
    OfferListModel* m_model = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_filter = nullptr;
    QPushButton* m_other = nullptr;
    QCheckBox* m_legendBox = nullptr;
    QFrame* m_legend = nullptr;
};

} // namespace orv::ui
