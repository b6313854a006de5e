// The card is made of parts, each a page or panel with its own form, under
// ui/offercard/: a window of this size reads best as a composition of small
// pieces that each know their own widgets, and the windows that follow it
// (e-mail, export, import) take the same shape.  The window itself stays
// beside the other windows in ui/, where its callers include it.

#include "ui/TfrmNabidkaKart.h"

#include "core/Login.h"
#include "core/UserSettings.h"
#include "offers/BulkOperations.h"
#include "offers/EditOffer.h"
#include "offers/Grids.h"
#include "ui/Command.h"
#include "ui/DateEdit.h"
#include "ui/GridLayout.h"
#include "ui/IdentifierWindows.h"
#include "ui/OfferDialogs.h"
#include "ui/OfferItemDialogs.h"
#include "ui/TfrmHistoryAction.h"
#include "ui/offercard/DocumentsPage.h"
#include "ui/offercard/HeaderPage.h"
#include "ui/offercard/ItemsPage.h"
#include "ui/offercard/TextPage.h"
#include "ui/offercard/TotalsPage.h"

#include "ui_TfrmNabidkaKart.h"

#include <QCloseEvent>
#include <QFontDialog>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>

namespace orv::ui {

using offers::OfferItemRow;
using offers::OfferWorkingCopy;

namespace {

// What the window system adds around a window: its borders and the title bar.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

} // namespace

TfrmNabidkaKart::TfrmNabidkaKart(Session& session, OfferCardServices services, QWidget* parent)
    : QDialog(parent), m_session(session), m_port(*session.port), m_services(std::move(services)),
      m_ui(std::make_unique<Ui::TfrmNabidkaKart>()) {
    m_ui->setupUi(this);
    m_dialogs = std::make_unique<QtOfferDialogs>(m_port, this);
    m_ui->tsTextPred->setField(&offers::OfferHeader::TextPred);
    m_ui->tsTextZa->setField(&offers::OfferHeader::TextZa);
    m_ui->splHlavickaPolozky->setStretchFactor(0, 0);
    m_ui->splHlavickaPolozky->setStretchFactor(1, 1);
    buildCommands();
    buildFormats();
    // Minimising and maximising like the lists; the size fits the screen's free area (a 1024×768
    // screen included) and is no larger than the card needs on a big one.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    const QRect free = screen()->availableGeometry();
    resize(std::min(1100, free.width() - kFrameWidth), std::min(760, free.height() - kFrameHeight));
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

std::vector<OfferCardPage*> TfrmNabidkaKart::pages() const {
    return {m_ui->tsHlavicka,  m_ui->tsTextPred, m_ui->tsTextZa,
            m_ui->tsDokumenty, m_ui->pnlPolozky, m_ui->pnlSoucty};
}

bool TfrmNabidkaKart::run(OfferWorkingCopy& copy) {
    m_copy = &copy;
    offers::OfferCardPanels& panels = *this;
    m_card = std::make_unique<offers::OfferCard>(copy, panels, m_port,
                                                 CardSettings(m_session).roundOfferTotal ? 1 : 0);
    m_card->dialogDataFor = [this](const OfferItemRow& row) {
        return offers::ItemDialogDataFor(m_session.agenda, row);
    };
    m_model = std::make_unique<OfferItemModel>(*m_card);
    m_model->setPurchaseVisible(m_session.purchasePricesVisible);
    m_context.reset(new OfferCardContext{m_session, m_port, m_services, copy, *m_card, *m_dialogs, *m_model,
                                         [this](const std::function<void()>& f) { command(f); },
                                         [this] { refreshItems(); }, [this] { load(); },
                                         [this] { togglePurchasePrices(); }});
    for (OfferCardPage* page : pages())
        page->attach(*m_context);
    load();
    copy.modified = false;
    QTableView* grid = m_ui->pnlPolozky->grid();
    if (copy.items.empty()) {
        m_ui->tsHlavicka->focusFirstField();
    } else {
        grid->setFocus();
        grid->setCurrentIndex(m_model->index(0, 3));
    }
    m_confirmed = false;
    // The user's own column arrangement of the item grid, kept for the next card.
    if (m_session.userSettings)
        ApplyGridLayout(grid, offers::OfferItemsGrid(), *m_session.userSettings);
    if (beforeShow)
        beforeShow();
    exec();
    // The price list stayed open between this card's picks; it closes with the card.
    if (m_services.endPicks)
        m_services.endPicks();
    if (m_session.userSettings)
        StoreGridLayout(grid, offers::OfferItemsGrid(), *m_session.userSettings);
    return m_confirmed;
}

void TfrmNabidkaKart::command(const std::function<void()>& f) {
    runCommand(m_port, [&] {
        readFields();
        f();
        refreshItems();
        refreshHeaderState();
    });
}

void TfrmNabidkaKart::chooseTemplate() {
    command([this] { m_card->chooseTemplate(); });
    load();
}

void TfrmNabidkaKart::buildCommands() {
    m_ui->btnSablony->setVisible(static_cast<bool>(m_services.pickTemplate));
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TfrmNabidkaKart::accept);
    connect(m_ui->btnStorno, &QPushButton::clicked, this, &TfrmNabidkaKart::reject);
    connect(m_ui->btnSablony, &QPushButton::clicked, this, &TfrmNabidkaKart::chooseTemplate);
    connect(m_ui->btnKalkulacka, &QPushButton::clicked, this, &TfrmNabidkaKart::startCalculator);
    connect(m_ui->btnRozpisIdentif, &QPushButton::clicked, this,
            [this] { command([this] { showIdentifierBreakdown(); }); });
    connect(m_ui->btnHistorie, &QPushButton::clicked, this, [this] {
        command([this] {
            // A new offer or a copy has no history until it is saved.
            if (m_copy->id <= 0)
                m_port.information(QStringLiteral("Historie akcí je k dispozici až po uložení nabídky."));
            else
                TfrmHistoryAction::ShowHistory(m_session, HistoryObject::Offer, m_copy->id, this);
        });
    });
    connect(m_ui->btnDPH, &QPushButton::clicked, this, [this] {
        command([this] {
            const ProgramSettings& s = m_context->settings();
            offers::RunApplyCurrentVatRates(*m_copy, s.basicVatRate, s.reducedVatRate, *m_dialogs);
        });
    });

    // Keys of the whole card.
    auto key = [this](const QKeySequence& k, const std::function<void()>& f) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, f);
    };
    key(QKeySequence(Qt::SHIFT | Qt::Key_F12), [this] { accept(); });
    if (m_services.pickTemplate)
        key(QKeySequence(Qt::ALT | Qt::Key_S), [this] { chooseTemplate(); });
    key(QKeySequence(Qt::Key_F11), [this] { m_ui->pnlPolozky->grid()->setFocus(); });
    key(QKeySequence(Qt::Key_F3), [this] { command([this] { showIdentifierBreakdown(); }); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Q),
        [this] { runCommand(m_port, [this] { togglePurchasePrices(); }); });
    if (m_services.pickAddress)
        key(QKeySequence(Qt::ALT | Qt::Key_A), [this] { m_ui->tsHlavicka->chooseAddress(); });
}

void TfrmNabidkaKart::buildFormats() {
    // Beside the page tabs, not in a row of their own: the height goes to the items.
    m_ui->pcNabidka->setCornerWidget(m_ui->pnlFormat, Qt::TopRightCorner);
    // The two rich texts share these buttons; each acts on the editor of the page shown.
    auto format = [this](QToolButton* button, const QKeySequence& key,
                         const std::function<void(QTextEdit*)>& apply) {
        if (!key.isEmpty()) {
            auto* s = new QShortcut(key, this);
            connect(s, &QShortcut::activated, button, &QToolButton::click);
        }
        connect(button, &QToolButton::clicked, this, [this, apply] {
            const auto* page = qobject_cast<OfferCardPage*>(m_ui->pcNabidka->currentWidget());
            if (QTextEdit* e = page ? page->currentEditor() : nullptr)
                apply(e);
        });
    };
    format(m_ui->btnTucne, QKeySequence(Qt::CTRL | Qt::Key_B), [](QTextEdit* e) {
        e->setFontWeight(e->fontWeight() == QFont::Bold ? QFont::Normal : QFont::Bold);
    });
    format(m_ui->btnKurziva, QKeySequence(Qt::CTRL | Qt::Key_I),
           [](QTextEdit* e) { e->setFontItalic(!e->fontItalic()); });
    format(m_ui->btnPodtrzeni, QKeySequence(Qt::CTRL | Qt::Key_U),
           [](QTextEdit* e) { e->setFontUnderline(!e->fontUnderline()); });
    format(m_ui->btnPismo, QKeySequence(), [this](QTextEdit* e) {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, e->currentFont(), this, QStringLiteral("Písmo"));
        if (ok)
            e->setCurrentFont(font);
    });
    m_ui->btnPismo->setEnabled(false);
    for (TextPage* page : {m_ui->tsTextPred, m_ui->tsTextZa})
        connect(page, &TextPage::editorFocused, m_ui->btnPismo, &QToolButton::setEnabled);
    connect(m_ui->memPoznamka, &QPlainTextEdit::textChanged, this, [this] {
        if (m_context)
            m_context->edited();
    });
}

void TfrmNabidkaKart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_splitterPlaced)
        return;
    m_splitterPlaced = true;
    // The header page as high as it needs, the item grid everything else.
    QTabWidget* tabs = m_ui->pcNabidka;
    QSplitter* splitter = m_ui->splHlavickaPolozky;
    const int height = tabs->tabBar()->sizeHint().height() + m_ui->tsHlavicka->sizeHint().height() +
                       2 * tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs) + 2;
    splitter->setSizes({height, std::max(0, splitter->height() - height - splitter->handleWidth())});
}

void TfrmNabidkaKart::load() {
    m_context->loading = true;
    for (OfferCardPage* page : pages())
        page->load();
    {
        const QSignalBlocker block(m_ui->memPoznamka);
        m_ui->memPoznamka->setPlainText(m_copy->header.Poznamka);
    }
    m_ui->btnOK->setEnabled(!m_copy->readOnly);
    m_context->loading = false;
    refreshItems();
    refreshHeaderState();
}

void TfrmNabidkaKart::readFields() {
    for (OfferCardPage* page : pages())
        page->read();
    m_copy->header.Poznamka = m_ui->memPoznamka->toPlainText();
}

void TfrmNabidkaKart::refreshItems() {
    m_ui->pnlPolozky->refresh();
    m_ui->pnlSoucty->refresh();
}

void TfrmNabidkaKart::refreshHeaderState() {
    m_ui->tsHlavicka->refreshState();
    m_ui->pnlSoucty->refreshLevel();
}

void TfrmNabidkaKart::accept() {
    if (!m_ui->btnOK->isEnabled())
        return;
    runCommand(m_port, [this] {
        // Dates are read here: a wrong one keeps the card open with the focus in it.
        if (DateEdit::firstRefused(this))
            return;
        m_ui->tsHlavicka->readDates();
        readFields();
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
    readFields();
    return offers::MayLeaveOfferCard(*m_copy, m_context->settings().profile.askBeforeLeavingOffer, m_port);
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

void TfrmNabidkaKart::startCalculator() {
    const QString program = CalculatorProgram();
    if (program.isEmpty() || !QProcess::startDetached(program, {}))
        m_port.information(
            QStringLiteral("Program \"Kalkulačka\" není v systému nainstalován (hledány programy "
                           "gnome-calculator, kcalc, galculator a xcalc)."));
}

// OfferCardPanels

bool TfrmNabidkaKart::editItem(offers::ItemDialogData& data) {
    TfrmPolozkaNab dialog(m_port, m_session.currentUser, m_context->settings().currencySymbol, m_copy->rates,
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

// --- QtOfferCard ------------------------------------------------------------

bool QtOfferCard::exec(OfferWorkingCopy& copy) {
    TfrmNabidkaKart card(m_session, m_services, m_parent);
    if (opened)
        card.beforeShow = [this, &card] { opened(card); };
    return card.run(copy);
}

} // namespace orv::ui
