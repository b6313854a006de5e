#include "ui/TfrmNabidky.h"

#include "addressbook/AddressBook.h"
#include "offers/Grids.h"
#include "ui/AddressGrids.h"
#include "ui/Command.h"
#include "ui/GridLayout.h"
#include "ui/OfferListDialogs.h"
#include "ui/PriceListModel.h"
#include "ui/PrintService.h"
#include "ui/TfrmHistoryAction.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>

using namespace orv::offers;

namespace orv::ui {

namespace {

constexpr int kStateRole = Qt::UserRole + 10;

QWidget* ownerOf(QWidget* fallback) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : fallback;
}

// Text colour of a state, and the background of the selected row.
QColor stateText(int state) {
    switch (state) {
    case 0:
        return QColor(0, 0, 255);
    case 2:
        return QColor(255, 0, 255);
    case 3:
        return QColor(0, 128, 0);
    case 4:
    case 5:
    case 6:
        return QColor(255, 0, 0);
    default:
        return QColor(0, 0, 0);
    }
}

QColor stateSelected(int state) {
    switch (state) {
    case 0:
        return QColor(0, 0, 255);
    case 2:
        return QColor(128, 0, 128);
    case 3:
        return QColor(0, 128, 0);
    case 4:
    case 5:
    case 6:
        return QColor(128, 0, 0);
    default:
        return QColor(0, 0, 128);
    }
}

// The state's colours over the grid's own drawing: its text colour, or its
// background when the row is the current one; marked rows grey (navy when
// current).
class OfferRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int state = index.data(kStateRole).toInt();
        const bool current = index.data(PriceListModel::CurrentRole).toBool();
        const bool marked = index.data(PriceListModel::MarkedRole).toBool();
        option->state &= ~QStyle::State_Selected;
        option->state &= ~QStyle::State_HasFocus;
        if (marked) {
            option->backgroundBrush = current ? QColor(0, 0, 128) : QColor(192, 192, 192);
            option->palette.setColor(QPalette::Text, current ? QColor(Qt::white) : stateText(state));
        } else if (current) {
            option->backgroundBrush = stateSelected(state);
            option->palette.setColor(QPalette::Text, Qt::white);
        } else {
            option->palette.setColor(QPalette::Text, stateText(state));
        }
    }
};

} // namespace

// --- model --------------------------------------------------------------------------

OfferListModel::OfferListModel(OfferListBrowser& browser, Session& session, QObject* parent)
    : QAbstractTableModel(parent), m_browser(browser), m_session(session),
      m_columns(OfferListGrid().columns) {
    reset();
}

void OfferListModel::reset() {
    beginResetModel();
    m_indexes.clear();
    const db::Query& q = m_browser.offers();
    for (const GridColumn& c : m_columns)
        m_indexes.push_back(q.isOpen() ? q.columnIndex(c.fieldName) : -1);
    endResetModel();
}

qint64 OfferListModel::idAt(int row) const {
    const db::Query& q = m_browser.offers();
    if (row < 0 || row >= rowCount())
        return 0;
    const int c = q.columnIndex(QStringLiteral("ID"));
    return c < 0 ? 0 : q.field(row, c).toInt();
}

int OfferListModel::rowCount(const QModelIndex& parent) const {
    const db::Query& q = m_browser.offers();
    return parent.isValid() || !q.isOpen() ? 0 : q.rowCount();
}

int OfferListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant OfferListModel::data(const QModelIndex& index, int role) const {
    // Runs inside painting, where nothing may throw.
    try {
        return cell(index, role);
    } catch (const std::exception&) {
        return {};
    }
}

QVariant OfferListModel::cell(const QModelIndex& index, int role) const {
    const db::Query& q = m_browser.offers();
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int row = index.row();
    const int source = m_indexes[static_cast<std::size_t>(index.column())];
    if (source < 0 || source >= q.rows().columnCount())
        return {};
    const QString& field = m_columns[static_cast<std::size_t>(index.column())].fieldName;
    auto look = [&] {
        return OfferRowStyle(static_cast<int>(q.field(row, QStringLiteral("IDStav")).toInt()),
                             q.field(row, QStringLiteral("DatPlatnosti")),
                             today.isValid() ? today : QDate::currentDate());
    };
    switch (role) {
    case Qt::DisplayRole:
        return OfferCellText(q, row, source, m_session.purchasePricesVisible);
    case Qt::TextAlignmentRole: {
        const bool number = field.startsWith(QLatin1String("Celkem")) || field == QLatin1String("Zisk");
        if (number)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (field == QLatin1String("Zamek"))
            return QVariant(Qt::AlignCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole:
        return stateText(look().state);
    case Qt::FontRole: {
        const OfferRowLook l = look();
        if (!l.expired && !l.struck)
            return {};
        QFont font;
        font.setBold(l.expired);
        font.setStrikeOut(l.struck);
        return font;
    }
    case kStateRole:
        return look().state;
    case PriceListModel::MarkedRole:
        return m_browser.isMarked(idAt(row));
    case PriceListModel::CurrentRole:
        return row == q.position();
    default:
        return {};
    }
}

QVariant OfferListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount()) {
        const GridColumn& c = m_columns[static_cast<std::size_t>(section)];
        if (role == Qt::DisplayRole)
            return c.title;
        if (role == FieldNameRole)
            return c.fieldName;
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// --- window -------------------------------------------------------------------------

// The filter and sums dialogs, made afresh over the window active when they open.
class TfrmNabidky::Views : public offers::OfferFilterView, public offers::OfferSumsView {
public:
    Views(TfrmNabidky& owner) : m_owner(owner) {}

    bool exec(OfferFilter& filter, const std::function<bool(const OfferFilter&)>& check) override {
        TfrmNabFiltr dialog(*m_owner.m_session.port, ownerOf(&m_owner));
        Session& session = m_owner.m_session;
        dialog.pickAddress = [&session]() -> std::optional<TfrmNabFiltr::ChosenAddress> {
            addressbook::AddressBook& book = addressbook::AddressBookOf(session);
            std::optional<TfrmNabFiltr::ChosenAddress> chosen;
            if (book.ShowAddressList(addressbook::AddressListMode::Pick, false) == Outcome::Chosen &&
                book.currentId() != 0)
                chosen = TfrmNabFiltr::ChosenAddress{
                    book.currentId(), book.addresses().field(QStringLiteral("Nazev")).toString()};
            book.addresses().close();
            return chosen;
        };
        if (m_owner.onFilterShown) {
            QMetaObject::invokeMethod(
                &dialog, [this, &dialog] { m_owner.onFilterShown(dialog); }, Qt::QueuedConnection);
        }
        return dialog.exec(filter, check);
    }
    void exec(const OfferSums& sums) override {
        TfrmSoucetCen dialog(ownerOf(&m_owner));
        if (m_owner.onSumsShown) {
            QMetaObject::invokeMethod(
                &dialog, [this, &dialog] { m_owner.onSumsShown(dialog); }, Qt::QueuedConnection);
        }
        dialog.exec(sums);
    }

private:
    TfrmNabidky& m_owner;
};

TfrmNabidky::TfrmNabidky(Session& session, UserSettings* settings, QWidget* parent)
    : ListWindow("TfrmNabidky", QStringLiteral("Seznam nabídek"), QSize(1200, 640), parent),
      m_session(session), m_settings(settings), m_browser(OfferBrowser(session)),
      m_views(std::make_unique<Views>(*this)) {
    setProperty("helpPage", QStringLiteral("pgSezNab.htm"));
    build();
    setOfferViews({});
    ApplyColumnWidths(m_grid, OfferListGrid().columns);
    if (m_settings)
        bindSettings();
}

TfrmNabidky::~TfrmNabidky() {
    // The session outlives the window: the logic must not call it any more.
    m_browser.setViews({});
}

void TfrmNabidky::setOfferViews(const offers::OfferViews& views) {
    m_offerViews = views;
    OfferListViews v;
    v.list = this;
    v.filter = m_views.get();
    v.sums = m_views.get();
    v.offer = m_offerViews;
    m_browser.setViews(v);
    buttonsChanged();
}

QFrame* TfrmNabidky::buildLegend() {
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("panLegenda"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(1);
    // Each line one rich-text label, so its width is measured as drawn.
    auto line = [&](int row, int col, const QString& styled, const QString& style, const QString& rest = {}) {
        const QString html = QStringLiteral("<span style=\"%1\">%2</span>%3")
                                 .arg(style, styled.toHtmlEscaped(),
                                      rest.isEmpty() ? QString() : QLatin1Char(' ') + rest.toHtmlEscaped());
        auto* l = new QLabel(html, frame);
        l->setTextFormat(Qt::RichText);
        // Room for the whole line: a rich-text label may measure itself a few pixels short.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(styled + QLatin1Char(' ') + rest) + 12);
        grid->addWidget(l, row, col);
    };
    line(0, 0, QStringLiteral("modrá - rozpracovaná nabídka (zatím neodeslaná)"),
         QStringLiteral("color:#0000ff"));
    line(1, 0, QStringLiteral("černá - vytištěná/odeslaná nabídka (čekáme na vyjádření odběratele)"),
         QStringLiteral("color:#000000"));
    line(2, 0, QStringLiteral("fialová - korekce (probíhá dodatečná úprava nabídky)"),
         QStringLiteral("color:#ff00ff"));
    line(3, 0, QStringLiteral("zelená - uzavřená nabídka (odběratel nabídku akceptoval)"),
         QStringLiteral("color:#008000"));
    line(0, 1, QStringLiteral("červená - zamítnutá nabídka nebo nabídka bez reakce"),
         QStringLiteral("color:#ff0000"));
    line(1, 1, QStringLiteral("červená přeškrtnutá"),
         QStringLiteral("color:#ff0000; text-decoration:line-through"),
         QStringLiteral("- stornovaná nabídka"));
    line(2, 1, QStringLiteral("tučné písmo"), QStringLiteral("font-weight:bold"),
         QStringLiteral("- prošlá (datum platnosti je nižší než dnešní)"));
    line(3, 1, QStringLiteral("záznamy se symbolem × ve sloupci [Z] označují zamknuté doklady"), QString());
    grid->setColumnStretch(2, 1);
    return frame;
}

void TfrmNabidky::build() {
    auto* commands = new QHBoxLayout;
    commands->setSpacing(4);
    m_add = commandButton(this, "btnPridat", QStringLiteral("Přidat"),
                          QStringLiteral("Přidat novou nabídku (Alt+P)"));
    m_edit = commandButton(this, "btnOpravit", QStringLiteral("Opravit"),
                           QStringLiteral("Opravit nabídku (Alt+O)"));
    m_copy = commandButton(this, "btnKopirovat", QStringLiteral("Kopírovat"),
                           QStringLiteral("Zkopírovat nabídku (Alt+K)"));
    m_delete =
        commandButton(this, "btnVyjmout", QStringLiteral("Vyjmout"), QStringLiteral("Vyjmout nabídku"));
    QPushButton* refresh = commandButton(this, "btnObnovit", QStringLiteral("Obnovit"),
                                         QStringLiteral("Refresh seznamu z databáze"));
    m_filter = commandButton(this, "btnFiltr", QStringLiteral("Filtr"), QStringLiteral("Filtr seznamu"));
    // Shown once the window has a print service.
    m_print =
        commandButton(this, "btnTisk", QStringLiteral("Tisk"), QStringLiteral("Tiskové sestavy (Alt+T)"));
    m_print->hide();
    // A command button with its menu, as in the price list and the address book.
    m_other = commandButton(this, "btnOstatni", QStringLiteral("Ostatní"), QString());
    auto* menu = new QMenu(m_other);
    menu->setObjectName(QStringLiteral("pmOstatni"));
    QAction* sums = menu->addAction(QStringLiteral("Součet"));
    sums->setObjectName(QStringLiteral("acSoucet"));
    QAction* history = menu->addAction(QStringLiteral("Historie akcí"));
    history->setObjectName(QStringLiteral("acHistorieAkci"));
    connect(history, &QAction::triggered, this, guarded(*m_session.port, [this] {
                TfrmHistoryAction::ShowHistory(m_session, HistoryObject::Offer, m_browser.currentId(), this);
            }));
    QAction* lock = menu->addAction(QStringLiteral("Uzamknout doklad"));
    lock->setObjectName(QStringLiteral("acUzamknout"));
    QAction* unlock = menu->addAction(QStringLiteral("Odemknout doklad"));
    unlock->setObjectName(QStringLiteral("acOdemknout"));
    m_other->setMenu(menu);
    QPushButton* close = commandButton(this, "btnZavrit", QStringLiteral("Zavřít"),
                                       QStringLiteral("Zavřít seznam nabídek (Esc)"));
    m_legendBox = new QCheckBox(QStringLiteral("Legenda"), this);
    m_legendBox->setObjectName(QStringLiteral("chbLegenda"));
    m_legendBox->setFocusPolicy(Qt::NoFocus);

    for (QWidget* w : std::initializer_list<QWidget*>{m_add, m_edit, m_copy, m_delete, refresh, m_filter,
                                                      m_print, m_other})
        commands->addWidget(w);
    commands->addStretch(1);
    commands->addWidget(m_legendBox);
    commands->addWidget(close);

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("grNabidky"));
    m_model = new OfferListModel(m_browser, m_session, this);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new OfferRowDelegate(m_grid));
    m_find = new FindBox(this, "edtHledat", m_grid);
    m_legend = buildLegend();

    layOut(commands, m_legend);

    const auto cmd = [this](auto command) { return guarded(*m_session.port, std::move(command)); };
    connectOnce(m_add, cmd([this] { m_browser.add(); }));
    connectOnce(m_edit, cmd([this] { m_browser.edit(); }));
    connectOnce(m_copy, cmd([this] { m_browser.copy(); }));
    connectOnce(m_delete, cmd([this] { m_browser.remove(); }));
    connectOnce(refresh, cmd([this] { m_browser.refresh(); }));
    connectOnce(m_filter, cmd([this] { m_browser.openFilter(); }));
    // Reports on one offer print the current one; list reports the marked or shown offers.
    connectOnce(m_print, cmd([this] {
                    if (m_printService)
                        m_printService->printOffers(m_browser.currentId());
                }));
    connect(sums, &QAction::triggered, this, cmd([this] { m_browser.sums(); }));
    connect(lock, &QAction::triggered, this, cmd([this] { m_browser.setLock(true); }));
    connect(unlock, &QAction::triggered, this, cmd([this] { m_browser.setLock(false); }));
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_legendBox, &QCheckBox::toggled, this, [this](bool on) {
        m_legend->setVisible(on);
        m_browser.setLegendShown(on);
    });
    for (const auto& [name, key, button] :
         {std::tuple{"acPridat", QKeySequence(Qt::ALT | Qt::Key_P), m_add},
          std::tuple{"acOpravit", QKeySequence(Qt::ALT | Qt::Key_O), m_edit},
          std::tuple{"acKopirovat", QKeySequence(Qt::ALT | Qt::Key_K), m_copy},
          std::tuple{"acTisk", QKeySequence(Qt::ALT | Qt::Key_T), m_print}}) {
        QPushButton* b = button;
        connect(keyAction(this, name, key), &QAction::triggered, this, [b] {
            if (b->isVisible() && b->isEnabled())
                b->click();
        });
    }
    // Ctrl+Q shows or hides the profit column's values.
    connect(keyAction(this, "acSHNC", QKeySequence(Qt::CTRL | Qt::Key_Q)), &QAction::triggered, this,
            cmd([this] { m_browser.togglePurchasePrices(); }));
    underlineAltLetter(m_add, QLatin1Char('P'));
    underlineAltLetter(m_edit, QLatin1Char('O'));
    underlineAltLetter(m_copy, QLatin1Char('K'));
    underlineAltLetter(m_print, QLatin1Char('T'));
    deleteKeyPresses(m_grid, m_delete);

    ListGridCommands list;
    list.setCurrentRow = [this](int row) { m_browser.setCurrentRow(row); };
    list.sort = [this](const QString& field) { return m_browser.sort(field); };
    list.find = [this](const QString& text) { m_browser.find(text); };
    list.activate = [this] {
        if (m_edit->isVisible() && m_edit->isEnabled())
            m_browser.edit();
    };
    list.isMarked = [this](qint64 id) { return m_browser.isMarked(id); };
    list.setMarked = [this](qint64 id, bool marked) { m_browser.setMarked(id, marked); };
    bindGrid(*m_session.port, OfferListGrid().columns, [this](int row) { return m_model->idAt(row); },
             std::move(list));
}

void TfrmNabidky::bindSettings() {
    BindWindowPlacement(*m_settings, PlacedWindow::OfferList, this);
    m_browser.attachSettings(*m_settings);
    m_settings->bind({[this] { ApplyGridLayout(m_grid, OfferListGrid(), *m_settings); },
                      [this] { StoreGridLayout(m_grid, OfferListGrid(), *m_settings); }});
    ApplyGridLayout(m_grid, OfferListGrid(), *m_settings);
}

Outcome TfrmNabidky::OpenOfferList() {
    return m_browser.OpenOfferList();
}

void TfrmNabidky::exec(OfferListBrowser&) {
    {
        const QSignalBlocker block(m_legendBox);
        m_legendBox->setChecked(m_browser.legendShown());
    }
    m_legend->setVisible(m_browser.legendShown());
    rowsChanged();
    QDialog::exec();
}

namespace {

// Columns whose values are read as a whole: numbers, dates, amounts, the lock mark.
bool readWhole(const QString& field) {
    return field == QLatin1String("Doklad") || field.startsWith(QLatin1String("Dat")) ||
           field.startsWith(QLatin1String("Celkem")) || field == QLatin1String("Zisk") ||
           field == QLatin1String("Zamek");
}

} // namespace

void TfrmNabidky::fitColumns() {
    // Expired offers are drawn bold: every value is measured in the bold font, so no row cuts it.
    QFont bold = m_grid->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int margin =
        2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1) + 2;
    const int rows = m_model->rowCount();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (!readWhole(m_model->columns()[static_cast<std::size_t>(c)].fieldName))
            continue;
        int widest = 0;
        for (int r = 0; r < rows; ++r)
            widest = std::max(widest, metrics.horizontalAdvance(m_model->index(r, c).data().toString()));
        // Wider columns stay as the user made them.
        if (rows > 0 && m_grid->columnWidth(c) < widest + margin)
            m_grid->setColumnWidth(c, widest + margin);
    }
}

void TfrmNabidky::rowsChanged() {
    showRows(m_browser.offers(), [this] {
        m_model->reset();
        fitColumns();
    });
    buttonsChanged();
}

void TfrmNabidky::marksChanged() {
    showMarks();
}

void TfrmNabidky::buttonsChanged() {
    const offers::OfferListButtons b = m_browser.buttons();
    for (QPushButton* card : {m_add, m_edit, m_copy})
        card->setVisible(b.cardCommands);
    m_edit->setEnabled(b.editEnabled);
    m_copy->setEnabled(b.editEnabled);
    m_delete->setEnabled(b.deleteEnabled);
    m_other->setEnabled(b.otherEnabled);
    m_print->setEnabled(b.otherEnabled);
    m_filter->setText(b.filterActive ? QStringLiteral("Filtr !") : QStringLiteral("Filtr"));
    QFont font = m_filter->font();
    font.setBold(b.filterActive);
    m_filter->setFont(font);
}

} // namespace orv::ui
