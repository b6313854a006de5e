#pragma once

// "Karta nabídky": the modal editing window of one offer over the working
// copy the offer logic hands it.  The card's rules are offers::OfferCard;
// this window draws the copy, reads its fields and passes every command on.

#include "core/Session.h"
#include "offers/OfferCard.h"
#include "offers/Views.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QTextEdit;
class QToolButton;

namespace orv::ui {

class DateEdit;
class FindBox;
class GridFooter;

// What the card reaches outside the offer.  An unset service hides its
// command.
struct OfferCardServices {
    // The price list in pick mode: the chosen item and the marked ones
    // (Zasoby.ID), empty when the user cancelled.
    std::function<std::vector<qint64>()> pickPriceListItems;
    // Called when the card closes: ends the series of price-list picks.
    std::function<void()> endPicks;
    // The address list in pick mode: the chosen address's ID.
    std::function<std::optional<qint64>()> pickAddress;
    // The linked address read-only.
    std::function<void(qint64 id)> showAddress;
    // The template list for choosing.
    std::function<std::optional<offers::TemplateTexts>()> pickTemplate;
    // The price-level list for choosing.
    std::function<std::optional<QString>(const QString& current)> pickLevel;
};

class TfrmZasoby;
class TfrmAdresar;

// The services as the program offers them: the price-list and address
// windows in pick mode, the template list and the price-level list.  A null
// window leaves its command out.
OfferCardServices StandardOfferCardServices(Session& session, TfrmZasoby* priceList, TfrmAdresar* addressList,
                                            QWidget* parent);

// The item grid's model over the working copy's rows.
class OfferItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        int width;
        bool sortable;
    };
    static const std::vector<Column>& Columns(); // C, N, I, then the catalogue

    explicit OfferItemModel(offers::OfferCard& card, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset();
    void setPurchaseVisible(bool on) { m_purchase = on; }

private:
    offers::OfferCard& m_card;
    bool m_purchase = true;
};

class TfrmNabidkaKart : public QDialog, private offers::OfferCardPanels {
    Q_OBJECT
public:
    TfrmNabidkaKart(Session& session, OfferCardServices services, QWidget* parent = nullptr);
    ~TfrmNabidkaKart() override;

    // Shows the copy; true on a confirmed OK (the copy holds every field).
    bool run(offers::OfferWorkingCopy& copy);

    void accept() override;
    void reject() override;

    // Called once the window is built and filled, just before it shows.
    std::function<void()> beforeShow;

    // The desktop calculator the card starts, or empty when none is found.
    static QString CalculatorProgram();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // OfferCardPanels
    bool editItem(offers::ItemDialogData& data) override;
    bool editHeading(offers::OfferItemRow& row, bool heading) override;
    std::optional<offers::CardAddress> pickAddress() override;
    std::optional<offers::TemplateTexts> pickTemplate() override;
    std::optional<QString> pickLevel(const QString& current) override;
    void reprice(offers::OfferWorkingCopy& copy, bool useItemLevel, bool ignoreMarks) override;
    void showChanges() override { refreshHeaderState(); }

    void build();
    QWidget* buildHeader();
    QWidget* buildItems();
    QWidget* buildTotals();
    QWidget* buildDocuments();
    void load();
    void storeHeader();
    void refreshItems();
    // F3: the offer's amounts by identifier; may mark the items.
    void showIdentifierBreakdown();
    void refreshTotals();
    // Ctrl+Q, here or in a window over the card: the program's purchase prices on or off.
    void togglePurchasePrices();
    void refreshHeaderState();
    // "Číslo dokladu": the automatic number's caption or the number.
    void showNumber();
    void refreshDocuments();
    void command(const std::function<void()>& f);
    void addFromPriceList();
    void addDocument(bool adding);
    void removeDocument();
    void openDocument();
    void startCalculator();
    void bulk(offers::BulkField field);
    void titleClicked(int section);
    void fieldEdited();
    void openSearch(const QString& text);
    void closeSearch();
    bool mayLeave();

    Session& m_session;
    MessagePort& m_port;
    OfferCardServices m_services;
    offers::OfferWorkingCopy* m_copy = nullptr;
    std::unique_ptr<offers::OfferCard> m_card;
    std::unique_ptr<OfferItemModel> m_model;
    std::unique_ptr<offers::OfferDialogs> m_dialogs;
    bool m_loading = false;
    bool m_confirmed = false;

    QTabWidget* m_pages;
    QSplitter* m_splitter;
    bool m_splitterPlaced = false;
    QLineEdit* m_doklad;
    QToolButton* m_releaseNumber;
    QLineEdit* m_popis;
    QComboBox* m_zpPlatby;
    QComboBox* m_doprava;
    QComboBox* m_stav;
    QLabel* m_stavMarker;
    QLineEdit* m_nadpis;
    DateEdit* m_datVystaveni;
    DateEdit* m_datPlatnosti;
    DateEdit* m_datVyrizeni;
    QLineEdit* m_adrNazev;
    QLineEdit* m_adrUlice;
    QLineEdit* m_adrPsc;
    QLineEdit* m_adrMisto;
    QLineEdit* m_adrKontakt;
    QLineEdit* m_adrICO;
    QLineEdit* m_adrDIC;
    QToolButton* m_chooseAddress;
    QToolButton* m_addressDetail;
    QTextEdit* m_textPred;
    QTextEdit* m_textZa;
    QPlainTextEdit* m_poznamka;
    QListWidget* m_documents;
    FindBox* m_findDocument = nullptr;
    QToolButton* m_fontButton;
    QTableView* m_grid;
    QLabel* m_marked;
    QCheckBox* m_sumMarked;
    GridFooter* m_footer;
    QLineEdit* m_search = nullptr; // the grid's search box while open
    int m_searchColumn = -1;
    QLabel* m_celkemBez;
    QLabel* m_celkemS;
    QLabel* m_zisk;
    QLabel* m_celkemZaokr;
    QLabel* m_celkemNC;
    QList<QWidget*> m_purchaseTotals; // "Celkový zisk", "Celkem nákupní cena" and their values
    QLineEdit* m_level;
    QCheckBox* m_levelFromAddress;
    QToolButton* m_chooseLevel;
    QToolButton* m_clearLevel;
    QPushButton* m_ok;
};

// The offer logic's card view: a new TfrmNabidkaKart for every offer.
class QtOfferCard : public offers::OfferCardView {
public:
    QtOfferCard(Session& session, OfferCardServices services, QWidget* parent)
        : m_session(session), m_services(std::move(services)), m_parent(parent) {}
    bool exec(offers::OfferWorkingCopy& copy) override;
    // Called with the window once it is built, before it is shown (tests).
    std::function<void(TfrmNabidkaKart&)> opened;

private:
    Session& m_session;
    OfferCardServices m_services;
    QWidget* m_parent;
};

} // namespace orv::ui
