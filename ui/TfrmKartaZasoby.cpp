#include "ui/TfrmKartaZasoby.h"

#include "core/Login.h"
#include "core/Session.h"
#include "core/db/Connection.h"
#include "pricelist/ItemPicture.h"
#include "ui/Command.h"
#include "ui/NumberEdit.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace orv::pricelist;

namespace orv::ui {

namespace pl = orv::pricelist;

namespace {

QString money(double v) {
    return FormatNumber(v, 4);
}

constexpr double kAmountLimit = 999999999999.0;
constexpr double kPercentLimit = 999999.99;

// Money fields show 4 decimals with thousands separated (",0.0000"), percentages 2.
NumberEdit* amountField(QWidget* parent, const char* name, int decimals, double minimum, double maximum,
                        bool readOnly = false) {
    auto* f = new NumberEdit(NumberRules{decimals, minimum, maximum, true}, parent);
    f->setObjectName(QLatin1String(name));
    f->setReadOnly(readOnly);
    if (readOnly)
        f->setFocusPolicy(Qt::NoFocus);
    f->setMinimumWidth(120);
    return f;
}

NumberEdit* priceField(QWidget* parent, const char* name, bool negative, bool readOnly = false) {
    return amountField(parent, name, 4, negative ? -kAmountLimit : 0, kAmountLimit, readOnly);
}

QLineEdit* textField(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

QComboBox* listField(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

void setAmount(NumberEdit* field, double value) {
    // A field whose text is being typed keeps it until the user leaves it.
    if (field->value() != value)
        field->setValue(value);
}

void paintProfit(QLabel* label, double profit) {
    label->setText(FormatNumber(profit, 2));
    if (profit > 0)
        label->setStyleSheet(QStringLiteral("color: white; background: green; padding: 1px 4px;"));
    else if (profit < 0)
        label->setStyleSheet(QStringLiteral("color: white; background: maroon; padding: 1px 4px;"));
    else
        label->setStyleSheet(QStringLiteral("padding: 1px 4px;"));
}

} // namespace

TfrmKartaZasoby::TfrmKartaZasoby(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmKartaZasoby"));
    setWindowTitle(QStringLiteral("Položka ceníku"));
    setProperty("helpPage", QStringLiteral("pgNovaCenKarta.htm"));
    build();
    choosePictureFile = [this] {
        return QFileDialog::getOpenFileName(
            this, QString(), QString(), QStringLiteral("Soubory JPG (*.jpg *.jpeg);;Všechny soubory (*)"));
    };
}

void TfrmKartaZasoby::build() {
    auto* layout = new QVBoxLayout(this);

    // Description and codes.
    auto* top = new QGridLayout;
    m_popis = textField(this, "edtPopis", 50);
    m_katalog = textField(this, "edtKatalog", 20);
    m_barCode = textField(this, "edtBarCode", 20);
    m_plu = textField(this, "edtPLU", 6);
    m_zkratka = textField(this, "edtZkratka", 20);
    m_textMj = textField(this, "edtTextMj", 10);
    m_identif = textField(this, "edtIdentif", 255);
    m_identif->setReadOnly(true);
    m_identifButton = smallButton(this, "btnIdentif", QStringLiteral("..."));
    m_dostupnost = listField(this, "cbxDostupnost", pl::availabilityCaptions());
    m_poznamka = new QPlainTextEdit(this);
    m_poznamka->setObjectName(QStringLiteral("memPoznamka"));
    m_poznamka->setTabChangesFocus(true);
    m_poznamka->setFixedHeight(54);
    top->addWidget(new QLabel(QStringLiteral("Popis položky"), this), 0, 0);
    top->addWidget(m_popis, 0, 1, 1, 5);
    top->addWidget(new QLabel(QStringLiteral("Katalog"), this), 1, 0);
    top->addWidget(m_katalog, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Čárový kód"), this), 1, 2);
    top->addWidget(m_barCode, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("PLU"), this), 1, 4);
    top->addWidget(m_plu, 1, 5);
    top->addWidget(new QLabel(QStringLiteral("Zkratka (alternativní Katalog)"), this), 2, 0);
    top->addWidget(m_zkratka, 2, 1);
    top->addWidget(new QLabel(QStringLiteral("Měrná jednotka"), this), 2, 2);
    top->addWidget(m_textMj, 2, 3);
    top->addWidget(new QLabel(QStringLiteral("Dostupnost"), this), 2, 4);
    top->addWidget(m_dostupnost, 2, 5);
    auto* identifRow = new QHBoxLayout;
    identifRow->addWidget(m_identif);
    identifRow->addWidget(m_identifButton);
    top->addWidget(new QLabel(QStringLiteral("Identifikátory"), this), 3, 0);
    top->addLayout(identifRow, 3, 1, 1, 5);
    top->addWidget(new QLabel(QStringLiteral("Poznámka"), this), 4, 0, Qt::AlignTop);
    top->addWidget(m_poznamka, 4, 1, 1, 5);
    layout->addLayout(top);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pcStranky"));
    layout->addWidget(m_pages, 1);

    // ----- Price page -----
    auto* pricePage = new QWidget(m_pages);
    pricePage->setObjectName(QStringLiteral("tsCeny"));
    auto* priceLayout = new QHBoxLayout(pricePage);
    priceLayout->setContentsMargins(0, 0, 0, 0);
    auto* pricesBox = new QGroupBox(QStringLiteral("Ceny"), pricePage);
    auto* grid = new QGridLayout(pricesBox);
    auto currency = [this, pricesBox] {
        auto* l = new QLabel(pricesBox);
        m_currencyLabels << l;
        return l;
    };
    int row = 0;
    m_sazba = listField(pricesBox, "cbxSazbaDPH", {});
    grid->addWidget(new QLabel(QStringLiteral("DPH pro prodej"), pricesBox), row, 0);
    grid->addWidget(m_sazba, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), pricesBox), row++, 2);

    // A purchase price is never negative; a sale price may be (a refund of a returnable package).
    m_nakCena = priceField(pricesBox, "curNakCena", false);
    m_nakCena->setCaption(QStringLiteral("Nákupní cena bez DPH"));
    auto* nakLabel = new QLabel(QStringLiteral("Nákupní cena bez DPH"), pricesBox);
    QLabel* nakCurrency = currency();
    grid->addWidget(nakLabel, row, 0);
    grid->addWidget(m_nakCena, row, 1);
    grid->addWidget(nakCurrency, row++, 2);

    m_typCeny = listField(pricesBox, "cbxTypCeny", pl::priceTypeCaptions());
    grid->addWidget(new QLabel(QStringLiteral("Typ ceny"), pricesBox), row, 0);
    grid->addWidget(m_typCeny, row++, 1);

    m_prodCena = priceField(pricesBox, "curProdCena", true);
    m_prodCena->setCaption(QStringLiteral("Základní prodejní cena"));
    grid->addWidget(new QLabel(QStringLiteral("Základní prodejní cena"), pricesBox), row, 0);
    grid->addWidget(m_prodCena, row, 1);
    grid->addWidget(currency(), row++, 2);

    m_druha = priceField(pricesBox, "curPrCenaDruha", true, true);
    m_typDruhe = listField(pricesBox, "cbxTypDruheCeny", pl::priceTypeCaptions());
    m_typDruhe->setEnabled(false);
    grid->addWidget(m_typDruhe, row, 0);
    grid->addWidget(m_druha, row, 1);
    grid->addWidget(currency(), row++, 2);

    m_zaok = listField(pricesBox, "cbxZaokrouhleni", pl::roundingCaptions());
    grid->addWidget(new QLabel(QStringLiteral("Zaokrouhlení při výpočtu"), pricesBox), row, 0);
    grid->addWidget(m_zaok, row++, 1);

    m_prepocitat = new QCheckBox(QStringLiteral("cenu automaticky přepočítat podle"), pricesBox);
    m_prepocitat->setObjectName(QStringLiteral("chckPrepocitatCenu"));
    m_typHodnoty = listField(pricesBox, "cbxTypHodnoty", pl::valueTypeCaptions());
    grid->addWidget(m_prepocitat, row, 0);
    grid->addWidget(m_typHodnoty, row++, 1);

    // Below -100 % a margin would turn a cost into a negative price; a rabat of 100 % gives 0.
    m_marze = amountField(pricesBox, "curMarze", 2, -100, kPercentLimit);
    m_marze->setCaption(QStringLiteral("Pevná marže"));
    m_marzeSkut = amountField(pricesBox, "curMarzeSkut", 2, -kAmountLimit, kAmountLimit, true);
    auto* marzeLabel = new QLabel(QStringLiteral("Pevná marže"), pricesBox);
    auto* marzePct = new QLabel(QStringLiteral("%"), pricesBox);
    auto* marzeSkutLabel = new QLabel(QStringLiteral("Skutečnost"), pricesBox);
    grid->addWidget(marzeLabel, row, 0);
    grid->addWidget(m_marze, row, 1);
    grid->addWidget(marzePct, row, 2);
    grid->addWidget(marzeSkutLabel, row, 3);
    grid->addWidget(m_marzeSkut, row++, 4);

    m_rabat = amountField(pricesBox, "curRabat", 2, -kPercentLimit, 100);
    m_rabat->setCaption(QStringLiteral("Pevný rabat"));
    m_rabatSkut = amountField(pricesBox, "curRabatSkut", 2, -kAmountLimit, kAmountLimit, true);
    auto* rabatLabel = new QLabel(QStringLiteral("Pevný rabat"), pricesBox);
    auto* rabatPct = new QLabel(QStringLiteral("%"), pricesBox);
    auto* rabatSkutLabel = new QLabel(QStringLiteral("Skutečnost"), pricesBox);
    grid->addWidget(rabatLabel, row, 0);
    grid->addWidget(m_rabat, row, 1);
    grid->addWidget(rabatPct, row, 2);
    grid->addWidget(rabatSkutLabel, row, 3);
    grid->addWidget(m_rabatSkut, row++, 4);

    m_recalc = new QPushButton(QStringLiteral("Znovu přepočítat"), pricesBox);
    m_recalc->setObjectName(QStringLiteral("btnPrepocitat"));
    m_recalc->setAutoDefault(false);
    grid->addWidget(m_recalc, row++, 1);

    m_cenSkup = textField(pricesBox, "edtCenSkup", 10);
    m_cenSkup->setReadOnly(true);
    m_cenSkupChoose = smallButton(pricesBox, "btnCenSkup", QStringLiteral("..."));
    m_cenSkupClear = smallButton(pricesBox, "btnCenSkupZrusit", QStringLiteral("x"));
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(m_cenSkup);
    groupRow->addWidget(m_cenSkupChoose);
    groupRow->addWidget(m_cenSkupClear);
    grid->addWidget(new QLabel(QStringLiteral("Cenová skupina"), pricesBox), row, 0);
    grid->addLayout(groupRow, row++, 1, 1, 2);
    grid->setRowStretch(row, 1);
    priceLayout->addWidget(pricesBox, 3);

    m_purchaseWidgets = {nakLabel,   m_nakCena, nakCurrency, m_prepocitat,   m_typHodnoty,
                         marzeLabel, m_marze,   marzePct,    marzeSkutLabel, m_marzeSkut,
                         rabatLabel, m_rabat,   rabatPct,    rabatSkutLabel, m_rabatSkut};

    auto* right = new QVBoxLayout;
    auto* levelsBox = new QGroupBox(QStringLiteral("Cenové hladiny"), pricePage);
    auto* levelsLayout = new QVBoxLayout(levelsBox);
    m_levelPanel = new QWidget(levelsBox);
    m_levelPanel->setObjectName(QStringLiteral("panCenHlad"));
    auto* panelLayout = new QVBoxLayout(m_levelPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_levels = new QTableWidget(0, 3, m_levelPanel);
    m_levels->setObjectName(QStringLiteral("grSezCenHlad"));
    m_levels->setHorizontalHeaderLabels(
        {QStringLiteral("Hladina *"), QStringLiteral("Cena bez DPH"), QStringLiteral("Cena s DPH")});
    m_levels->verticalHeader()->hide();
    m_levels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_levels->setSelectionMode(QAbstractItemView::NoSelection);
    // Three columns share the panel's width, so no price is cut off.
    m_levels->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_levels->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelLayout->addWidget(m_levels);
    auto* hint = new QLabel(QStringLiteral("(* dvojklikem lze u fixních hladin upravit cenu)"), m_levelPanel);
    hint->setObjectName(QStringLiteral("lblCenHladNapoveda"));
    panelLayout->addWidget(hint);
    m_noLevels =
        new QLabel(QStringLiteral("Tato položka ceníku neobsahuje žádné další cenové hladiny"), levelsBox);
    m_noLevels->setObjectName(QStringLiteral("lblZadneHladiny"));
    m_noLevels->setWordWrap(true);
    m_noLevels->setAlignment(Qt::AlignCenter);
    levelsLayout->addWidget(m_levelPanel);
    levelsLayout->addWidget(m_noLevels);
    right->addWidget(levelsBox, 1);

    m_profitBox = new QGroupBox(QStringLiteral("Zisková kalkulačka"), pricePage);
    m_profitBox->setObjectName(QStringLiteral("panZisk"));
    auto* profit = new QGridLayout(m_profitBox);
    m_count = amountField(m_profitBox, "edtPocetKs", 4, 0, 999999999);
    m_count->setCaption(QStringLiteral("Počet m.j."));
    m_profitSale = new QLabel(m_profitBox);
    m_profitSale->setObjectName(QStringLiteral("lblZiskProdCena"));
    m_profitLevel = new QLabel(m_profitBox);
    m_profitLevel->setObjectName(QStringLiteral("lblZiskHladina"));
    m_profitLevelCode = new QLabel(m_profitBox);
    m_profitLevelCode->setObjectName(QStringLiteral("lblZiskHladinaKod"));
    profit->addWidget(new QLabel(QStringLiteral("Počet m.j."), m_profitBox), 0, 0);
    profit->addWidget(m_count, 0, 1);
    profit->addWidget(new QLabel(QStringLiteral("z prod. ceny"), m_profitBox), 1, 0);
    profit->addWidget(m_profitSale, 1, 1, Qt::AlignRight);
    profit->addWidget(m_profitLevelCode, 2, 0);
    profit->addWidget(m_profitLevel, 2, 1, Qt::AlignRight);
    right->addWidget(m_profitBox);
    m_purchaseWidgets << m_profitBox;
    priceLayout->addLayout(right, 2);
    m_pages->addWidget(pricePage);

    // ----- Picture page -----
    auto* picturePage = new QWidget(m_pages);
    picturePage->setObjectName(QStringLiteral("tsObrazek"));
    auto* pictureLayout = new QVBoxLayout(picturePage);
    auto* nameRow = new QHBoxLayout;
    m_obrazek = textField(picturePage, "edtObrazek", pl::kPictureNameLength);
    m_obrazek->setReadOnly(true);
    m_obrazekChoose = smallButton(picturePage, "btnObrazekVybrat", QStringLiteral("..."));
    m_obrazekClear = smallButton(picturePage, "btnObrazekZrusit", QStringLiteral("x"));
    m_obrazekOpen = smallButton(picturePage, "btnObrazekOtevrit", QStringLiteral("#"));
    nameRow->addWidget(new QLabel(QStringLiteral("Název"), picturePage));
    nameRow->addWidget(m_obrazek, 1);
    nameRow->addWidget(m_obrazekChoose);
    nameRow->addWidget(m_obrazekClear);
    nameRow->addWidget(m_obrazekOpen);
    pictureLayout->addLayout(nameRow);
    m_picture = new QLabel(picturePage);
    m_picture->setObjectName(QStringLiteral("imgObrazek"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(240, 180);
    m_picture->setFrameShape(QFrame::StyledPanel);
    pictureLayout->addWidget(m_picture, 1);
    m_pictureInfo = new QLabel(picturePage);
    m_pictureInfo->setObjectName(QStringLiteral("lblObrazekInfo"));
    m_pictureInfo->setStyleSheet(QStringLiteral("color: maroon;"));
    pictureLayout->addWidget(m_pictureInfo);
    m_storeLabel = new QLabel(QStringLiteral("<a href=\"#\">Úložiště obrázků...</a>"), picturePage);
    m_storeLabel->setObjectName(QStringLiteral("lblUlozisteObrazku"));
    pictureLayout->addWidget(m_storeLabel);
    m_pages->addWidget(picturePage);

    // ----- Buttons -----
    auto* buttons = new QHBoxLayout;
    m_pageButton = new QPushButton(QStringLiteral("Obrázek (F2)"), this);
    m_pageButton->setObjectName(QStringLiteral("btnObrazek"));
    m_pageButton->setAutoDefault(false);
    buttons->addWidget(m_pageButton);
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
    cancel->setObjectName(QStringLiteral("btnStorno"));
    cancel->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    auto* shnc = new QAction(this);
    shnc->setObjectName(QStringLiteral("acSHNC"));
    shnc->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    addAction(shnc);
    // The page button's caption changes, which would drop a shortcut of its own.
    auto* pageKey = new QAction(this);
    pageKey->setShortcut(QKeySequence(Qt::Key_F2));
    addAction(pageKey);
    connect(pageKey, &QAction::triggered, this, &TfrmKartaZasoby::togglePicturePage);
    auto* identifKey = new QAction(this);
    identifKey->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(identifKey);

    // ----- What the user's changes trigger -----
    auto amount = [this](NumberEdit* field, std::function<void(pl::ItemCardData&, double)> change) {
        connect(field, &NumberEdit::valueChanged, this,
                [this, change](double v) { userChange([&](pl::ItemCardData& c) { change(c, v); }); });
    };
    amount(m_nakCena, [](pl::ItemCardData& c, double v) {
        c.price.NakCena = v;
        pl::OnPurchaseFieldChanged(c);
    });
    amount(m_marze, [](pl::ItemCardData& c, double v) {
        c.price.Marze = v;
        pl::OnPurchaseFieldChanged(c);
    });
    amount(m_rabat, [](pl::ItemCardData& c, double v) {
        c.price.Rabat = v;
        pl::OnPurchaseFieldChanged(c);
    });
    amount(m_prodCena, [](pl::ItemCardData& c, double v) {
        pl::SetEnteredPrice(c, v);
        pl::OnSalePriceChanged(c);
    });
    auto listChange = [this](QComboBox* box, std::function<void(pl::ItemCardData&, int)> change) {
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, change](int i) { userChange([&](pl::ItemCardData& c) { change(c, i); }); });
    };
    listChange(m_typHodnoty, [](pl::ItemCardData& c, int i) {
        c.price.TypHodnoty = i;
        pl::OnPurchaseFieldChanged(c);
    });
    listChange(m_typCeny, [](pl::ItemCardData& c, int i) { pl::SetPriceType(c, i == 1); });
    listChange(m_zaok, [](pl::ItemCardData& c, int i) { pl::SetRounding(c, i); });
    listChange(m_sazba, [](pl::ItemCardData& c, int i) { pl::SetVatIndex(c, i); });
    listChange(m_dostupnost, [](pl::ItemCardData& c, int i) { c.dostupnost = i; });
    connect(m_prepocitat, &QCheckBox::toggled, this,
            [this](bool on) { userChange([on](pl::ItemCardData& c) { pl::SetAutomaticRecompute(c, on); }); });
    connect(m_recalc, &QPushButton::clicked, this,
            [this] { userChange([](pl::ItemCardData& c) { pl::RecalculateAll(c); }); });
    connect(m_count, &NumberEdit::valueChanged, this, [this](double q) {
        if (m_card && !m_setting) {
            m_card->profitCount = q;
            redrawProfit();
        }
    });
    connect(m_levels, &QTableWidget::currentCellChanged, this, [this](int r) {
        if (m_card && !m_setting && r >= 0) {
            m_card->currentLevel = r;
            redrawLevels();
            redrawProfit();
        }
    });
    // Commands that reach the database or the picture store run guarded: an
    // error is shown and the card stays open with everything typed.
    const auto cmd = [this](auto command) {
        return [this, command = std::move(command)] {
            if (m_context.session) // none before a card is shown
                runCommand(port(), command);
        };
    };
    connect(m_levels, &QTableWidget::cellDoubleClicked, this,
            [this, cmd](int r) { cmd([this, r] { openFixedLevelDialog(r); })(); });
    connect(m_cenSkupChoose, &QPushButton::clicked, this, cmd([this] { choosePriceGroup(); }));
    connect(m_cenSkupClear, &QPushButton::clicked, this,
            [this] { userChange([](pl::ItemCardData& c) { pl::ClearPriceGroup(c); }); });
    connect(m_identifButton, &QPushButton::clicked, this, cmd([this] { editIdentifiers(); }));
    connect(identifKey, &QAction::triggered, this, cmd([this] { editIdentifiers(); }));
    connect(m_pageButton, &QPushButton::clicked, this, &TfrmKartaZasoby::togglePicturePage);
    connect(m_obrazekChoose, &QPushButton::clicked, this, cmd([this] { choosePicture(); }));
    connect(m_obrazekClear, &QPushButton::clicked, this, cmd([this] {
                if (m_card && pl::ClearPicture(m_card->obrazek, port()))
                    redrawPicture();
            }));
    connect(m_obrazekOpen, &QPushButton::clicked, this, [this] {
        const QString path =
            pl::PicturePath(m_context.settings.pictureFolder, m_card ? m_card->obrazek : QString());
        if (!path.isEmpty() && QFileInfo::exists(path))
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    });
    connect(m_storeLabel, &QLabel::linkActivated, this,
            [this] { port().information(pl::pictureStoreText(m_context.settings.pictureFolder)); });
    connect(shnc, &QAction::triggered, this, [this, cmd] {
        if (!m_context.session)
            return;
        cmd([this] {
            SetPurchasePriceVisibility(*m_context.session, true);
            applyPurchasePriceVisibility(m_context.session->purchasePricesVisible);
            redrawProfit();
        })();
    });
    connect(m_ok, &QPushButton::clicked, this, &TfrmKartaZasoby::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

MessagePort& TfrmKartaZasoby::port() const {
    return *m_context.session->port;
}

void TfrmKartaZasoby::userChange(const std::function<void(pl::ItemCardData&)>& change) {
    if (!m_card || m_setting)
        return;
    change(*m_card);
    redraw();
}

void TfrmKartaZasoby::applyPurchasePriceVisibility(bool visible) {
    for (QWidget* w : m_purchaseWidgets)
        w->setVisible(visible);
}

bool TfrmKartaZasoby::showItemCard(pl::ItemCardData& card, const pl::ItemCardContext& context) {
    m_card = &card;
    m_context = context;
    m_setting = true;
    m_popis->setText(card.popis);
    m_katalog->setText(card.katalog);
    m_barCode->setText(card.barCode);
    m_plu->setText(card.plu);
    m_zkratka->setText(card.zkratka);
    m_textMj->setText(card.textMJ);
    m_poznamka->setPlainText(card.poznamka);
    m_identif->setText(card.identif);
    m_dostupnost->setCurrentIndex(card.dostupnost);
    m_sazba->clear();
    for (double rate : card.vatRates)
        m_sazba->addItem(pl::vatRateText(rate));
    m_count->setValue(card.profitCount);
    m_setting = false;
    for (NumberEdit* field : findChildren<NumberEdit*>())
        field->setMessagePort(context.session ? context.session->port : nullptr);
    for (QLabel* l : m_currencyLabels)
        l->setText(context.settings.currencySymbol);
    m_storeLabel->setToolTip(pl::pictureStoreText(context.settings.pictureFolder));
    m_pages->setCurrentIndex(0);
    m_pageButton->setText(QStringLiteral("Obrázek (F2)"));
    m_ok->setEnabled(!context.readOnly);
    m_cenSkupChoose->setEnabled(!context.readOnly && static_cast<bool>(context.choosePriceGroup));
    m_cenSkupClear->setEnabled(!context.readOnly);
    m_identifButton->setEnabled(!context.readOnly && static_cast<bool>(context.editIdentifiers));
    m_obrazekChoose->setEnabled(!context.readOnly);
    applyPurchasePriceVisibility(!context.session || context.session->purchasePricesVisible);
    redraw();
    redrawPicture();
    m_popis->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    m_card = nullptr;
    return ok;
}

void TfrmKartaZasoby::redraw() {
    if (!m_card)
        return;
    const pl::ItemCardData& c = *m_card;
    m_setting = true;
    m_sazba->setCurrentIndex(c.vatIndex);
    setAmount(m_nakCena, c.price.NakCena);
    m_typCeny->setCurrentIndex(c.price.SDPH ? 1 : 0);
    m_typDruhe->setCurrentIndex(c.price.SDPH ? 0 : 1);
    setAmount(m_prodCena, pricing::EnteredPrice(c.price));
    setAmount(m_druha, pl::SecondPrice(c));
    m_zaok->setCurrentIndex(c.price.Zaok);
    m_prepocitat->setChecked(c.price.Prepocitat);
    m_typHodnoty->setCurrentIndex(c.price.TypHodnoty);
    setAmount(m_marze, c.price.Marze);
    setAmount(m_rabat, c.price.Rabat);
    setAmount(m_marzeSkut, c.actuals.MarzeSkut);
    setAmount(m_rabatSkut, c.actuals.RabatSkut);
    m_cenSkup->setText(c.cenSkupina);
    m_setting = false;
    redrawLevels();
    redrawProfit();
}

void TfrmKartaZasoby::redrawLevels() {
    const pl::ItemCardData& c = *m_card;
    m_setting = true;
    m_levels->setRowCount(static_cast<int>(c.levels.size()));
    const QPalette palette = m_levels->palette();
    for (int r = 0; r < static_cast<int>(c.levels.size()); ++r) {
        const pricing::ItemLevelRow& level = c.levels[static_cast<std::size_t>(r)];
        const QString texts[3] = {QString::fromStdString(level.Zkratka), money(level.PrCenaBDPH),
                                  money(level.PrCenaSDPH)};
        const bool current = r == c.currentLevel;
        const bool fixed = !level.Prepocitat;
        QColor fore = fixed ? QColor(Qt::blue) : palette.color(QPalette::Text);
        QColor back = palette.color(QPalette::Base);
        if (current) {
            fore = fixed ? QColor(Qt::white) : palette.color(QPalette::HighlightedText);
            back = fixed ? QColor(0, 0, 128) : palette.color(QPalette::Highlight);
        }
        for (int col = 0; col < 3; ++col) {
            QTableWidgetItem* item = m_levels->item(r, col);
            if (!item) {
                item = new QTableWidgetItem;
                m_levels->setItem(r, col, item);
            }
            item->setText(texts[col]);
            item->setTextAlignment(col == 0 ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                            : Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            item->setForeground(fore);
            item->setBackground(back);
        }
    }
    if (c.currentLevel >= 0 && m_levels->currentRow() != c.currentLevel)
        m_levels->setCurrentCell(c.currentLevel, 0);
    m_setting = false;
    const bool any = !c.levels.empty();
    m_levelPanel->setVisible(any);
    m_noLevels->setVisible(!any);
}

void TfrmKartaZasoby::redrawProfit() {
    // Hidden with the purchase prices (always so without the right): nothing to compute or refuse.
    if (!m_card || !m_context.session || !m_context.session->purchasePricesVisible)
        return;
    const std::optional<pl::ItemProfit> profit =
        pl::ProfitOf(m_context.session->currentUser, *m_card, *m_context.session->port);
    if (!profit)
        return;
    paintProfit(m_profitSale, profit->fromSalePrice);
    m_profitLevel->setVisible(profit->hasLevel);
    m_profitLevelCode->setVisible(profit->hasLevel);
    if (profit->hasLevel) {
        m_profitLevelCode->setText(QStringLiteral("z hladiny ") + profit->levelCode);
        paintProfit(m_profitLevel, profit->fromLevel);
    }
}

void TfrmKartaZasoby::redrawPicture() {
    if (!m_card)
        return;
    const QString& folder = m_context.settings.pictureFolder;
    m_obrazek->setText(m_card->obrazek);
    m_picture->clear();
    m_pictureInfo->clear();
    const pl::PictureState state = pl::PictureStateOf(folder, m_card->obrazek);
    const bool editable = !m_context.readOnly;
    m_obrazekClear->setEnabled(editable && state != pl::PictureState::None);
    m_obrazekOpen->setEnabled(state == pl::PictureState::Present);
    if (state == pl::PictureState::Missing) {
        m_pictureInfo->setText(pl::pictureMissingText());
    } else if (state == pl::PictureState::Present) {
        // A file that does not decode just shows no picture.
        const QPixmap pixmap(pl::PicturePath(folder, m_card->obrazek));
        if (!pixmap.isNull())
            m_picture->setPixmap(
                pixmap.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void TfrmKartaZasoby::togglePicturePage() {
    const bool toPicture = m_pages->currentIndex() == 0;
    m_pages->setCurrentIndex(toPicture ? 1 : 0);
    m_pageButton->setText(toPicture ? QStringLiteral("Zpět (F2)") : QStringLiteral("Obrázek (F2)"));
    if (toPicture)
        redrawPicture();
}

void TfrmKartaZasoby::choosePicture() {
    if (!m_card || !choosePictureFile)
        return;
    const QString file = choosePictureFile();
    if (file.isEmpty())
        return;
    if (const std::optional<QString> name =
            pl::StorePicture(m_context.settings.pictureFolder, m_context.session->dataFolder, file, port())) {
        m_card->obrazek = *name;
        redrawPicture();
    }
}

void TfrmKartaZasoby::choosePriceGroup() {
    if (!m_card || !m_context.choosePriceGroup || !m_context.session)
        return;
    const std::optional<qint64> id = m_context.choosePriceGroup(m_card->cenSkupina);
    if (!id)
        return;
    db::Connection& agenda = m_context.session->agenda;
    try {
        const std::optional<pl::ItemPriceGroup> group = pl::ReadPriceGroup(agenda, *id);
        if (!group)
            return;
        const std::vector<pricing::PriceGroupLevel> levels = pl::ReadPriceGroupLevels(agenda, *id);
        pl::ApplyPriceGroup(*m_card, *group, levels);
    } catch (const db::DbError& e) {
        port().error(e.text());
    }
    redraw();
}

void TfrmKartaZasoby::editIdentifiers() {
    if (!m_card || m_context.readOnly || !m_context.editIdentifiers)
        return;
    QString identif = m_card->identif;
    if (m_context.editIdentifiers(identif)) {
        m_card->identif = identif;
        m_identif->setText(identif);
    }
}

void TfrmKartaZasoby::openFixedLevelDialog(int row) {
    if (!m_card || row < 0 || row >= static_cast<int>(m_card->levels.size()))
        return;
    TfrmCenaCenHlad dialog(m_card->levels[static_cast<std::size_t>(row)], m_card->price.SazbaDPH, port(),
                           this);
    if (dialog.exec() != QDialog::Accepted || m_context.readOnly)
        return;
    if (pl::SetFixedLevelPrice(*m_card, row, dialog.enteredPrice())) {
        redrawLevels();
        redrawProfit();
    }
}

void TfrmKartaZasoby::collectTexts() {
    m_card->popis = m_popis->text();
    m_card->katalog = m_katalog->text();
    m_card->barCode = m_barCode->text();
    m_card->plu = m_plu->text();
    m_card->zkratka = m_zkratka->text();
    m_card->textMJ = m_textMj->text();
    m_card->poznamka = m_poznamka->toPlainText();
    m_card->dostupnost = m_dostupnost->currentIndex();
}

void TfrmKartaZasoby::accept() {
    if (!m_card || m_context.readOnly)
        return;
    if (NumberEdit* refused = NumberEdit::firstRefused(this)) {
        // Every number field is on the price page.
        if (m_pages->currentIndex() != 0)
            togglePicturePage();
        refused->setFocus();
        return;
    }
    collectTexts();
    // The check may read the price list; when it fails the card stays.
    bool passed = false;
    runCommand(port(), [&] { passed = pl::CheckItemCardFields(*m_card, port()); });
    if (!passed) {
        if (m_pages->currentIndex() != 0)
            togglePicturePage();
        m_popis->setFocus();
        return;
    }
    QDialog::accept();
}

// ----- "Cenová hladina" -----

TfrmCenaCenHlad::TfrmCenaCenHlad(const pricing::ItemLevelRow& row, double vatRate, MessagePort& port,
                                 QWidget* parent)
    : QDialog(parent), m_row(row), m_rate(vatRate), m_port(port) {
    setObjectName(QStringLiteral("TfrmCenaCenHlad"));
    setWindowTitle(QStringLiteral("Cenová hladina"));
    const bool fixed = !row.Prepocitat;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto value = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const QStringList roundings = pl::roundingCaptions();
    form->addRow(QStringLiteral("Hladina"), value("lblZkratka", QString::fromStdString(row.Zkratka)));
    form->addRow(QStringLiteral("Typ"),
                 value("lblTyp", fixed ? QStringLiteral("fixní") : pl::levelTypeCaption(row.TypHodnoty)));
    form->addRow(QStringLiteral("Hodnota"),
                 value("lblHodnota", fixed ? QStringLiteral("fixní")
                                           : FormatNumber(row.Hodnota, 2) + QStringLiteral(" %")));
    form->addRow(QStringLiteral("Výchozí cena"),
                 value("lblVychCena", fixed ? QStringLiteral("fixní") : pl::basePriceCaption(row.VychCena)));
    form->addRow(
        QStringLiteral("Zaokrouhlení"),
        value("lblZaok", row.Zaok >= 0 && row.Zaok < roundings.size() ? roundings[row.Zaok] : QString()));
    form->addRow(QStringLiteral("Sazba DPH"),
                 value("lblSazbaDPH", pl::vatRateText(vatRate) + QStringLiteral(" %")));
    m_first = priceField(this, "curCena1", true);
    m_first->setReadOnly(!fixed);
    m_first->setMessagePort(&port);
    m_second = priceField(this, "curCena2", true, true);
    m_first->setValue(row.SDPH ? row.PrCenaSDPH : row.PrCenaBDPH);
    m_second->setValue(row.SDPH ? row.PrCenaBDPH : row.PrCenaSDPH);
    form->addRow(row.SDPH ? QStringLiteral("Cena s daní") : QStringLiteral("Cena bez daně"), m_first);
    form->addRow(row.SDPH ? QStringLiteral("Cena bez daně") : QStringLiteral("Cena s daní"), m_second);
    layout->addLayout(form);
    m_first->installEventFilter(this);
    connect(m_first, &NumberEdit::valueChanged, this, [this](double v) {
        if (m_row.Prepocitat)
            return;
        const pricing::LevelPrices p = pricing::FixedLevelPrices(m_row.SDPH, v, m_rate, m_row.Zaok);
        m_second->setValue(m_row.SDPH ? p.PrCenaBDPH : p.PrCenaSDPH);
    });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnStorno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmCenaCenHlad::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_first->setFocus();
}

double TfrmCenaCenHlad::enteredPrice() const {
    return m_first->value();
}

void TfrmCenaCenHlad::accept() {
    if (!NumberEdit::firstRefused(this))
        QDialog::accept();
}

bool TfrmCenaCenHlad::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_row.Prepocitat) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && text.at(0).isDigit()) {
            m_port.warning(QStringLiteral("Manuální změnu ceny lze provádět pouze u fixních hladin!"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace orv::ui
