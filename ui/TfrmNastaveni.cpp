#include "ui/TfrmNastaveni.h"

#include "core/Messages.h"
#include "ui/Command.h"
#include "ui/NumberEdit.h"
#include "ui_TfrmNastaveni.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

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

TfrmNastaveni::TfrmNastaveni(MessagePort& port, QWidget* parent)
    : QDialog(parent), m_port(port), m_ui(std::make_unique<Ui::TfrmNastaveni>()) {
    setObjectName(QStringLiteral("TfrmNastaveni"));
    setProperty("helpPage", QStringLiteral("pgNastaveni.htm"));
    Ui::TfrmNastaveni& f = *m_ui;
    f.setupUi(this);

    using K = SettingKey;
    m_companyFields = {{K::CompanyName, f.edtFirma_Nazev},   {K::CompanyStreet, f.edtFirma_Ulice},
                       {K::CompanyPostCode, f.edtFirma_PSC}, {K::CompanyPlace, f.edtFirma_Misto},
                       {K::CompanyCountry, f.edtFirma_Stat}, {K::CompanyIco, f.edtFirma_ICO},
                       {K::CompanyDic, f.edtFirma_DIC},      {K::CompanyPhone, f.edtFirma_Telefon},
                       {K::CompanyFax, f.edtFirma_Fax},      {K::CompanyMobile, f.edtFirma_Mobil},
                       {K::CompanyEmail, f.edtFirma_Email},  {K::CompanyWeb, f.edtFirma_Internet}};
    for (const auto& [key, edit] : m_companyFields)
        if (const int max = maxLengthOf(key); max > 0)
            edit->setMaxLength(max);

    auto* menu = new QMenu(f.btnLogo);
    menu->setObjectName(QStringLiteral("pmLogo"));
    QAction* load = menu->addAction(QStringLiteral("Načíst ze souboru"));
    load->setObjectName(QStringLiteral("acLogoNacist"));
    QAction* clear = menu->addAction(QStringLiteral("Smazat"));
    clear->setObjectName(QStringLiteral("acLogoSmazat"));
    f.btnLogo->setMenu(menu);
    connect(load, &QAction::triggered, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Načíst ze souboru"), QString(),
            QStringLiteral("Obrázky (*.png *.jpg *.jpeg *.bmp *.gif);;Bitmapy (*.bmp);;Všechny soubory (*)"));
        if (!file.isEmpty())
            loadLogoFile(file);
    });
    connect(clear, &QAction::triggered, this, &TfrmNastaveni::clearLogo);

    forceUpperCase(f.edtPrefix);
    forceUpperCase(f.edtNabSablona);
    f.edtPristiCislo->setRules(NumberRules{0, 1, 999999999, false});
    f.edtPocetMist->setRules(NumberRules{0, 3, 5, false});
    // The unit stands beside the field, so what is typed is the number alone.
    f.curZaklSazba->setRules(NumberRules{2, 0, 100, false});
    f.cusSnizSazba->setRules(NumberRules{2, 0, 100, false});
    f.edtAresLimit->setRules(NumberRules{0, 1, 300, false});
    NumberEdit::captionFromLabels(this);
    f.edtAresAdresa->setToolTip(
        QStringLiteral("Adresa služby registru ARES (výchozí %1)").arg(RegisterService::defaultRegisterUrl()));

    connect(f.lblZmenitSlozkuObr, &QLabel::linkActivated, this, [this] { changePictureFolder(); });
    connect(f.btnSlozkaObr, &QToolButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Vyberte složku"),
                                                              m_ui->edtSlozkaObr->text());
        if (!dir.isEmpty())
            m_ui->edtSlozkaObr->setText(dir);
    });
    connect(f.chckNabSablona, &QCheckBox::toggled, this, &TfrmNastaveni::updateTemplateEnabled);
    // The chooser reads the company's templates.
    connect(f.btnNabSablona, &QToolButton::clicked, this, guarded(m_port, [this] {
                if (!chooseTemplate)
                    return;
                if (const std::optional<QString> code = chooseTemplate())
                    m_ui->edtNabSablona->setText(*code);
            }));

    QPushButton* ok = f.bbTlacitka->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancel = f.bbTlacitka->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnStorno"));
    cancel->setAutoDefault(false);
    connect(f.bbTlacitka, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(f.bbTlacitka, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (NumberEdit* field : findChildren<NumberEdit*>())
        field->setMessagePort(&m_port);
}

TfrmNastaveni::~TfrmNastaveni() = default;

void TfrmNastaveni::updateTemplateEnabled() {
    const bool on = m_ui->chckNabSablona->isChecked();
    m_ui->edtNabSablona->setEnabled(on);
    m_ui->btnNabSablona->setEnabled(on && chooseTemplate != nullptr);
}

void TfrmNastaveni::setForm(const ProgramSettingsForm& form) {
    m_form = form;
    const ProgramSettings& v = form.values;
    for (auto& [key, edit] : m_companyFields)
        edit->setText(v.storedText(key));
    m_logo = v.logo;
    showLogo();

    m_ui->edtPrefix->setText(form.series.prefix.toUpper());
    m_ui->edtPristiCislo->setValue(static_cast<int>(std::clamp<qint64>(form.series.nextNumber, 1, 999999999)));
    m_ui->edtPocetMist->setValue(form.series.places);
    m_ui->edtSlozkaObr->setText(v.pictureFolder);
    m_ui->edtSlozkaObr->setReadOnly(true);
    m_ui->btnSlozkaObr->setEnabled(false);
    m_ui->lblZmenitSlozkuObr->setEnabled(true);
    m_ui->curZaklSazba->setValue(v.basicVatRate);
    m_ui->cusSnizSazba->setValue(v.reducedVatRate);
    m_ui->chckNabZaok->setChecked(v.roundOfferTotal);
    m_ui->edtSymbolDomMeny->setText(v.currencySymbol);
    m_ui->cbxHistoryActionType->setCurrentIndex(static_cast<int>(v.historyLevel));
    m_ui->edtAresAdresa->setText(v.registerService.baseUrl);
    m_ui->cbxAresFormat->setCurrentIndex(static_cast<int>(v.registerService.format));
    m_ui->edtAresLimit->setValue(v.registerService.timeoutSeconds);

    m_ui->chckNabTisk->setChecked(v.profile.printAfterNewOffer);
    m_ui->chckNabSablona->setChecked(v.profile.usesTemplate());
    m_ui->edtNabSablona->setText(v.profile.defaultTemplate);
    m_ui->chckEscDotaz->setChecked(v.profile.askBeforeLeavingOffer);
    m_ui->chckNezobrazovatNC->setChecked(v.profile.hidePurchasePrices);
    m_ui->chckHromadneVlozeniPolozek->setChecked(v.profile.addMarkedItemsInBulk);
    updateTemplateEnabled();

    m_ui->pcNastaveni->setTabVisible(m_ui->pcNastaveni->indexOf(m_ui->tsFirma), form.pages.company);
    m_ui->pcNastaveni->setTabVisible(m_ui->pcNastaveni->indexOf(m_ui->tsCisRady), form.pages.global);
    m_ui->pcNastaveni->setTabVisible(m_ui->pcNastaveni->indexOf(m_ui->tsUzivatelske), form.pages.profile);
    for (int i = 0; i < m_ui->pcNastaveni->count(); ++i) {
        if (m_ui->pcNastaveni->isTabVisible(i)) {
            m_ui->pcNastaveni->setCurrentIndex(i);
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
        f.series.prefix = m_ui->edtPrefix->text().toUpper();
        f.series.nextNumber = static_cast<qint64>(m_ui->edtPristiCislo->value());
        f.series.places = static_cast<int>(m_ui->edtPocetMist->value());
        v.pictureFolder = m_ui->edtSlozkaObr->text();
        v.basicVatRate = m_ui->curZaklSazba->value();
        v.reducedVatRate = m_ui->cusSnizSazba->value();
        v.roundOfferTotal = m_ui->chckNabZaok->isChecked();
        v.currencySymbol = m_ui->edtSymbolDomMeny->text();
        v.historyLevel = static_cast<HistoryLevel>(qBound(0, m_ui->cbxHistoryActionType->currentIndex(), 2));
        v.takeStoredText(SettingKey::RegisterServiceUrl, m_ui->edtAresAdresa->text());
        v.registerService.format =
            static_cast<RegisterFormat>(qBound(0, m_ui->cbxAresFormat->currentIndex(), 1));
        v.registerService.timeoutSeconds = static_cast<int>(m_ui->edtAresLimit->value());
    }
    if (f.pages.profile) {
        v.profile.printAfterNewOffer = m_ui->chckNabTisk->isChecked();
        // The code counts only while its check box is set.
        v.profile.defaultTemplate = m_ui->chckNabSablona->isChecked() ? m_ui->edtNabSablona->text() : QString();
        v.profile.askBeforeLeavingOffer = m_ui->chckEscDotaz->isChecked();
        v.profile.hidePurchasePrices = m_ui->chckNezobrazovatNC->isChecked();
        v.profile.addMarkedItemsInBulk = m_ui->chckHromadneVlozeniPolozek->isChecked();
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
        m_ui->pcNastaveni->setCurrentWidget(m_ui->tsCisRady);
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
        edit = m_ui->edtPrefix;
        break;
    case ProgramSettingsField::CurrencySymbol:
        edit = m_ui->edtSymbolDomMeny;
        break;
    case ProgramSettingsField::None:
        break;
    }
    if (!edit)
        return;
    for (QWidget* w = edit->parentWidget(); w; w = w->parentWidget())
        if (const int page = m_ui->pcNastaveni->indexOf(w); page >= 0) {
            m_ui->pcNastaveni->setCurrentIndex(page);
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
        m_ui->imgLogo->clear();
        return;
    }
    m_ui->imgLogo->setPixmap(
        QPixmap::fromImage(image.scaled(m_ui->imgLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmNastaveni::changePictureFolder() {
    if (!m_port.question(
            QStringLiteral("Upozornění: funkce \"změna úložiště obrázků\" je určena pouze pro zkušené "
                           "uživatele, nedoporučuje se provádět její změnu.\n\nOpravdu chcete "
                           "pokračovat?")))
        return;
    m_ui->edtSlozkaObr->setText(withoutFinalSlash(m_ui->edtSlozkaObr->text()));
    m_ui->edtSlozkaObr->setReadOnly(false);
    m_ui->btnSlozkaObr->setEnabled(true);
    m_ui->lblZmenitSlozkuObr->setEnabled(false);
    m_ui->edtSlozkaObr->setFocus();
}

} // namespace orv::ui
