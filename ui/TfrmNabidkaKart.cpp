#include "ui/TfrmNabidkaKart.h"

#include "addressbook/AddressCard.h"
#include "addressbook/Desktop.h"
#include "core/DocumentLinks.h"
#include "core/Login.h"
#include "core/ProgramSettings.h"
#include "core/UserSettings.h"
#include "core/rtf/Rtf.h"
#include "offers/BulkOperations.h"
#include "offers/EditOffer.h"
#include "offers/Grids.h"
#include "ui/AddressGrids.h"
#include "ui/Command.h"
#include "ui/DateEdit.h"
#include "ui/DesktopServices.h"
#include "ui/GridFooter.h"
#include "ui/GridLayout.h"
#include "ui/IdentifierWindows.h"
#include "ui/OfferDialogs.h"
#include "ui/OfferItemDialogs.h"
#include "ui/PriceLevelWindows.h"
#include "ui/TemplateWindows.h"
#include "ui/TfrmAdresar.h"
#include "ui/TfrmHistoryAction.h"
#include "ui/TfrmOdkaz.h"
#include "ui/TfrmZasoby.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv::ui {

using offers::OfferItemRow;
using offers::OfferWorkingCopy;

namespace {

const ProgramSettings& settingsOf(const Session& session) {
    static const ProgramSettings defaults;
    return session.programSettings ? session.programSettings->values() : defaults;
}

QColor rgb(unsigned v) {
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// "Číslo dokladu": at most this many characters typed.
constexpr int kNumberLength = 10;

// What the window system adds around a window: its borders and the title bar.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

QLineEdit* field(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

QLabel* total(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(130);
    return l;
}

// Tints of the columns the eye looks for first.
QColor tintOf(const QString& field) {
    if (field == QLatin1String("PCSDPHMJ"))
        return QColor(0xE4, 0xE4, 0xE4);
    if (field == QLatin1String("PCSDPHPOL"))
        return QColor(0xDD, 0xE6, 0xF0);
    if (field == QLatin1String("ZiskPol"))
        return QColor(0xE2, 0xF4, 0xE2);
    if (field == QLatin1String("NakCena"))
        return QColor(0xFF, 0xFB, 0xDC);
    if (field == QLatin1String("NakCenaPol"))
        return QColor(0xFF, 0xEB, 0xD6);
    return QColor();
}

bool isPurchaseColumn(const QString& f) {
    return f == QLatin1String("NakCena") || f == QLatin1String("NakCenaPol") ||
           f == QLatin1String("ZiskMJ") || f == QLatin1String("ZiskPol") || f == QLatin1String("Marze") ||
           f == QLatin1String("Rabat");
}

} // namespace

// --- OfferItemModel ------------------------------------------------------

const std::vector<OfferItemModel::Column>& OfferItemModel::Columns() {
    static const std::vector<Column> columns = {
        {QStringLiteral("C"), QStringLiteral("C"), 22, false},
        {QStringLiteral("N"), QStringLiteral("N"), 22, false},
        {QStringLiteral("I"), QStringLiteral("I"), 22, false},
        {QStringLiteral("Popis"), QStringLiteral("Popis"), 261, true},
        {QStringLiteral("Katalog"), QStringLiteral("Katalog"), 124, true},
        {QStringLiteral("PCBDPHMJ"), QStringLiteral("Za m.j. bez DPH"), 112, false},
        {QStringLiteral("PCSDPHMJ"), QStringLiteral("Za m.j. s DPH"), 112, false},
        {QStringLiteral("PocetMJ"), QStringLiteral("Počet"), 80, false},
        {QStringLiteral("MJ"), QStringLiteral("m.j."), 64, false},
        {QStringLiteral("PCBDPHPOL"), QStringLiteral("Celkem bez DPH"), 112, false},
        {QStringLiteral("PCSDPHPOL"), QStringLiteral("Celkem s DPH"), 112, false},
        {QStringLiteral("SazbaDPH"), QStringLiteral("DPH %"), 48, false},
        {QStringLiteral("Sleva"), QStringLiteral("Sleva %"), 53, false},
        {QStringLiteral("Marze"), QStringLiteral("Marže %"), 64, false},
        {QStringLiteral("Rabat"), QStringLiteral("Rabat %"), 64, false},
        {QStringLiteral("NakCena"), QStringLiteral("Nák. cena za m.j."), 112, false},
        {QStringLiteral("NakCenaPol"), QStringLiteral("Celkem nák. cena"), 112, false},
        {QStringLiteral("ZiskMJ"), QStringLiteral("Zisk za m.j."), 90, false},
        {QStringLiteral("ZiskPol"), QStringLiteral("Celkem zisk"), 90, false},
        {QStringLiteral("CenHladina"), QStringLiteral("Hladina"), 90, false},
        {QStringLiteral("Identif"), QStringLiteral("Identifikátory"), 124, false},
        {QStringLiteral("Poradi"), QStringLiteral("# Pořadí"), 69, true},
    };
    return columns;
}

OfferItemModel::OfferItemModel(offers::OfferCard& card, QObject* parent)
    : QAbstractTableModel(parent), m_card(card) {}

int OfferItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_card.items().size());
}

int OfferItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Columns().size());
}

void OfferItemModel::reset() {
    beginResetModel();
    endResetModel();
}

QVariant OfferItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == FieldNameRole && section >= 0 && section < columnCount())
        return Columns()[section].field;
    if (orientation == Qt::Vertical) {
        // The left edge shows the marks.
        if (role == Qt::DisplayRole && section < rowCount())
            return m_card.items()[section].marked ? QStringLiteral("✔") : QString();
        return {};
    }
    if (role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return Columns()[section].title;
    return {};
}

QVariant OfferItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const OfferItemRow& row = m_card.items()[index.row()];
    const QString& f = Columns()[index.column()].field;
    const pricing::OfferItem& p = row.price;
    const bool textual = row.isHeadingOrText();
    switch (role) {
    case Qt::DecorationRole: {
        if (index.column() > 2)
            return {};
        // Made once: the style builds an icon anew on every call.
        static const QIcon icons[] = {QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                      QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                      QApplication::style()->standardIcon(QStyle::SP_DialogNoButton)};
        const bool shown[] = {row.CisloKarty > 0, row.Nakladova, row.IgnorHr};
        return shown[index.column()] ? QVariant(icons[index.column()]) : QVariant();
    }
    case Qt::FontRole:
        if (p.Nadpisova) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        if (row.Nakladova && !textual)
            return QColor(Qt::red);
        return {};
    case Qt::BackgroundRole: {
        if (row.marked)
            return QColor(0xC8, 0xC8, 0xC8);
        const QColor tint = tintOf(f);
        return tint.isValid() ? QVariant(tint) : QVariant();
    }
    case Qt::TextAlignmentRole:
        if (f == QLatin1String("Popis") || f == QLatin1String("Katalog") || f == QLatin1String("MJ") ||
            f == QLatin1String("CenHladina") || f == QLatin1String("Identif"))
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::DisplayRole:
        break;
    default:
        return {};
    }
    if (f == QLatin1String("Popis"))
        return row.Popis;
    if (f == QLatin1String("Poradi"))
        return row.Poradi;
    if (textual || f.size() == 1)
        return {};
    if (!m_purchase && isPurchaseColumn(f))
        return {};
    if (f == QLatin1String("Katalog"))
        return row.Katalog;
    if (f == QLatin1String("MJ"))
        return row.MJ;
    if (f == QLatin1String("CenHladina"))
        return row.CenHladina.isEmpty() ? QStringLiteral("<zákl. prodejní>") : row.CenHladina;
    if (f == QLatin1String("Identif"))
        return row.Identif;
    if (f == QLatin1String("PocetMJ"))
        return offers::FormatQuantity(p.PocetMJ);
    const std::pair<const char*, double> money[] = {
        {"PCBDPHMJ", p.PCBDPHMJ},     {"PCSDPHMJ", p.PCSDPHMJ}, {"PCBDPHPOL", p.PCBDPHPOL},
        {"PCSDPHPOL", p.PCSDPHPOL},   {"SazbaDPH", p.SazbaDPH}, {"Sleva", p.Sleva},
        {"Marze", p.Marze},           {"Rabat", p.Rabat},       {"NakCena", p.NakCena},
        {"NakCenaPol", p.NakCenaPol}, {"ZiskMJ", p.ZiskMJ},     {"ZiskPol", p.ZiskPol},
    };
    for (const auto& [name, value] : money)
        if (f == QLatin1String(name))
            return offers::FormatMoney(value);
    return {};
}

// --- TfrmNabidkaKart -----------------------------------------------------

TfrmNabidkaKart::TfrmNabidkaKart(Session& session, OfferCardServices services, QWidget* parent)
    : QDialog(parent), m_session(session), m_port(*session.port), m_services(std::move(services)) {
    setObjectName(QStringLiteral("TfrmNabidkaKart"));
    setWindowTitle(QStringLiteral("Karta nabídky"));
    m_dialogs = std::make_unique<QtOfferDialogs>(m_port, this);
}

TfrmNabidkaKart::~TfrmNabidkaKart() = default;

QString TfrmNabidkaKart::CalculatorProgram() {
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

bool TfrmNabidkaKart::run(OfferWorkingCopy& copy) {
    m_copy = &copy;
    offers::OfferCardPanels& panels = *this;
    m_card = std::make_unique<offers::OfferCard>(copy, panels, m_port,
                                                 settingsOf(m_session).roundOfferTotal ? 1 : 0);
    m_card->dialogDataFor = [this](const OfferItemRow& row) {
        return offers::ItemDialogDataFor(m_session.agenda, row);
    };
    m_model = std::make_unique<OfferItemModel>(*m_card);
    m_model->setPurchaseVisible(m_session.purchasePricesVisible);
    build();
    load();
    copy.modified = false;
    if (copy.items.empty()) {
        m_popis->setFocus();
    } else {
        m_grid->setFocus();
        m_grid->setCurrentIndex(m_model->index(0, 3));
    }
    m_confirmed = false;
    // The user's own column arrangement of the item grid, kept for the next card.
    if (m_session.userSettings)
        ApplyGridLayout(m_grid, offers::OfferItemsGrid(), *m_session.userSettings);
    if (beforeShow)
        beforeShow();
    exec();
    // The price list stayed open between this card's picks; it closes with the card.
    if (m_services.endPicks)
        m_services.endPicks();
    if (m_session.userSettings)
        StoreGridLayout(m_grid, offers::OfferItemsGrid(), *m_session.userSettings);
    return m_confirmed;
}

void TfrmNabidkaKart::command(const std::function<void()>& f) {
    runCommand(m_port, [&] {
        storeHeader();
        f();
        refreshItems();
        refreshHeaderState();
    });
}

void TfrmNabidkaKart::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    // The command bar.
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    m_ok = makeButton(this, "btnOK", QStringLiteral("OK"), QStringLiteral("Uložit nabídku (Shift+F12)"));
    auto* storno = makeButton(this, "btnStorno", QStringLiteral("Storno"),
                          QStringLiteral("Opustit doklad bez uložení (Esc)"));
    auto* templates =
        makeButton(this, "btnSablony", QStringLiteral("Šablony"), QStringLiteral("Šablony (Alt+S)"));
    auto* calculator = makeButton(this, "btnKalkulacka", QStringLiteral("Kalkulačka"));
    auto* vat = makeButton(this, "btnDPH", QStringLiteral("DPH"));
    auto* history = makeButton(this, "btnHistorie", QStringLiteral("Historie akcí"));
    auto* breakdown = makeButton(this, "btnRozpisIdentif", QStringLiteral("Rozpis identifikátorů"),
                             QStringLiteral("Rozpis identifikátorů (F3)"));
    for (QWidget* w :
         {static_cast<QWidget*>(m_ok), static_cast<QWidget*>(storno), static_cast<QWidget*>(templates),
          static_cast<QWidget*>(calculator), static_cast<QWidget*>(breakdown), static_cast<QWidget*>(vat),
          static_cast<QWidget*>(history)})
        bar->addWidget(w);
    bar->addStretch(1);
    templates->setVisible(static_cast<bool>(m_services.pickTemplate));
    connect(m_ok, &QPushButton::clicked, this, &TfrmNabidkaKart::accept);
    connect(storno, &QPushButton::clicked, this, &TfrmNabidkaKart::reject);
    connect(templates, &QPushButton::clicked, this, [this] {
        command([this] { m_card->chooseTemplate(); });
        load();
    });
    connect(calculator, &QPushButton::clicked, this, &TfrmNabidkaKart::startCalculator);
    connect(breakdown, &QPushButton::clicked, this,
            [this] { command([this] { showIdentifierBreakdown(); }); });
    connect(history, &QPushButton::clicked, this, [this] {
        command([this] {
            // A new offer or a copy has no history until it is saved.
            if (m_copy->id <= 0)
                m_session.port->information(
                    QStringLiteral("Historie akcí je k dispozici až po uložení nabídky."));
            else
                TfrmHistoryAction::ShowHistory(m_session, HistoryObject::Offer, m_copy->id, this);
        });
    });
    connect(vat, &QPushButton::clicked, this, [this] {
        command([this] {
            const ProgramSettings& s = settingsOf(m_session);
            offers::RunApplyCurrentVatRates(*m_copy, s.basicVatRate, s.reducedVatRate, *m_dialogs);
        });
    });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splHlavickaPolozky"));
    splitter->setChildrenCollapsible(false);
    m_splitter = splitter;
    layout->addWidget(splitter, 1);
    m_pages = new QTabWidget(splitter);
    m_pages->setObjectName(QStringLiteral("pcNabidka"));
    m_pages->addTab(buildHeader(), QStringLiteral("Hlavička dokladu"));

    // The two rich texts share one toolbar.
    auto richPage = [this](const char* name) {
        auto* page = new QWidget(m_pages);
        auto* v = new QVBoxLayout(page);
        auto* edit = new QTextEdit(page);
        edit->setObjectName(QLatin1String(name));
        edit->setAcceptRichText(true);
        edit->installEventFilter(this);
        v->addWidget(edit);
        connect(edit, &QTextEdit::textChanged, this, &TfrmNabidkaKart::fieldEdited);
        return std::pair{page, edit};
    };
    auto [pred, predEdit] = richPage("reTextPred");
    auto [za, zaEdit] = richPage("reTextZa");
    m_textPred = predEdit;
    m_textZa = zaEdit;
    auto* textBar = new QHBoxLayout;
    auto format = [this](const char* name, const QString& text, const QString& hint, const QKeySequence& key,
                         const std::function<void(QTextEdit*)>& apply) {
        auto* b = toolButton(this, name, text, hint);
        if (!key.isEmpty()) {
            auto* s = new QShortcut(key, this);
            connect(s, &QShortcut::activated, b, &QToolButton::click);
        }
        connect(b, &QToolButton::clicked, this, [this, apply] {
            QTextEdit* e = m_pages->currentIndex() == 1   ? m_textPred
                           : m_pages->currentIndex() == 2 ? m_textZa
                                                          : nullptr;
            if (e)
                apply(e);
        });
        return b;
    };
    textBar->addWidget(format("btnTucne", QStringLiteral("Tučné"), QStringLiteral("Tučné (Ctrl+B)"),
                              QKeySequence(Qt::CTRL | Qt::Key_B), [](QTextEdit* e) {
                                  e->setFontWeight(e->fontWeight() == QFont::Bold ? QFont::Normal
                                                                                  : QFont::Bold);
                              }));
    textBar->addWidget(format("btnKurziva", QStringLiteral("Kurzíva"), QStringLiteral("Kurzíva (Ctrl+I)"),
                              QKeySequence(Qt::CTRL | Qt::Key_I),
                              [](QTextEdit* e) { e->setFontItalic(!e->fontItalic()); }));
    textBar->addWidget(format("btnPodtrzeni", QStringLiteral("Podtržení"),
                              QStringLiteral("Podtržení (Ctrl+U)"), QKeySequence(Qt::CTRL | Qt::Key_U),
                              [](QTextEdit* e) { e->setFontUnderline(!e->fontUnderline()); }));
    m_fontButton = format(
        "btnPismo", QStringLiteral("Písmo"), QStringLiteral("Písmo"), QKeySequence(), [this](QTextEdit* e) {
            bool ok = false;
            const QFont font = QFontDialog::getFont(&ok, e->currentFont(), this, QStringLiteral("Písmo"));
            if (ok)
                e->setCurrentFont(font);
        });
    m_fontButton->setEnabled(false);
    textBar->addWidget(m_fontButton);
    // Beside the page tabs, not in a row of their own: the height goes to the items.
    auto* formats = new QWidget(m_pages);
    formats->setLayout(textBar);
    textBar->setContentsMargins(0, 0, 0, 2);
    m_pages->setCornerWidget(formats, Qt::TopRightCorner);
    m_pages->addTab(pred, QStringLiteral("Text před položkami"));
    m_pages->addTab(za, QStringLiteral("Text za položkami"));

    m_poznamka = new QPlainTextEdit(m_pages);
    m_poznamka->setObjectName(QStringLiteral("memPoznamka"));
    connect(m_poznamka, &QPlainTextEdit::textChanged, this, &TfrmNabidkaKart::fieldEdited);
    m_pages->addTab(m_poznamka, QStringLiteral("Poznámka"));
    m_pages->addTab(buildDocuments(), QStringLiteral("Dokumenty"));

    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(buildItems(), 1);
    lowerLayout->addWidget(buildTotals());
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    // Keys of the whole card.
    auto key = [this](const QKeySequence& k, const std::function<void()>& f) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, f);
        return s;
    };
    key(QKeySequence(Qt::SHIFT | Qt::Key_F12), [this] { accept(); });
    if (m_services.pickTemplate)
        key(QKeySequence(Qt::ALT | Qt::Key_S), [this] {
            command([this] { m_card->chooseTemplate(); });
            load();
        });
    key(QKeySequence(Qt::Key_F11), [this] { m_grid->setFocus(); });
    key(QKeySequence(Qt::Key_F3), [this] { command([this] { showIdentifierBreakdown(); }); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Q),
        [this] { runCommand(m_port, [this] { togglePurchasePrices(); }); });
    if (m_services.pickAddress)
        key(QKeySequence(Qt::ALT | Qt::Key_A), [this] { m_chooseAddress->click(); });
    // Minimising and maximising like the lists; the size fits the screen's free area (a 1024×768
    // screen included) and is no larger than the card needs on a big one.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    const QRect free = screen()->availableGeometry();
    resize(std::min(1100, free.width() - kFrameWidth), std::min(760, free.height() - kFrameHeight));
}

void TfrmNabidkaKart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_splitterPlaced)
        return;
    m_splitterPlaced = true;
    // The header page as high as it needs, the item grid everything else.
    const int pages = m_pages->tabBar()->sizeHint().height() + m_pages->widget(0)->sizeHint().height() +
                      2 * m_pages->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_pages) + 2;
    m_splitter->setSizes({pages, std::max(0, m_splitter->height() - pages - m_splitter->handleWidth())});
}

QWidget* TfrmNabidkaKart::buildHeader() {
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("tsHlavicka"));
    // The document's fields in one column beside "Datum" and "Odběratel": the page is no
    // higher than the customer's five rows, and the items below get the rest of the card.
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(4);
    int r = 0;
    auto row = [&](const QString& caption, QWidget* w, QWidget* extra = nullptr) {
        auto* l = new QLabel(caption, page);
        l->setBuddy(w);
        grid->addWidget(l, r, 0);
        grid->addWidget(w, r, 1);
        if (extra)
            grid->addWidget(extra, r, 2);
        ++r;
    };
    m_doklad = field(page, "edtDoklad", kNumberLength);
    m_releaseNumber =
        toolButton(page, "btnZrusitCislo", QStringLiteral("x"), QStringLiteral("Zrušení čísla dokladu"));
    row(QStringLiteral("Číslo dokladu"), m_doklad, m_releaseNumber);
    m_popis = field(page, "edtPopis", 50);
    row(QStringLiteral("Interní popis"), m_popis);
    m_zpPlatby = new QComboBox(page);
    m_zpPlatby->setObjectName(QStringLiteral("cbZpPlatby"));
    m_zpPlatby->setEditable(true);
    m_zpPlatby->addItems(offers::PaymentMethods());
    m_zpPlatby->lineEdit()->setMaxLength(20);
    m_doprava = new QComboBox(page);
    m_doprava->setObjectName(QStringLiteral("cbDoprava"));
    m_doprava->setEditable(true);
    m_doprava->addItems(offers::DeliveryMethods());
    m_doprava->lineEdit()->setMaxLength(20);
    row(QStringLiteral("Způsob platby"), m_zpPlatby);
    row(QStringLiteral("Doprava"), m_doprava);
    m_stav = new QComboBox(page);
    m_stav->setObjectName(QStringLiteral("cbStav"));
    // Narrower than its longest state if need be: the open list shows them whole.
    m_stav->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_stav->setMinimumContentsLength(16);
    for (int s = 0; s < offers::kOfferStateCount; ++s) {
        m_stav->addItem(offers::OfferStateText(s));
        m_stav->setItemData(s, rgb(offers::OfferStateColour(s)), Qt::ForegroundRole);
    }
    m_stavMarker = new QLabel(page);
    m_stavMarker->setObjectName(QStringLiteral("shpStav"));
    m_stavMarker->setFixedSize(14, 14);
    row(QStringLiteral("Stav nabídky"), m_stav, m_stavMarker);
    m_nadpis = field(page, "edtNadpis", 50);
    row(QStringLiteral("Nadpis dokladu"), m_nadpis);

    auto* dates = new QGroupBox(QStringLiteral("Datum"), page);
    auto* df = new QFormLayout(dates);
    df->setVerticalSpacing(4);
    auto date = [&](const char* name, const QString& caption) {
        auto* e = new DateEdit(dates);
        e->setObjectName(QLatin1String(name));
        e->setCaption(caption);
        e->setMessagePort(&m_port);
        df->addRow(caption, e);
        return e;
    };
    m_datVystaveni = date("edtDatVystaveni", QStringLiteral("Vystavení"));
    m_datPlatnosti = date("edtDatPlatnosti", QStringLiteral("Platnost do"));
    m_datVyrizeni = date("edtDatVyrizeni", QStringLiteral("Vyřízení (zamítnutí)"));
    grid->addWidget(dates, 0, 3, r, 1);

    auto* customer = new QGroupBox(QStringLiteral("Odběratel"), page);
    auto* cf = new QGridLayout(customer);
    cf->setVerticalSpacing(4);
    m_adrNazev = field(customer, "edtAdrNazev", 50);
    m_adrUlice = field(customer, "edtAdrUlice", 30);
    m_adrPsc = field(customer, "edtAdrPsc", 10);
    m_adrMisto = field(customer, "edtAdrMisto", 40);
    m_adrKontakt = field(customer, "edtAdrKontakt", 85);
    m_adrICO = field(customer, "edtAdrICO", 20);
    m_adrDIC = field(customer, "edtAdrDIC", 20);
    m_chooseAddress = toolButton(customer, "btnAdresa", QStringLiteral("..."),
                                 QStringLiteral("Výběr firmy z adresáře (Alt+A)"));
    m_addressDetail = toolButton(customer, "btnDetailAdresy", QStringLiteral("#"),
                                 QStringLiteral("Zobrazit detail adresy (jen pro čtení)"));
    m_chooseAddress->setVisible(static_cast<bool>(m_services.pickAddress));
    cf->addWidget(new QLabel(QStringLiteral("Odběratel - název firmy"), customer), 0, 0);
    cf->addWidget(m_adrNazev, 0, 1, 1, 3);
    cf->addWidget(m_chooseAddress, 0, 4);
    cf->addWidget(m_addressDetail, 0, 5);
    // Codes are read whole, also on a narrow screen.
    for (const auto& [e, widest] : {std::pair{m_adrPsc, "000 00"}, std::pair{m_adrICO, "00000000"},
                                    std::pair{m_adrDIC, "CZ0000000000"}})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1String(widest)) + 12);
    cf->setColumnStretch(1, 1);
    cf->setColumnStretch(3, 1);
    cf->addWidget(new QLabel(QStringLiteral("Ulice"), customer), 1, 0);
    cf->addWidget(m_adrUlice, 1, 1, 1, 3);
    cf->addWidget(new QLabel(QStringLiteral("PSČ, místo"), customer), 2, 0);
    cf->addWidget(m_adrPsc, 2, 1);
    cf->addWidget(m_adrMisto, 2, 2, 1, 2);
    cf->addWidget(new QLabel(QStringLiteral("Kontaktní osoba"), customer), 3, 0);
    cf->addWidget(m_adrKontakt, 3, 1, 1, 3);
    cf->addWidget(new QLabel(QStringLiteral("IČ"), customer), 4, 0);
    cf->addWidget(m_adrICO, 4, 1);
    cf->addWidget(new QLabel(QStringLiteral("DIČ"), customer), 4, 2);
    cf->addWidget(m_adrDIC, 4, 3);
    grid->addWidget(customer, 0, 4, r, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(r, 1);

    for (QLineEdit* e : page->findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, &TfrmNabidkaKart::fieldEdited);
    connect(m_stav, &QComboBox::currentIndexChanged, this, [this] {
        fieldEdited();
        refreshHeaderState();
    });
    connect(m_releaseNumber, &QToolButton::clicked, this, [this] {
        command([this] {
            if (m_card->releaseNumber()) {
                m_doklad->setReadOnly(false);
                showNumber();
                m_doklad->setFocus();
            }
        });
    });
    connect(m_chooseAddress, &QToolButton::clicked, this, [this] {
        command([this] { m_card->chooseAddress(); });
        load();
    });
    connect(m_addressDetail, &QToolButton::clicked, this, [this] {
        if (m_services.showAddress)
            runCommand(m_port, [this] { m_services.showAddress(m_copy->header.AdrCislo); });
    });
    return page;
}

QWidget* TfrmNabidkaKart::buildItems() {
    auto* box = new QGroupBox(QStringLiteral("Položky nabídky (F11)"), this);
    auto* v = new QVBoxLayout(box);
    auto* bar = new QHBoxLayout;
    v->addLayout(bar);
    struct Cmd {
        const char* name;
        QString text;
        QString hint;
        QList<QKeySequence> keys;
        std::function<void()> run;
    };
    const Cmd commands[] = {
        {"btnPridat",
         QStringLiteral("Přidat položku"),
         QStringLiteral("Přidat položku (Alt+P, F2)"),
         {QKeySequence(Qt::ALT | Qt::Key_P), QKeySequence(Qt::Key_F2)},
         [this] { m_card->addFreeItem(); }},
        {"btnPridatCenik",
         QStringLiteral("Přidat položku z ceníku"),
         QStringLiteral("Přidat položku z ceníku (Alt+C, F4)"),
         {QKeySequence(Qt::ALT | Qt::Key_C), QKeySequence(Qt::Key_F4)},
         [this] { addFromPriceList(); }},
        {"btnNadpis",
         QStringLiteral("Nadpis"),
         QStringLiteral("Nadpis (Alt+N, F9)"),
         {QKeySequence(Qt::ALT | Qt::Key_N), QKeySequence(Qt::Key_F9)},
         [this] { m_card->addHeading(true); }},
        {"btnText",
         QStringLiteral("Text"),
         QStringLiteral("Text (Alt+T, F12)"),
         {QKeySequence(Qt::ALT | Qt::Key_T), QKeySequence(Qt::Key_F12)},
         [this] { m_card->addHeading(false); }},
        {"btnOpravit",
         QStringLiteral("Opravit"),
         QStringLiteral("Opravit (Alt+O, Enter)"),
         {QKeySequence(Qt::ALT | Qt::Key_O)},
         [this] { m_card->editCurrent(); }},
        {"btnVyjmout",
         QStringLiteral("Vyjmout"),
         QStringLiteral("Vyjmout (Alt+V, Ctrl+Del)"),
         {QKeySequence(Qt::ALT | Qt::Key_V), QKeySequence(Qt::CTRL | Qt::Key_Delete)},
         [this] { m_card->removeCurrent(); }},
        {"btnNahoru",
         QStringLiteral("▲"),
         QStringLiteral("Změna pořadí (Ctrl+↑)"),
         {QKeySequence(Qt::CTRL | Qt::Key_Up)},
         [this] { m_card->moveCurrent(-1); }},
        {"btnDolu",
         QStringLiteral("▼"),
         QStringLiteral("Změna pořadí (Ctrl+↓)"),
         {QKeySequence(Qt::CTRL | Qt::Key_Down)},
         [this] { m_card->moveCurrent(+1); }},
    };
    for (const Cmd& c : commands) {
        auto* b = makeButton(box, c.name, c.text, c.hint);
        bar->addWidget(b);
        const std::function<void()> run = c.run;
        connect(b, &QPushButton::clicked, this, [this, run] { command(run); });
        for (const QKeySequence& k : c.keys) {
            auto* s = new QShortcut(k, this);
            connect(s, &QShortcut::activated, this, [this, run] { command(run); });
        }
        if (QLatin1String(c.name) == QLatin1String("btnPridatCenik"))
            b->setVisible(static_cast<bool>(m_services.pickPriceListItems));
        // An arrow needs no command button's width; the row fits a small screen.
        if (c.text.size() == 1)
            b->setFixedWidth(b->fontMetrics().height() + 16);
    }
    bar->addStretch(1);
    m_marked = new QLabel(box);
    m_marked->setObjectName(QStringLiteral("lblOznaceno"));
    QPalette markedPalette = m_marked->palette();
    markedPalette.setColor(QPalette::Window, QColor(0, 0, 128));
    markedPalette.setColor(QPalette::WindowText, Qt::white);
    m_marked->setPalette(markedPalette);
    m_marked->setAutoFillBackground(true);
    bar->addWidget(m_marked);
    m_sumMarked = new QCheckBox(QStringLiteral("součet ozn."), box);
    m_sumMarked->setObjectName(QStringLiteral("chkSoucetOzn"));
    m_sumMarked->setToolTip(QStringLiteral("Součtovat označené položky"));
    bar->addWidget(m_sumMarked);
    connect(m_sumMarked, &QCheckBox::toggled, this, [this](bool on) {
        m_card->setSumMarked(on);
        refreshItems();
    });

    m_grid = new QTableView(box);
    m_grid->setObjectName(QStringLiteral("grPolozky"));
    m_grid->setModel(m_model.get());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setFixedWidth(22);
    m_grid->verticalHeader()->setMinimumWidth(18);
    // Palette, not a style sheet: a style sheet on the grid slows every paint of it.
    QPalette gridPalette = m_grid->palette();
    gridPalette.setColor(QPalette::Highlight, QColor(0, 0, 128));
    gridPalette.setColor(QPalette::HighlightedText, Qt::white);
    m_grid->setPalette(gridPalette);
    const auto& cols = OfferItemModel::Columns();
    for (int c = 0; c < static_cast<int>(cols.size()); ++c)
        m_grid->setColumnWidth(c, cols[c].width);
    m_grid->installEventFilter(this);
    v->addWidget(m_grid, 1);
    m_footer = new GridFooter(m_grid, box);
    m_footer->setObjectName(QStringLiteral("grSoucetOzn"));
    v->addWidget(m_footer);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmNabidkaKart::titleClicked);
    connect(m_grid->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
        m_card->toggleMark(row);
        refreshItems();
    });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { command([this] { m_card->editCurrent(); }); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_loading)
                    m_card->setCurrent(current.row());
            });

    auto* marksAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), this);
    connect(marksAll, &QShortcut::activated, this, [this] {
        m_card->markAll(true);
        refreshItems();
    });
    auto* marksNone = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), this);
    connect(marksNone, &QShortcut::activated, this, [this] {
        m_card->markAll(false);
        refreshItems();
    });

    // The grid's own menu.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Označit vše (Ctrl+plus)"), this, [this] {
            m_card->markAll(true);
            refreshItems();
        });
        menu.addAction(QStringLiteral("Zrušit označení (Ctrl+mínus)"), this, [this] {
            m_card->markAll(false);
            refreshItems();
        });
        menu.addAction(QStringLiteral("Nastavit zámek"), this,
                       [this] { command([this] { m_card->setItemLocks(true, false); }); });
        menu.addAction(QStringLiteral("Zrušit zámek"), this,
                       [this] { command([this] { m_card->setItemLocks(false, false); }); });
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });
    return box;
}

QWidget* TfrmNabidkaKart::buildTotals() {
    auto* area = new QWidget(this);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 2, 0, 0);
    grid->setVerticalSpacing(2);
    const QString currency = settingsOf(m_session).currencySymbol;
    auto pair = [&](const QString& caption, QLabel* l, int r, int c) {
        auto* label = new QLabel(caption, area);
        grid->addWidget(label, r, c);
        grid->addWidget(l, r, c + 1);
        return label;
    };
    m_celkemBez = total(area, "lblCelkemBezDPH");
    m_celkemS = total(area, "lblCelkemSDPH");
    m_zisk = total(area, "lblZisk");
    m_celkemZaokr = total(area, "lblCelkemZaokr");
    m_celkemNC = total(area, "lblCelkemNC");
    pair(QStringLiteral("Celkem bez DPH"), m_celkemBez, 0, 0);
    pair(QStringLiteral("s DPH"), m_celkemS, 1, 0);
    m_purchaseTotals = {pair(QStringLiteral("Celkový zisk"), m_zisk, 0, 2), m_zisk,
                        pair(QStringLiteral("Celkem nákupní cena"), m_celkemNC, 1, 2), m_celkemNC};
    pair(QStringLiteral("Celkem s DPH zaokr."), m_celkemZaokr, 0, 4);
    (void)currency;

    auto* levelRow = new QHBoxLayout;
    m_level = field(area, "edtCenHladina", 10);
    m_level->setReadOnly(true);
    m_levelFromAddress = new QCheckBox(QStringLiteral("z adresy"), area);
    m_levelFromAddress->setObjectName(QStringLiteral("chkCenHladAdr"));
    m_chooseLevel =
        toolButton(area, "btnCenHladina", QStringLiteral("..."), QStringLiteral("Výběr cenové hladiny"));
    m_clearLevel =
        toolButton(area, "btnZrusitHladinu", QStringLiteral("x"), QStringLiteral("Zrušení cenové hladiny"));
    m_chooseLevel->setVisible(static_cast<bool>(m_services.pickLevel));
    levelRow->addWidget(new QLabel(QStringLiteral("Cenová hladina ceníku"), area));
    levelRow->addWidget(m_level);
    levelRow->addWidget(m_levelFromAddress);
    levelRow->addWidget(m_chooseLevel);
    levelRow->addWidget(m_clearLevel);
    grid->addLayout(levelRow, 1, 4, 1, 2);
    connect(m_levelFromAddress, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            command([this, on] { m_card->setLevelFromAddress(on); });
    });
    connect(m_chooseLevel, &QToolButton::clicked, this,
            [this] { command([this] { m_card->chooseLevel(); }); });
    connect(m_clearLevel, &QToolButton::clicked, this, [this] { command([this] { m_card->clearLevel(); }); });

    auto* buttons = new QHBoxLayout;
    struct Bulk {
        const char* name;
        QString text;
        Qt::Key key;
        offers::BulkField field;
    } bulks[] = {{"btnSleva", QStringLiteral("Sleva"), Qt::Key_F7, offers::BulkField::Sleva},
                 {"btnMarze", QStringLiteral("Marže"), Qt::Key_F5, offers::BulkField::Marze},
                 {"btnRabat", QStringLiteral("Rabat"), Qt::Key_F6, offers::BulkField::Rabat}};
    for (const Bulk& b : bulks) {
        const QString keyName = QKeySequence(b.key).toString();
        auto* btn = makeButton(area, b.name, b.text + QStringLiteral(" (") + keyName + QLatin1Char(')'));
        buttons->addWidget(btn);
        const offers::BulkField f = b.field;
        connect(btn, &QPushButton::clicked, this, [this, f] { bulk(f); });
        auto* s = new QShortcut(QKeySequence(b.key), this);
        connect(s, &QShortcut::activated, this, [this, f] { bulk(f); });
    }
    auto* more = makeButton(area, "btnHromadneOperace", QStringLiteral("Hromadné operace"));
    auto* menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("pmHromadneOperace"));
    menu->addAction(QStringLiteral("Označit všechny položky (Ctrl+plus)"), this, [this] {
        m_card->markAll(true);
        refreshItems();
    });
    menu->addAction(QStringLiteral("Zrušit označení všech položek (Ctrl+mínus)"), this, [this] {
        m_card->markAll(false);
        refreshItems();
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Nastavit na položky aktuální cenovou hladinu"), this,
                    [this] { command([this] { m_card->repriceAtOfferLevel(); }); });
    menu->addAction(QStringLiteral("Aktualizovat všechny ceny položek z ceníku"), this,
                    [this] { command([this] { m_card->repriceAtItemLevels(); }); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Nastavit zámek na položkách"), this,
                    [this] { command([this] { m_card->setItemLocks(true, true); }); });
    menu->addAction(QStringLiteral("Zrušit zámek na položkách"), this,
                    [this] { command([this] { m_card->setItemLocks(false, true); }); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Změnit na položkách % sazbu DPH"), this,
                    [this] { bulk(offers::BulkField::SazbaDPH); });
    menu->addAction(QStringLiteral("Dopočítat slevu podle ručně zadané ceny celkem"), this, [this] {
        command([this] { offers::DiscountFromTotal(m_session, *m_copy, *m_dialogs); });
    });
    more->setMenu(menu);
    buttons->addWidget(more);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 6);
    return area;
}

QWidget* TfrmNabidkaKart::buildDocuments() {
    auto* page = new QWidget(m_pages);
    auto* v = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    auto* add = makeButton(page, "btnPridatOdkaz", QStringLiteral("Přidat odkaz"));
    auto* edit = makeButton(page, "btnOpravitOdkaz", QStringLiteral("Opravit odkaz"));
    auto* remove = makeButton(page, "btnVyjmoutOdkaz", QStringLiteral("Vyjmout odkaz"));
    auto* open = makeButton(page, "btnOtevritDokument", QStringLiteral("Otevřít dokument"));
    for (QPushButton* b : {add, edit, remove, open})
        bar->addWidget(b);
    bar->addStretch(1);
    v->addLayout(bar);
    m_documents = new QListWidget(page);
    m_documents->setObjectName(QStringLiteral("lvDokumenty"));
    m_documents->installEventFilter(this);
    m_findDocument = new FindBox(page, "edtHledatDokument", m_documents);
    v->addWidget(m_findDocument, 0, Qt::AlignLeft);
    v->addWidget(m_documents, 1);
    // The first description starting with the typed text, letter case ignored.
    connect(m_findDocument, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (typed.isEmpty())
            return;
        for (int r = 0; r < m_documents->count(); ++r)
            if (m_documents->item(r)->text().startsWith(typed, Qt::CaseInsensitive)) {
                m_documents->setCurrentRow(r);
                break;
            }
    });
    connect(add, &QPushButton::clicked, this, [this] { addDocument(true); });
    connect(edit, &QPushButton::clicked, this, [this] { addDocument(false); });
    connect(remove, &QPushButton::clicked, this, &TfrmNabidkaKart::removeDocument);
    connect(open, &QPushButton::clicked, this, &TfrmNabidkaKart::openDocument);
    connect(m_documents, &QListWidget::itemDoubleClicked, this, &TfrmNabidkaKart::openDocument);
    return page;
}

void TfrmNabidkaKart::load() {
    m_loading = true;
    const offers::OfferHeader& h = m_copy->header;
    showNumber();
    m_doklad->setReadOnly(m_copy->automaticNumber || m_copy->existingNumber);
    m_popis->setText(h.Popis);
    m_zpPlatby->setCurrentText(h.ZpPlatby);
    m_doprava->setCurrentText(h.Doprava);
    m_stav->setCurrentIndex(std::clamp(h.IDStav, 0, offers::kOfferStateCount - 1));
    m_nadpis->setText(h.Nadpis);
    m_datVystaveni->setDate(h.DatVystaveni);
    m_datPlatnosti->setDate(h.DatPlatnosti);
    m_datVyrizeni->setDate(h.DatVyrizeni);
    m_adrNazev->setText(h.AdrNazev);
    m_adrUlice->setText(h.AdrUlice);
    m_adrPsc->setText(h.AdrPsc);
    m_adrMisto->setText(h.AdrMisto);
    m_adrKontakt->setText(h.AdrKontakt);
    m_adrICO->setText(h.AdrICO);
    m_adrDIC->setText(h.AdrDIC);
    // A text longer than its field shows its beginning.
    for (QLineEdit* e : m_pages->widget(0)->findChildren<QLineEdit*>())
        e->setCursorPosition(0);
    {
        const QSignalBlocker b1(m_textPred), b2(m_textZa), b3(m_poznamka);
        m_textPred->clear();
        m_textZa->clear();
        if (!h.TextPred.isEmpty())
            rtf::readRtf(h.TextPred, *m_textPred->document());
        if (!h.TextZa.isEmpty())
            rtf::readRtf(h.TextZa, *m_textZa->document());
        m_textPred->document()->setModified(false);
        m_textZa->document()->setModified(false);
        m_poznamka->setPlainText(h.Poznamka);
    }
    m_levelFromAddress->setChecked(h.CenHladAdr);
    m_sumMarked->setChecked(m_copy->sumMarked);
    m_ok->setEnabled(!m_copy->readOnly);
    m_loading = false;
    refreshDocuments();
    refreshItems();
    refreshHeaderState();
}

void TfrmNabidkaKart::showNumber() {
    // The limit is for typed numbers; the automatic number's caption is longer and shown whole.
    const QString shown = m_copy->automaticNumber ? offers::AutomaticNumberText() : m_copy->header.Doklad;
    m_doklad->setMaxLength(m_copy->automaticNumber ? std::max<int>(shown.size(), kNumberLength)
                                                   : kNumberLength);
    m_doklad->setText(shown);
}

void TfrmNabidkaKart::refreshHeaderState() {
    const bool linked = m_card->addressLinked();
    for (QLineEdit* e : {m_adrNazev, m_adrUlice, m_adrPsc, m_adrMisto, m_adrKontakt, m_adrICO, m_adrDIC})
        e->setReadOnly(linked);
    if (linked) {
        // The fields follow the address the logic took over.
        const offers::OfferHeader& h = m_copy->header;
        m_adrNazev->setText(h.AdrNazev);
        m_adrUlice->setText(h.AdrUlice);
        m_adrPsc->setText(h.AdrPsc);
        m_adrMisto->setText(h.AdrMisto);
        m_adrKontakt->setText(h.AdrKontakt);
        m_adrICO->setText(h.AdrICO);
        m_adrDIC->setText(h.AdrDIC);
    }
    m_addressDetail->setVisible(linked && static_cast<bool>(m_services.showAddress));
    m_chooseAddress->setToolTip(linked ? QStringLiteral("Výběr jiné firmy z adresáře (Alt+A)")
                                       : QStringLiteral("Výběr firmy z adresáře (Alt+A)"));
    m_releaseNumber->setEnabled(m_doklad->isReadOnly());
    const bool fromAddress = m_copy->header.CenHladAdr;
    m_level->setText(m_copy->currentLevel());
    m_chooseLevel->setEnabled(!fromAddress);
    m_clearLevel->setEnabled(!fromAddress);
    {
        const QSignalBlocker b(m_levelFromAddress);
        m_levelFromAddress->setChecked(fromAddress);
    }
    const int state = m_stav->currentIndex();
    QPalette markerPalette = m_stavMarker->palette();
    markerPalette.setColor(QPalette::Window, rgb(offers::OfferStateMarkerColour(state)));
    m_stavMarker->setPalette(markerPalette);
    m_stavMarker->setAutoFillBackground(true);
    QPalette pal = m_stav->palette();
    pal.setColor(QPalette::Text, rgb(offers::OfferStateColour(state)));
    pal.setColor(QPalette::ButtonText, rgb(offers::OfferStateColour(state)));
    m_stav->setPalette(pal);
}

void TfrmNabidkaKart::showIdentifierBreakdown() {
    TfrmRozpisIdentif window(m_port, m_session.purchasePricesVisible, this);
    // Ctrl+Q there switches the program's purchase prices, the card's columns with them.
    window.togglePurchasePrices = [this] {
        togglePurchasePrices();
        return m_session.purchasePricesVisible;
    };
    const std::vector<bool> marks =
        pricelist::ShowIdentifierBreakdown(m_session, window, m_card->breakdownItems());
    if (!marks.empty())
        m_card->setMarks(marks);
}

void TfrmNabidkaKart::togglePurchasePrices() {
    SetPurchasePriceVisibility(m_session, true);
    m_model->setPurchaseVisible(m_session.purchasePricesVisible);
    refreshItems();
}

void TfrmNabidkaKart::refreshItems() {
    const bool before = m_loading;
    m_loading = true;
    m_model->reset();
    const int cur = m_card->current();
    if (cur >= 0)
        m_grid->setCurrentIndex(m_model->index(cur, std::max(3, m_grid->currentIndex().column())));
    m_loading = before;
    const QString marked = m_card->markedText();
    m_marked->setText(marked);
    m_marked->setVisible(!marked.isEmpty());
    if (m_copy->sumMarked) {
        // Under their own columns; purchase sums only while purchase prices are shown.
        const auto& columns = OfferItemModel::Columns();
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            const QString& f = columns[c].field;
            const bool summed = f == QLatin1String("PCBDPHPOL") || f == QLatin1String("PCSDPHPOL") ||
                                (m_session.purchasePricesVisible &&
                                 (f == QLatin1String("NakCenaPol") || f == QLatin1String("ZiskPol")));
            m_footer->setText(c, summed ? m_card->markedSum(f) : QString());
        }
        m_footer->show();
    } else {
        m_footer->hide();
    }
    refreshTotals();
}

void TfrmNabidkaKart::refreshTotals() {
    const QString currency = settingsOf(m_session).currencySymbol;
    const pricing::DocumentTotals& t = m_copy->totals;
    m_celkemBez->setText(offers::FormatTotal(t.curZakladCelkem, currency));
    m_celkemS->setText(offers::FormatTotal(t.curCelkemSDPH, currency));
    m_celkemZaokr->setText(offers::FormatTotal(t.curCelkemZaDokladSDPH, currency));
    // Profit and purchase price are not there at all for whom they are hidden.
    const bool purchase = m_session.purchasePricesVisible;
    for (QWidget* w : m_purchaseTotals)
        w->setVisible(purchase);
    m_zisk->setText(purchase ? offers::FormatTotal(t.curZiskCelkem, currency) : QString());
    m_celkemNC->setText(purchase ? offers::FormatTotal(t.curNCBDPHCelkem, currency) : QString());
    // A discount anywhere in the offer shows on its button.
    if (auto* sleva = findChild<QPushButton*>(QStringLiteral("btnSleva"))) {
        QFont f = sleva->font();
        f.setBold(t.AnySleva);
        sleva->setFont(f);
    }
}

void TfrmNabidkaKart::refreshDocuments() {
    m_documents->clear();
    QFileIconProvider icons;
    for (const offers::OfferDocumentRow& d : m_copy->documents) {
        auto* item = new QListWidgetItem(d.Popis, m_documents);
        item->setToolTip(d.File);
        item->setIcon(icons.icon(QFileInfo(d.File)));
    }
}

void TfrmNabidkaKart::fieldEdited() {
    if (!m_loading && m_copy)
        m_copy->modified = true;
}

void TfrmNabidkaKart::storeHeader() {
    offers::OfferHeader& h = m_copy->header;
    if (!m_copy->automaticNumber)
        h.Doklad = m_doklad->text().trimmed();
    h.Popis = m_popis->text();
    h.ZpPlatby = m_zpPlatby->currentText().left(20);
    h.Doprava = m_doprava->currentText().left(20);
    h.IDStav = m_stav->currentIndex();
    h.Nadpis = m_nadpis->text();
    h.AdrNazev = m_adrNazev->text();
    h.AdrUlice = m_adrUlice->text();
    h.AdrPsc = m_adrPsc->text();
    h.AdrMisto = m_adrMisto->text();
    h.AdrKontakt = m_adrKontakt->text();
    h.AdrICO = m_adrICO->text();
    h.AdrDIC = m_adrDIC->text();
    // Unchanged texts keep the RTF they came with, byte for byte.
    if (m_textPred->document()->isModified())
        h.TextPred = m_textPred->document()->isEmpty() ? QString() : rtf::writeRtf(*m_textPred->document());
    if (m_textZa->document()->isModified())
        h.TextZa = m_textZa->document()->isEmpty() ? QString() : rtf::writeRtf(*m_textZa->document());
    m_textPred->document()->setModified(false);
    m_textZa->document()->setModified(false);
    h.Poznamka = m_poznamka->toPlainText();
}

void TfrmNabidkaKart::accept() {
    if (!m_ok->isEnabled())
        return;
    runCommand(m_port, [this] {
        // Dates are read here: a wrong one keeps the card open with the focus in it.
        if (DateEdit::firstRefused(this))
            return;
        m_copy->header.DatVystaveni = m_datVystaveni->date();
        m_copy->header.DatPlatnosti = m_datPlatnosti->date();
        m_copy->header.DatVyrizeni = m_datVyrizeni->date();
        storeHeader();
        if (m_copy->check && !m_copy->check(*m_copy)) {
            // The checks may have taken a number or changed the settlement date.
            load();
            return;
        }
        m_confirmed = true;
        QDialog::accept();
    });
}

bool TfrmNabidkaKart::mayLeave() {
    storeHeader();
    return offers::MayLeaveOfferCard(*m_copy, settingsOf(m_session).profile.askBeforeLeavingOffer, m_port);
}

void TfrmNabidkaKart::reject() {
    bool leave = false;
    runCommand(m_port, [&] { leave = mayLeave(); });
    if (leave)
        QDialog::reject();
}

void TfrmNabidkaKart::closeEvent(QCloseEvent* event) {
    if (m_confirmed || result() == QDialog::Accepted) {
        event->accept();
        return;
    }
    bool leave = false;
    runCommand(m_port, [&] { leave = mayLeave(); });
    if (leave)
        event->accept();
    else
        event->ignore();
}

bool TfrmNabidkaKart::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_textPred || watched == m_textZa) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_fontButton->setEnabled(event->type() == QEvent::FocusIn);
    if (watched == m_search) {
        if (event->type() == QEvent::FocusOut) {
            QTimer::singleShot(0, this, &TfrmNabidkaKart::closeSearch);
        } else if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Escape) {
                closeSearch();
                return true;
            }
        }
    }
    if (watched == m_documents && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            openDocument();
            return true;
        }
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            m_findDocument->open(text);
            return true;
        }
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            command([this] { m_card->editCurrent(); });
            return true;
        }
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            m_card->toggleMark(m_card->current());
            refreshItems();
            return true;
        }
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            openSearch(text);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmNabidkaKart::openSearch(const QString& text) {
    m_searchColumn = std::max(3, m_grid->currentIndex().column());
    if (!m_search) {
        m_search = new QLineEdit(m_grid);
        m_search->setObjectName(QStringLiteral("edtHledat"));
        m_search->setToolTip(QStringLiteral("vyhledávací políčko zavřete klávesou Tab"));
        m_search->installEventFilter(this);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString& typed) {
            if (typed.isEmpty())
                return;
            // The first row whose shown value starts with the text, ignoring case.
            for (int r = 0; r < m_model->rowCount(); ++r)
                if (m_model->index(r, m_searchColumn)
                        .data()
                        .toString()
                        .startsWith(typed, Qt::CaseInsensitive)) {
                    m_card->setCurrent(r);
                    m_grid->setCurrentIndex(m_model->index(r, m_searchColumn));
                    break;
                }
        });
    }
    QHeaderView* header = m_grid->horizontalHeader();
    const int x = header->sectionViewportPosition(m_searchColumn) + m_grid->verticalHeader()->width();
    m_search->setGeometry(x, 0, std::max(120, header->sectionSize(m_searchColumn)), header->height());
    m_search->show();
    m_search->raise();
    m_search->setFocus();
    m_search->setText(text);
}

void TfrmNabidkaKart::closeSearch() {
    if (!m_search || !m_search->isVisible())
        return;
    m_search->hide();
    m_search->clear();
    m_grid->setFocus();
}

void TfrmNabidkaKart::titleClicked(int section) {
    const auto& cols = OfferItemModel::Columns();
    if (section < 0 || section >= static_cast<int>(cols.size()) || !cols[section].sortable)
        return;
    const QString& f = cols[section].field;
    const offers::ItemSortColumn column = f == QLatin1String("Popis")     ? offers::ItemSortColumn::Popis
                                          : f == QLatin1String("Katalog") ? offers::ItemSortColumn::Katalog
                                                                          : offers::ItemSortColumn::Poradi;
    command([this, column] { m_card->sortBy(column); });
}

void TfrmNabidkaKart::bulk(offers::BulkField field) {
    command([this, field] {
        offers::RunBulkSetItemValue(m_session.currentUser, *m_copy, field, *m_dialogs, m_port);
    });
}

void TfrmNabidkaKart::addFromPriceList() {
    if (!m_services.pickPriceListItems)
        return;
    const bool inBulk = settingsOf(m_session).profile.addMarkedItemsInBulk;
    for (;;) {
        const std::vector<qint64> ids = m_services.pickPriceListItems();
        if (ids.empty())
            return;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            std::optional<offers::ItemDialogData> data =
                offers::PriceListItemDialogData(m_session.agenda, ids[i], m_copy->currentLevel());
            if (!data)
                continue;
            // Marked rows come in bulk when the user wishes so; the chosen row always shows its dialog.
            const bool dialog = !(inBulk && ids.size() > 1);
            m_card->addPriceListItem(std::move(*data), dialog);
            refreshItems();
        }
        // After a single row the list is offered again; marked rows end the round.
        if (ids.size() > 1)
            return;
    }
}

void TfrmNabidkaKart::addDocument(bool adding) {
    runCommand(m_port, [&] {
        const int row = m_documents->currentRow();
        if (!adding && (row < 0 || row >= static_cast<int>(m_copy->documents.size())))
            return;
        addressbook::LinkDialog d;
        d.port = &m_port;
        const int ownerId = static_cast<int>(m_copy->id);
        d.expand = [this, ownerId](const QString& link) {
            return ExpandDocumentLink(m_session, link, DocumentOwner::Offer, ownerId);
        };
        d.sharedFolder = DocumentFolder(m_session, DocumentOwner::Offer, ownerId);
        if (UserSettings* settings = m_session.userSettings.get()) {
            d.startFolder = settings->settings.text(UserKey::LastDocumentFolder);
            d.rememberFolder = [settings](const QString& folder) {
                settings->settings.setText(UserKey::LastDocumentFolder, folder);
            };
        }
        if (adding) {
            d.caption = QStringLiteral("Přidat odkaz na dokument");
            d.copyVisible = true;
            d.browseAtStart = true;
        } else {
            d.caption = QStringLiteral("Opravit odkaz na dokument");
            d.popis = m_copy->documents[row].Popis;
            d.link = m_copy->documents[row].File;
        }
        TfrmOdkaz dialog(m_port, this);
        if (!dialog.showLink(d))
            return;
        offers::OfferDocumentRow doc = adding ? offers::OfferDocumentRow{} : m_copy->documents[row];
        doc.Popis = d.popis;
        doc.File = d.link.trimmed();
        doc.CopyFile = d.copyVisible && d.copyChecked;
        if (adding)
            m_copy->documents.push_back(doc);
        else
            m_copy->documents[row] = doc;
        m_copy->modified = true;
        refreshDocuments();
    });
}

void TfrmNabidkaKart::removeDocument() {
    const int row = m_documents->currentRow();
    if (row < 0 || row >= static_cast<int>(m_copy->documents.size()))
        return;
    if (!m_port.question(QStringLiteral("Opravdu chcete vyjmout označený odkaz ?")))
        return;
    m_copy->documents.erase(m_copy->documents.begin() + row);
    m_copy->modified = true;
    refreshDocuments();
}

void TfrmNabidkaKart::openDocument() {
    const int row = m_documents->currentRow();
    if (row < 0 || row >= static_cast<int>(m_copy->documents.size()))
        return;
    DesktopServices desktop;
    // A copy's files still lie in the folder of the offer it was copied from.
    const offers::OfferDocumentRow& d = m_copy->documents[row];
    addressbook::OpenDocumentFile(
        desktop, m_port,
        ResolveDocumentLink(m_session, d.File, DocumentOwner::Offer,
                            static_cast<int>(d.CopyFrom != 0 ? d.CopyFrom : m_copy->id)));
}

void TfrmNabidkaKart::startCalculator() {
    const QString program = CalculatorProgram();
    if (program.isEmpty() || !QProcess::startDetached(program, {}))
        m_port.information(
            QStringLiteral("Program \"Kalkulačka\" není v systému nainstalován (hledány programy "
                           "gnome-calculator, kcalc, galculator a xcalc)."));
}

// OfferCardPanels

bool TfrmNabidkaKart::editItem(offers::ItemDialogData& data) {
    TfrmPolozkaNab dialog(m_port, m_session.currentUser, settingsOf(m_session).currencySymbol, m_copy->rates,
                          m_session.purchasePricesVisible, this);
    // Ctrl+Q there switches the program's purchase prices, the card's with them.
    dialog.togglePurchasePrices = [this] {
        togglePurchasePrices();
        return m_session.purchasePricesVisible;
    };
    IdentifierDialogs identifierDialogs(&dialog, m_port);
    dialog.editIdentifiers = [this, &identifierDialogs](QString& identif) {
        return pricelist::EditIdentifiers(m_session, identifierDialogs.views(), identif) == Outcome::Saved;
    };
    return dialog.run(data);
}

bool TfrmNabidkaKart::editHeading(OfferItemRow& row, bool heading) {
    TfrmNadpisovaPol dialog(m_port, heading, this);
    return dialog.run(row);
}

std::optional<offers::CardAddress> TfrmNabidkaKart::pickAddress() {
    if (!m_services.pickAddress)
        return std::nullopt;
    const std::optional<qint64> id = m_services.pickAddress();
    if (!id)
        return std::nullopt;
    return offers::ReadCardAddress(m_session.agenda, *id);
}

std::optional<offers::TemplateTexts> TfrmNabidkaKart::pickTemplate() {
    return m_services.pickTemplate ? m_services.pickTemplate() : std::nullopt;
}

std::optional<QString> TfrmNabidkaKart::pickLevel(const QString& current) {
    return m_services.pickLevel ? m_services.pickLevel(current) : std::nullopt;
}

void TfrmNabidkaKart::reprice(OfferWorkingCopy& copy, bool useItemLevel, bool ignoreMarks) {
    offers::RepriceItemsFromPriceList(copy, m_session.agenda, useItemLevel, ignoreMarks, m_port);
}

OfferCardServices StandardOfferCardServices(Session& session, TfrmZasoby* priceList, TfrmAdresar* addressList,
                                            QWidget* parent) {
    OfferCardServices s;
    if (priceList) {
        s.pickPriceListItems = [priceList] { return priceList->browser().PickItems(); };
        s.endPicks = [priceList] { priceList->browser().EndPicks(); };
    }
    if (addressList) {
        s.pickAddress = [addressList] { return addressList->book().PickAddress(); };
        s.showAddress = [addressList](qint64 id) {
            addressList->ShowAddressList(addressbook::AddressListMode::Browse, true, id);
        };
    }
    s.pickTemplate = [&session, parent]() -> std::optional<offers::TemplateTexts> {
        const std::optional<ChosenTemplate> t = SelectTemplate(
            session, QApplication::activeModalWidget() ? QApplication::activeModalWidget() : parent);
        if (!t)
            return std::nullopt;
        return t->texts;
    };
    s.pickLevel = [&session, parent](const QString& current) -> std::optional<QString> {
        PriceLevelDialogs dialogs(
            QApplication::activeModalWidget() ? QApplication::activeModalWidget() : parent, *session.port);
        pricelist::PriceLevel chosen;
        if (pricelist::ShowPriceLevels(session, dialogs.views(), pricelist::PriceLevelListMode::Pick, current,
                                       false, &chosen) != Outcome::Chosen)
            return std::nullopt;
        return chosen.zkratka;
    };
    return s;
}

// --- QtOfferCard ------------------------------------------------------------

bool QtOfferCard::exec(OfferWorkingCopy& copy) {
    TfrmNabidkaKart card(m_session, m_services, m_parent);
    if (opened)
        card.beforeShow = [this, &card] { opened(card); };
    return card.run(copy);
}

} // namespace orv::ui
