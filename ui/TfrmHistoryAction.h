#pragma once

#include "core/ActionHistory.h"
#include "core/Session.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableWidget;
class QWidget;

namespace orv::ui {

// "Historie akcí": the actions of one offer and a read-only view of the
// state each detailed action saved (header and items).
class TfrmHistoryAction : public QDialog, public HistoryView {
    Q_OBJECT
public:
    TfrmHistoryAction(Session& session, QWidget* parent = nullptr);

    bool showHistory(THistoryAction& history) override;

    // The history of one offer, as the offer list and the offer card call it.
    static bool ShowHistory(Session& session, HistoryObject object, qint64 objectId,
                            QWidget* parent = nullptr);

    // Loads the preview of the list's row (what a change of the selection does).
    void selectAction(int row);
    // Shows or hides the purchase price and the profit sums.
    void applyPurchasePriceVisibility();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The list's columns as wide as their content; the description also fills the rest.
    void fitListColumns();
    void fill(const HistoryListRow& action, const HistorySnapshot& snapshot);

    Session& m_session;
    THistoryAction* m_history = nullptr;
    QTableWidget* m_list;
    QStackedWidget* m_detail;
    QLabel* m_caption;
    QTableWidget* m_items;
    QWidget* m_purchaseRow;
    QWidget* m_profitRow;
    QList<QLineEdit*> m_sums;
};

} // namespace orv::ui
