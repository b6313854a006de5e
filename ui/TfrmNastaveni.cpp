#include "ui/TfrmNastaveni.h"

#include "core/Messages.h"
#include "ui/Command.h"
#include "ui/NumberEdit.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orv::ui {

namespace {

int maxLengthOf(SettingKey key) {
    for (const SettingKeyInfo& keyInfo : programSettingKeys())
        if (keyInfo.key == key)
            return keyInfo.maxLength;
    return 0;
}

// Keeps a line edit in upper case as the user types.
void forceUpperCase(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(pos);
        }
    });
}

QString withoutFinalSlash(QString folder) {
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

TfrmNastaveni::TfrmNastaveni(MessagePort& port, QWidget* parent) : QDialog(parent), m_port(port) {
    setObjectName(QStringLiteral("TfrmNastaveni"));
    setWindowTitle(QStringLiteral("Nastavení"));
    setProperty("helpPage", QStringLiteral("pgNastaveni.htm"));
    setMinimumWidth(620);

    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcNastaveni"));
    m_tsFirma = buildCompanyPage();
    m_tsCisRady = buildGlobalPage();
    m_tsUzivatelske = buildProfilePage();
    m_pages->addTab(m_tsFirma, QStringLiteral("Údaje o firmě"));
    m_pages->addTab(m_tsCisRady, QStringLiteral("Globální nastavení"));
    m_pages->addTab(m_tsUzivatelske, QStringLiteral("Nastavení profilu uživatele"));
    layout->addWidget(m_pages);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnStorno"));
    cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    for (NumberEdit* field : findChildren<NumberEdit*>())
        field->setMessagePort(&m_port);
}

QLineEdit* TfrmNastaveni::addCompanyField(QWidget* page, QFormLayout* layout, SettingKey key,
                                          const char* objectName, const char* caption) {
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QLatin1String(objectName));
    if (const int max = maxLengthOf(key); max > 0)
        edit->setMaxLength(max);
    layout->addRow(QString::fromUtf8(caption), edit);
    m_companyFields.emplace_back(key, edit);
    return edit;
}

QWidget* TfrmNastaveni::buildCompanyPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsFirma"));
    auto* layout = new QHBoxLayout(page);

    auto* fields = new QFormLayout;
    using K = SettingKey;
    addCompanyField(page, fields, K::CompanyName, "edtFirma_Nazev", "Název");
    addCompanyField(page, fields, K::CompanyStreet, "edtFirma_Ulice", "Ulice");
    addCompanyField(page, fields, K::CompanyPostCode, "edtFirma_PSC", "PSČ");
    addCompanyField(page, fields, K::CompanyPlace, "edtFirma_Misto", "Místo");
    addCompanyField(page, fields, K::CompanyCountry, "edtFirma_Stat", "Stát");
    addCompanyField(page, fields, K::CompanyIco, "edtFirma_ICO", "IČO");
    addCompanyField(page, fields, K::CompanyDic, "edtFirma_DIC", "DIČ");
    addCompanyField(page, fields, K::CompanyPhone, "edtFirma_Telefon", "Telefon");
    addCompanyField(page, fields, K::CompanyFax, "edtFirma_Fax", "Fax");
    addCompanyField(page, fields, K::CompanyMobile, "edtFirma_Mobil", "Mobil");
    addCompanyField(page, fields, K::CompanyEmail, "edtFirma_Email", "E-mail");
    addCompanyField(page, fields, K::CompanyWeb, "edtFirma_Internet", "Internet");
    layout->addLayout(fields, 3);

    auto* group = new QGroupBox(QStringLiteral("Logo"), page);
    group->setObjectName(QStringLiteral("gbLogo"));
    auto* g = new QVBoxLayout(group);
    m_imgLogo = new QLabel(group);
    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_imgLogo->setFixedSize(180, 120);
    m_imgLogo->setAlignment(Qt::AlignCenter);
    m_imgLogo->setFrameShape(QFrame::StyledPanel);
    g->addWidget(m_imgLogo, 0, Qt::AlignHCenter);

    m_btnLogo = new QToolButton(group);
    m_btnLogo->setObjectName(QStringLiteral("btnLogo"));
    m_btnLogo->setText(QStringLiteral("Logo (obrázek)"));
    m_btnLogo->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_btnLogo);
    menu->setObjectName(QStringLiteral("pmLogo"));
    QAction* load = menu->addAction(QStringLiteral("Načíst ze souboru"));
    load->setObjectName(QStringLiteral("acLogoNacist"));
    QAction* clear = menu->addAction(QStringLiteral("Smazat"));
    clear->setObjectName(QStringLiteral("acLogoSmazat"));
    m_btnLogo->setMenu(menu);
    g->addWidget(m_btnLogo, 0, Qt::AlignHCenter);
    connect(load, &QAction::triggered, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Načíst ze souboru"), QString(),
            QStringLiteral("Obrázky (*.png *.jpg *.jpeg *.bmp *.gif);;Bitmapy (*.bmp);;Všechny soubory (*)"));
        if (!file.isEmpty())
            loadLogoFile(file);
    });
    connect(clear, &QAction::triggered, this, &TfrmNastaveni::clearLogo);

    auto* hint =
        new QLabel(QStringLiteral("Pokud chcete tisknout Vaše grafické logo, použijte obrázek (PNG, JPEG, "
                                  "BMP nebo GIF) s poměrem stran 3:2 (více informací získáte v nápovědě)."),
                   group);
    hint->setObjectName(QStringLiteral("lblLogoInfo"));
    hint->setWordWrap(true);
    g->addWidget(hint);
    g->addStretch();
    layout->addWidget(group, 2);
    return page;
}

QWidget* TfrmNastaveni::buildGlobalPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsCisRady"));
    auto* layout = new QGridLayout(page);

    auto* series = new QGroupBox(QStringLiteral("Číselná řada pro nabídky"), page);
    auto* s = new QFormLayout(series);
    m_prefix = new QLineEdit(series);
    m_prefix->setObjectName(QStringLiteral("edtPrefix"));
    m_prefix->setMaxLength(5);
    forceUpperCase(m_prefix);
    m_nextNumber = new NumberEdit(NumberRules{0, 1, 999999999, false}, series);
    m_nextNumber->setObjectName(QStringLiteral("edtPristiCislo"));
    m_nextNumber->setCaption(QStringLiteral("Příští číslo"));
    m_places = new NumberEdit(NumberRules{0, 3, 5, false}, series);
    m_places->setObjectName(QStringLiteral("edtPocetMist"));
    m_places->setCaption(QStringLiteral("Počet míst"));
    s->addRow(QStringLiteral("Prefix"), m_prefix);
    s->addRow(QStringLiteral("Příští číslo"), m_nextNumber);
    s->addRow(QStringLiteral("Počet míst"), m_places);
    layout->addWidget(series, 0, 0);

    auto* rates = new QGroupBox(QStringLiteral("Sazby DPH"), page);
    auto* r = new QFormLayout(rates);
    m_basicRate = new NumberEdit(NumberRules{2, 0, 100, false}, rates);
    m_basicRate->setObjectName(QStringLiteral("curZaklSazba"));
    m_basicRate->setCaption(QStringLiteral("Základní sazba"));
    m_reducedRate = new NumberEdit(NumberRules{2, 0, 100, false}, rates);
    m_reducedRate->setObjectName(QStringLiteral("cusSnizSazba"));
    m_reducedRate->setCaption(QStringLiteral("Snížená sazba"));
    // The unit stands beside the field, so what is typed is the number alone.
    auto withUnit = [rates](NumberEdit* rate) {
        auto* row = new QHBoxLayout;
        row->addWidget(rate);
        row->addWidget(new QLabel(QStringLiteral("%"), rates));
        return row;
    };
    r->addRow(QStringLiteral("Základní sazba"), withUnit(m_basicRate));
    r->addRow(QStringLiteral("Snížená sazba"), withUnit(m_reducedRate));
    layout->addWidget(rates, 0, 1);

    auto* pictures = new QGroupBox(QStringLiteral("Obrázky"), page);
    auto* p = new QGridLayout(pictures);
    p->addWidget(new QLabel(QStringLiteral("Úložiště obrázků"), pictures), 0, 0);
    m_pictureFolder = new QLineEdit(pictures);
    m_pictureFolder->setObjectName(QStringLiteral("edtSlozkaObr"));
    m_pictureFolder->setReadOnly(true);
    p->addWidget(m_pictureFolder, 0, 1);
    m_browseFolder = new QToolButton(pictures);
    m_browseFolder->setObjectName(QStringLiteral("btnSlozkaObr"));
    m_browseFolder->setText(QStringLiteral("..."));
    m_browseFolder->setEnabled(false);
    p->addWidget(m_browseFolder, 0, 2);
    m_changeFolder = new QLabel(QStringLiteral("<a href=\"zmenit\">Změnit</a>"), pictures);
    m_changeFolder->setObjectName(QStringLiteral("lblZmenitSlozkuObr"));
    m_changeFolder->setToolTip(QStringLiteral("Změní úložiště obrázků"));
    m_changeFolder->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    p->addWidget(m_changeFolder, 0, 3);
    connect(m_changeFolder, &QLabel::linkActivated, this, [this] { changePictureFolder(); });
    connect(m_browseFolder, &QToolButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Vyberte složku"),
                                                              m_pictureFolder->text());
        if (!dir.isEmpty())
            m_pictureFolder->setText(dir);
    });
    layout->addWidget(pictures, 1, 0, 1, 2);

    auto* rounding = new QGroupBox(QStringLiteral("Zaokrouhlení nabídek"), page);
    auto* z = new QVBoxLayout(rounding);
    m_roundTotal = new QCheckBox(QStringLiteral("zaokrouhlit cenu celkem"), rounding);
    m_roundTotal->setObjectName(QStringLiteral("chckNabZaok"));
    z->addWidget(m_roundTotal);
    layout->addWidget(rounding, 2, 0);

    auto* other = new QFormLayout;
    m_currency = new QLineEdit(page);
    m_currency->setObjectName(QStringLiteral("edtSymbolDomMeny"));
    m_currency->setMaxLength(10);
    other->addRow(QStringLiteral("Symbol domácí měny"), m_currency);
    m_history = new QComboBox(page);
    m_history->setObjectName(QStringLiteral("cbxHistoryActionType"));
    m_history->addItems({QStringLiteral("Vypnuto"), QStringLiteral("Základní"), QStringLiteral("Podrobné")});
    other->addRow(QStringLiteral("Logování změn nabídek (historie akcí)"), m_history);
    layout->addLayout(other, 2, 1);

    auto* registerBox = new QGroupBox(QStringLiteral("Registr ARES"), page);
    auto* a = new QFormLayout(registerBox);
    m_registerUrl = new QLineEdit(registerBox);
    m_registerUrl->setObjectName(QStringLiteral("edtAresAdresa"));
    m_registerUrl->setToolTip(QStringLiteral("Adresa služby registru ARES (výchozí %1)")
                                  .arg(RegisterService::defaultRegisterUrl()));
    m_registerFormat = new QComboBox(registerBox);
    m_registerFormat->setObjectName(QStringLiteral("cbxAresFormat"));
    m_registerFormat->addItems(
        {QStringLiteral("JSON (současné rozhraní)"), QStringLiteral("XML (původní standardní dotaz)")});
    m_registerTimeout = new NumberEdit(NumberRules{0, 1, 300, false}, registerBox);
    m_registerTimeout->setObjectName(QStringLiteral("edtAresLimit"));
    m_registerTimeout->setCaption(QStringLiteral("Časový limit dotazu"));
    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(m_registerTimeout);
    timeoutRow->addWidget(new QLabel(QStringLiteral("s"), registerBox));
    timeoutRow->addStretch(1);
    a->addRow(QStringLiteral("Adresa služby"), m_registerUrl);
    a->addRow(QStringLiteral("Formát odpovědi"), m_registerFormat);
    a->addRow(QStringLiteral("Časový limit dotazu"), timeoutRow);
    layout->addWidget(registerBox, 3, 0, 1, 2);
    layout->setRowStretch(4, 1);
    return page;
}

QWidget* TfrmNastaveni::buildProfilePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsUzivatelske"));
    auto* layout = new QVBoxLayout(page);

    m_printAfterNew =
        new QCheckBox(QStringLiteral("po vytvoření nové nabídky automaticky nabídnout tisk"), page);
    m_printAfterNew->setObjectName(QStringLiteral("chckNabTisk"));
    layout->addWidget(m_printAfterNew);

    auto* templateRow = new QHBoxLayout;
    m_useTemplate = new QCheckBox(QStringLiteral("pro novou nabídku automaticky použít šablonu"), page);
    m_useTemplate->setObjectName(QStringLiteral("chckNabSablona"));
    m_template = new QLineEdit(page);
    m_template->setObjectName(QStringLiteral("edtNabSablona"));
    m_template->setMaxLength(10); // NabSablony.Zkratka
    forceUpperCase(m_template);
    m_chooseTemplate = new QToolButton(page);
    m_chooseTemplate->setObjectName(QStringLiteral("btnNabSablona"));
    m_chooseTemplate->setText(QStringLiteral("..."));
    m_chooseTemplate->setToolTip(QStringLiteral("Výběr šablony"));
    templateRow->addWidget(m_useTemplate);
    templateRow->addWidget(m_template);
    templateRow->addWidget(m_chooseTemplate);
    layout->addLayout(templateRow);
    connect(m_useTemplate, &QCheckBox::toggled, this, &TfrmNastaveni::updateTemplateEnabled);
    // The chooser reads the company's templates.
    connect(m_chooseTemplate, &QToolButton::clicked, this, guarded(m_port, [this] {
                if (!chooseTemplate)
                    return;
                if (const std::optional<QString> code = chooseTemplate())
                    m_template->setText(*code);
            }));

    m_askOnLeave =
        new QCheckBox(QStringLiteral("dotázat se při opuštění nabídky bez uložení (doporučeno)"), page);
    m_askOnLeave->setObjectName(QStringLiteral("chckEscDotaz"));
    m_hidePurchase =
        new QCheckBox(QStringLiteral("standardně v programu nezobrazovat zisk a nákupní cenu"), page);
    m_hidePurchase->setObjectName(QStringLiteral("chckNezobrazovatNC"));
    m_addInBulk =
        new QCheckBox(QStringLiteral("přidávat ozn. ceník. položky hromadně (bez dotazu na počet mj)"), page);
    m_addInBulk->setObjectName(QStringLiteral("chckHromadneVlozeniPolozek"));
    layout->addWidget(m_askOnLeave);
    layout->addWidget(m_hidePurchase);
    layout->addWidget(m_addInBulk);
    layout->addStretch();
    return page;
}

void TfrmNastaveni::updateTemplateEnabled() {
    const bool on = m_useTemplate->isChecked();
    m_template->setEnabled(on);
    m_chooseTemplate->setEnabled(on && chooseTemplate != nullptr);
}

void TfrmNastaveni::setForm(const ProgramSettingsForm& form) {
    m_form = form;
    const ProgramSettings& v = form.values;
    for (auto& [key, edit] : m_companyFields)
        edit->setText(v.storedText(key));
    m_logo = v.logo;
    showLogo();

    m_prefix->setText(form.series.prefix.toUpper());
    m_nextNumber->setValue(static_cast<int>(std::clamp<qint64>(form.series.nextNumber, 1, 999999999)));
    m_places->setValue(form.series.places);
    m_pictureFolder->setText(v.pictureFolder);
    m_pictureFolder->setReadOnly(true);
    m_browseFolder->setEnabled(false);
    m_changeFolder->setEnabled(true);
    m_basicRate->setValue(v.basicVatRate);
    m_reducedRate->setValue(v.reducedVatRate);
    m_roundTotal->setChecked(v.roundOfferTotal);
    m_currency->setText(v.currencySymbol);
    m_history->setCurrentIndex(static_cast<int>(v.historyLevel));
    m_registerUrl->setText(v.registerService.baseUrl);
    m_registerFormat->setCurrentIndex(static_cast<int>(v.registerService.format));
    m_registerTimeout->setValue(v.registerService.timeoutSeconds);

    m_printAfterNew->setChecked(v.profile.printAfterNewOffer);
    m_useTemplate->setChecked(v.profile.usesTemplate());
    m_template->setText(v.profile.defaultTemplate);
    m_askOnLeave->setChecked(v.profile.askBeforeLeavingOffer);
    m_hidePurchase->setChecked(v.profile.hidePurchasePrices);
    m_addInBulk->setChecked(v.profile.addMarkedItemsInBulk);
    updateTemplateEnabled();

    m_pages->setTabVisible(m_pages->indexOf(m_tsFirma), form.pages.company);
    m_pages->setTabVisible(m_pages->indexOf(m_tsCisRady), form.pages.global);
    m_pages->setTabVisible(m_pages->indexOf(m_tsUzivatelske), form.pages.profile);
    for (int i = 0; i < m_pages->count(); ++i) {
        if (m_pages->isTabVisible(i)) {
            m_pages->setCurrentIndex(i);
            break;
        }
    }
}

ProgramSettingsForm TfrmNastaveni::form() const {
    // Fields of a hidden page are not taken: the window's own limits (two
    // decimals, field lengths) must not change values the user never saw.
    ProgramSettingsForm f = m_form;
    ProgramSettings& v = f.values;
    if (f.pages.company) {
        for (const auto& [key, edit] : m_companyFields)
            v.takeStoredText(key, edit->text());
        v.logo = m_logo;
    }
    if (f.pages.global) {
        f.series.prefix = m_prefix->text().toUpper();
        f.series.nextNumber = static_cast<qint64>(m_nextNumber->value());
        f.series.places = static_cast<int>(m_places->value());
        v.pictureFolder = m_pictureFolder->text();
        v.basicVatRate = m_basicRate->value();
        v.reducedVatRate = m_reducedRate->value();
        v.roundOfferTotal = m_roundTotal->isChecked();
        v.currencySymbol = m_currency->text();
        v.historyLevel = static_cast<HistoryLevel>(qBound(0, m_history->currentIndex(), 2));
        v.takeStoredText(SettingKey::RegisterServiceUrl, m_registerUrl->text());
        v.registerService.format =
            static_cast<RegisterFormat>(qBound(0, m_registerFormat->currentIndex(), 1));
        v.registerService.timeoutSeconds = static_cast<int>(m_registerTimeout->value());
    }
    if (f.pages.profile) {
        v.profile.printAfterNewOffer = m_printAfterNew->isChecked();
        // The code counts only while its check box is set.
        v.profile.defaultTemplate = m_useTemplate->isChecked() ? m_template->text() : QString();
        v.profile.askBeforeLeavingOffer = m_askOnLeave->isChecked();
        v.profile.hidePurchasePrices = m_hidePurchase->isChecked();
        v.profile.addMarkedItemsInBulk = m_addInBulk->isChecked();
    }
    return f;
}

bool TfrmNastaveni::showSettings(ProgramSettingsForm& form) {
    setForm(form);
    if (exec() != QDialog::Accepted)
        return false;
    form = this->form();
    return true;
}

void TfrmNastaveni::accept() {
    if (NumberEdit* refused = NumberEdit::firstRefused(this)) {
        // The number fields are all on the global page.
        m_pages->setCurrentWidget(m_tsCisRady);
        refused->setFocus();
        return;
    }
    ProgramSettingsField field = ProgramSettingsField::None;
    if (CheckProgramSettingsFields(form(), m_port, &field)) {
        QDialog::accept();
        return;
    }
    // The window stays; its page and field come forward for the correction.
    QLineEdit* edit = nullptr;
    switch (field) {
    case ProgramSettingsField::CompanyName:
        for (const auto& [key, line] : m_companyFields)
            if (key == SettingKey::CompanyName)
                edit = line;
        break;
    case ProgramSettingsField::SeriesPrefix:
        edit = m_prefix;
        break;
    case ProgramSettingsField::CurrencySymbol:
        edit = m_currency;
        break;
    case ProgramSettingsField::None:
        break;
    }
    if (!edit)
        return;
    for (QWidget* w = edit->parentWidget(); w; w = w->parentWidget())
        if (const int page = m_pages->indexOf(w); page >= 0) {
            m_pages->setCurrentIndex(page);
            break;
        }
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

QImage TfrmNastaveni::decodeLogo(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    return QImage::fromData(bytes);
}

bool TfrmNastaveni::loadLogoFile(const QString& file) {
    QFile f(file);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    const QImage image = reader.read();
    if (image.isNull()) {
        m_port.error(
            QStringLiteral("Soubor ") + QFileInfo(file).fileName() +
            QStringLiteral(" nelze načíst jako obrázek (podporované formáty: PNG, JPEG, BMP, GIF)."));
        return false;
    }
    // Formats every printer path reads are kept as they are; anything else
    // Qt can read is stored as PNG.
    static const QByteArray kept[] = {"png", "jpeg", "jpg", "bmp", "gif"};
    if (std::find(std::begin(kept), std::end(kept), format) == std::end(kept)) {
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "PNG");
        bytes = png;
    }
    m_logo = bytes;
    showLogo();
    return true;
}

void TfrmNastaveni::clearLogo() {
    m_logo.clear();
    showLogo();
}

void TfrmNastaveni::showLogo() {
    const QImage image = decodeLogo(m_logo);
    if (image.isNull()) {
        m_imgLogo->clear();
        return;
    }
    m_imgLogo->setPixmap(
        QPixmap::fromImage(image.scaled(m_imgLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmNastaveni::changePictureFolder() {
    if (!m_port.question(
            QStringLiteral("Upozornění: funkce \"změna úložiště obrázků\" je určena pouze pro zkušené "
                           "uživatele, nedoporučuje se provádět její změnu.\n\nOpravdu chcete "
                           "pokračovat?")))
        return;
    m_pictureFolder->setText(withoutFinalSlash(m_pictureFolder->text()));
    m_pictureFolder->setReadOnly(false);
    m_browseFolder->setEnabled(true);
    m_changeFolder->setEnabled(false);
    m_pictureFolder->setFocus();
}

} // namespace orv::ui
