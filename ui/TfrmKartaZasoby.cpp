#include "ui/TfrmKartaZasoby.h"

#include "core/Login.h"
#include "core/Session.h"
#include "core/db/Connection.h"
#include "pricelist/ItemPicture.h"
#include "ui/Command.h"
#include "ui/NumberEdit.h"
#include "ui/Widgets.h"
#include "ui_TfrmKartaZasoby.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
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
void limitAmount(NumberEdit* field, int decimals, double minimum, double maximum) {
    field->setRules(NumberRules{decimals, minimum, maximum, true});
}

NumberEdit* priceField(QWidget* parent, const char* name, bool negative, bool readOnly = false) {
    auto* f = new NumberEdit(parent);
    f->setObjectName(QLatin1String(name));
    limitAmount(f, 4, negative ? -kAmountLimit : 0, kAmountLimit);
    f->setReadOnly(readOnly);
    if (readOnly)
        f->setFocusPolicy(Qt::NoFocus);
    f->setMinimumWidth(120);
    return f;
}

// Setting the form up lays out its first page, which measures these lists while they are empty.
// Filled, they must be measured again (a style change is the one thing that drops both of a
// list's remembered sizes), or the longest item is cut.
void fillList(QComboBox* box, const QStringList& items) {
    box->addItems(items);
    QEvent remeasure(QEvent::StyleChange);
    QCoreApplication::sendEvent(box, &remeasure);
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

TfrmKartaZasoby::TfrmKartaZasoby(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmKartaZasoby>()) {
    setObjectName(QStringLiteral("TfrmKartaZasoby"));
    setProperty("helpPage", QStringLiteral("pgNovaCenKarta.htm"));
    build();
    choosePictureFile = [this] {
        return QFileDialog::getOpenFileName(
            this, QString(), QString(), QStringLiteral("Soubory JPG (*.jpg *.jpeg);;Všechny soubory (*)"));
    };
}

TfrmKartaZasoby::~TfrmKartaZasoby() = default;

void TfrmKartaZasoby::build() {
    Ui::TfrmKartaZasoby& f = *m_ui;
    f.setupUi(this);
    fillList(f.cbxDostupnost, pl::availabilityCaptions());
    fillList(f.cbxTypCeny, pl::priceTypeCaptions());
    fillList(f.cbxTypDruheCeny, pl::priceTypeCaptions());
    fillList(f.cbxZaokrouhleni, pl::roundingCaptions());
    fillList(f.cbxTypHodnoty, pl::valueTypeCaptions());
    f.edtObrazek->setMaxLength(pl::kPictureNameLength);
    for (QPushButton* b : {f.btnIdentif, f.btnCenSkup, f.btnCenSkupZrusit, f.btnObrazekVybrat, f.btnObrazekZrusit,
                           f.btnObrazekOtevrit})
        fitSmallButton(b);
    // Three columns share the panel's width, so no price is cut off.
    f.grSezCenHlad->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    // A purchase price is never negative; a sale price may be (a refund of a returnable package).
    limitAmount(f.curNakCena, 4, 0, kAmountLimit);
    limitAmount(f.curProdCena, 4, -kAmountLimit, kAmountLimit);
    limitAmount(f.curPrCenaDruha, 4, -kAmountLimit, kAmountLimit);
    // Below -100 % a margin would turn a cost into a negative price; a rabat of 100 % gives 0.
    limitAmount(f.curMarze, 2, -100, kPercentLimit);
    limitAmount(f.curMarzeSkut, 2, -kAmountLimit, kAmountLimit);
    limitAmount(f.curRabat, 2, -kPercentLimit, 100);
    limitAmount(f.curRabatSkut, 2, -kAmountLimit, kAmountLimit);
    limitAmount(f.edtPocetKs, 4, 0, 999999999);
    NumberEdit::captionFromLabels(this);

    m_currencyLabels = {f.lblMenaNakCena, f.lblMenaProdCena, f.lblMenaDruha};
    m_purchaseWidgets = {f.lblNakCena, f.curNakCena,   f.lblMenaNakCena, f.chckPrepocitatCenu, f.cbxTypHodnoty,
                         f.lblMarze,   f.curMarze,     f.lblMarzeProcent, f.lblMarzeSkut,     f.curMarzeSkut,
                         f.lblRabat,   f.curRabat,     f.lblRabatProcent, f.lblRabatSkut,     f.curRabatSkut,
                         f.panZisk};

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
    amount(f.curNakCena, [](pl::ItemCardData& c, double v) {
        c.price.NakCena = v;
        pl::OnPurchaseFieldChanged(c);
    });
    amount(f.curMarze, [](pl::ItemCardData& c, double v) {
        c.price.Marze = v;
        pl::OnPurchaseFieldChanged(c);
    });
    amount(f.curRabat, [](pl::ItemCardData& c, double v) {
        c.price.Rabat = v;
        pl::OnPurchaseFieldChanged(c);
    });
    amount(f.curProdCena, [](pl::ItemCardData& c, double v) {
        pl::SetEnteredPrice(c, v);
        pl::OnSalePriceChanged(c);
    });
    auto listChange = [this](QComboBox* box, std::function<void(pl::ItemCardData&, int)> change) {
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, change](int i) { userChange([&](pl::ItemCardData& c) { change(c, i); }); });
    };
    listChange(f.cbxTypHodnoty, [](pl::ItemCardData& c, int i) {
        c.price.TypHodnoty = i;
        pl::OnPurchaseFieldChanged(c);
    });
    listChange(f.cbxTypCeny, [](pl::ItemCardData& c, int i) { pl::SetPriceType(c, i == 1); });
    listChange(f.cbxZaokrouhleni, [](pl::ItemCardData& c, int i) { pl::SetRounding(c, i); });
    listChange(f.cbxSazbaDPH, [](pl::ItemCardData& c, int i) { pl::SetVatIndex(c, i); });
    listChange(f.cbxDostupnost, [](pl::ItemCardData& c, int i) { c.dostupnost = i; });
    connect(f.chckPrepocitatCenu, &QCheckBox::toggled, this,
            [this](bool on) { userChange([on](pl::ItemCardData& c) { pl::SetAutomaticRecompute(c, on); }); });
    connect(f.btnPrepocitat, &QPushButton::clicked, this,
            [this] { userChange([](pl::ItemCardData& c) { pl::RecalculateAll(c); }); });
    connect(f.edtPocetKs, &NumberEdit::valueChanged, this, [this](double q) {
        if (m_card && !m_setting) {
            m_card->profitCount = q;
            redrawProfit();
        }
    });
    connect(f.grSezCenHlad, &QTableWidget::currentCellChanged, this, [this](int r) {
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
    connect(f.grSezCenHlad, &QTableWidget::cellDoubleClicked, this,
            [this, cmd](int r) { cmd([this, r] { openFixedLevelDialog(r); })(); });
    connect(f.btnCenSkup, &QPushButton::clicked, this, cmd([this] { choosePriceGroup(); }));
    connect(f.btnCenSkupZrusit, &QPushButton::clicked, this,
            [this] { userChange([](pl::ItemCardData& c) { pl::ClearPriceGroup(c); }); });
    connect(f.btnIdentif, &QPushButton::clicked, this, cmd([this] { editIdentifiers(); }));
    connect(identifKey, &QAction::triggered, this, cmd([this] { editIdentifiers(); }));
    connect(f.btnObrazek, &QPushButton::clicked, this, &TfrmKartaZasoby::togglePicturePage);
    connect(f.btnObrazekVybrat, &QPushButton::clicked, this, cmd([this] { choosePicture(); }));
    connect(f.btnObrazekZrusit, &QPushButton::clicked, this, cmd([this] {
                if (m_card && pl::ClearPicture(m_card->obrazek, port()))
                    redrawPicture();
            }));
    connect(f.btnObrazekOtevrit, &QPushButton::clicked, this, [this] {
        const QString path =
            pl::PicturePath(m_context.settings.pictureFolder, m_card ? m_card->obrazek : QString());
        if (!path.isEmpty() && QFileInfo::exists(path))
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    });
    connect(f.lblUlozisteObrazku, &QLabel::linkActivated, this,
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
    connect(f.btnOK, &QPushButton::clicked, this, &TfrmKartaZasoby::accept);
    connect(f.btnStorno, &QPushButton::clicked, this, &QDialog::reject);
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
    m_ui->edtPopis->setText(card.popis);
    m_ui->edtKatalog->setText(card.katalog);
    m_ui->edtBarCode->setText(card.barCode);
    m_ui->edtPLU->setText(card.plu);
    m_ui->edtZkratka->setText(card.zkratka);
    m_ui->edtTextMj->setText(card.textMJ);
    m_ui->memPoznamka->setPlainText(card.poznamka);
    m_ui->edtIdentif->setText(card.identif);
    m_ui->cbxDostupnost->setCurrentIndex(card.dostupnost);
    m_ui->cbxSazbaDPH->clear();
    for (double rate : card.vatRates)
        m_ui->cbxSazbaDPH->addItem(pl::vatRateText(rate));
    m_ui->edtPocetKs->setValue(card.profitCount);
    m_setting = false;
    for (NumberEdit* field : findChildren<NumberEdit*>())
        field->setMessagePort(context.session ? context.session->port : nullptr);
    for (QLabel* l : m_currencyLabels)
        l->setText(context.settings.currencySymbol);
    m_ui->lblUlozisteObrazku->setToolTip(pl::pictureStoreText(context.settings.pictureFolder));
    m_ui->pcStranky->setCurrentIndex(0);
    m_ui->btnObrazek->setText(QStringLiteral("Obrázek (F2)"));
    m_ui->btnOK->setEnabled(!context.readOnly);
    m_ui->btnCenSkup->setEnabled(!context.readOnly && static_cast<bool>(context.choosePriceGroup));
    m_ui->btnCenSkupZrusit->setEnabled(!context.readOnly);
    m_ui->btnIdentif->setEnabled(!context.readOnly && static_cast<bool>(context.editIdentifiers));
    m_ui->btnObrazekVybrat->setEnabled(!context.readOnly);
    applyPurchasePriceVisibility(!context.session || context.session->purchasePricesVisible);
    redraw();
    redrawPicture();
    m_ui->edtPopis->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    m_card = nullptr;
    return ok;
}

void TfrmKartaZasoby::redraw() {
    if (!m_card)
        return;
    const pl::ItemCardData& c = *m_card;
    m_setting = true;
    m_ui->cbxSazbaDPH->setCurrentIndex(c.vatIndex);
    setAmount(m_ui->curNakCena, c.price.NakCena);
    m_ui->cbxTypCeny->setCurrentIndex(c.price.SDPH ? 1 : 0);
    m_ui->cbxTypDruheCeny->setCurrentIndex(c.price.SDPH ? 0 : 1);
    setAmount(m_ui->curProdCena, pricing::EnteredPrice(c.price));
    setAmount(m_ui->curPrCenaDruha, pl::SecondPrice(c));
    m_ui->cbxZaokrouhleni->setCurrentIndex(c.price.Zaok);
    m_ui->chckPrepocitatCenu->setChecked(c.price.Prepocitat);
    m_ui->cbxTypHodnoty->setCurrentIndex(c.price.TypHodnoty);
    setAmount(m_ui->curMarze, c.price.Marze);
    setAmount(m_ui->curRabat, c.price.Rabat);
    setAmount(m_ui->curMarzeSkut, c.actuals.MarzeSkut);
    setAmount(m_ui->curRabatSkut, c.actuals.RabatSkut);
    m_ui->edtCenSkup->setText(c.cenSkupina);
    m_setting = false;
    redrawLevels();
    redrawProfit();
}

void TfrmKartaZasoby::redrawLevels() {
    const pl::ItemCardData& c = *m_card;
    m_setting = true;
    m_ui->grSezCenHlad->setRowCount(static_cast<int>(c.levels.size()));
    const QPalette palette = m_ui->grSezCenHlad->palette();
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
            QTableWidgetItem* item = m_ui->grSezCenHlad->item(r, col);
            if (!item) {
                item = new QTableWidgetItem;
                m_ui->grSezCenHlad->setItem(r, col, item);
            }
            item->setText(texts[col]);
            item->setTextAlignment(col == 0 ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                            : Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            item->setForeground(fore);
            item->setBackground(back);
        }
    }
    if (c.currentLevel >= 0 && m_ui->grSezCenHlad->currentRow() != c.currentLevel)
        m_ui->grSezCenHlad->setCurrentCell(c.currentLevel, 0);
    m_setting = false;
    const bool any = !c.levels.empty();
    m_ui->panCenHlad->setVisible(any);
    m_ui->lblZadneHladiny->setVisible(!any);
}

void TfrmKartaZasoby::redrawProfit() {
    // Hidden with the purchase prices (always so without the right): nothing to compute or refuse.
    if (!m_card || !m_context.session || !m_context.session->purchasePricesVisible)
        return;
    const std::optional<pl::ItemProfit> profit =
        pl::ProfitOf(m_context.session->currentUser, *m_card, *m_context.session->port);
    if (!profit)
        return;
    paintProfit(m_ui->lblZiskProdCena, profit->fromSalePrice);
    m_ui->lblZiskHladina->setVisible(profit->hasLevel);
    m_ui->lblZiskHladinaKod->setVisible(profit->hasLevel);
    if (profit->hasLevel) {
        m_ui->lblZiskHladinaKod->setText(QStringLiteral("z hladiny ") + profit->levelCode);
        paintProfit(m_ui->lblZiskHladina, profit->fromLevel);
    }
}

void TfrmKartaZasoby::redrawPicture() {
    if (!m_card)
        return;
    const QString& folder = m_context.settings.pictureFolder;
    m_ui->edtObrazek->setText(m_card->obrazek);
    m_ui->imgObrazek->clear();
    m_ui->lblObrazekInfo->clear();
    const pl::PictureState state = pl::PictureStateOf(folder, m_card->obrazek);
    const bool editable = !m_context.readOnly;
    m_ui->btnObrazekZrusit->setEnabled(editable && state != pl::PictureState::None);
    m_ui->btnObrazekOtevrit->setEnabled(state == pl::PictureState::Present);
    if (state == pl::PictureState::Missing) {
        m_ui->lblObrazekInfo->setText(pl::pictureMissingText());
    } else if (state == pl::PictureState::Present) {
        // A file that does not decode just shows no picture.
        const QPixmap pixmap(pl::PicturePath(folder, m_card->obrazek));
        if (!pixmap.isNull())
            m_ui->imgObrazek->setPixmap(
                pixmap.scaled(m_ui->imgObrazek->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void TfrmKartaZasoby::togglePicturePage() {
    const bool toPicture = m_ui->pcStranky->currentIndex() == 0;
    m_ui->pcStranky->setCurrentIndex(toPicture ? 1 : 0);
    m_ui->btnObrazek->setText(toPicture ? QStringLiteral("Zpět (F2)") : QStringLiteral("Obrázek (F2)"));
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
        m_ui->edtIdentif->setText(identif);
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
    m_card->popis = m_ui->edtPopis->text();
    m_card->katalog = m_ui->edtKatalog->text();
    m_card->barCode = m_ui->edtBarCode->text();
    m_card->plu = m_ui->edtPLU->text();
    m_card->zkratka = m_ui->edtZkratka->text();
    m_card->textMJ = m_ui->edtTextMj->text();
    m_card->poznamka = m_ui->memPoznamka->toPlainText();
    m_card->dostupnost = m_ui->cbxDostupnost->currentIndex();
}

void TfrmKartaZasoby::accept() {
    if (!m_card || m_context.readOnly)
        return;
    if (NumberEdit* refused = NumberEdit::firstRefused(this)) {
        // Every number field is on the price page.
        if (m_ui->pcStranky->currentIndex() != 0)
            togglePicturePage();
        refused->setFocus();
        return;
    }
    collectTexts();
    // The check may read the price list; when it fails the card stays.
    bool passed = false;
    runCommand(port(), [&] { passed = pl::CheckItemCardFields(*m_card, port()); });
    if (!passed) {
        if (m_ui->pcStranky->currentIndex() != 0)
            togglePicturePage();
        m_ui->edtPopis->setFocus();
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
