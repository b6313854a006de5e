#include "ui/TfrmDetailUzivatele.h"

#include "core/Passwords.h"
#include "ui/Command.h"
#include "ui/NumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

const char* const kLevelCaptions[kModuleCount] = {
    "Modul Nabídky", "Modul Adresář", "Modul Ceník", "Poznámky na ploše", "Seznam firem (agend) v programu",
    "Import dat"};
const char* const kLevelNames[kModuleCount] = {"cbxNabidky",  "cbxAdresar",     "cbxCenik",
                                               "cbxPoznamky", "cbxSeznamAgend", "cbxImport"};
const char* const kRightCaptions[kRightCount] = {"hromadné přecenění nákupních/prodejních cen v ceníku",
                                                 "hromadné nastavení údajů na položkách v ceníku",
                                                 "nastavení programu - údaje o firmě",
                                                 "nastavení programu - globální nastavení",
                                                 "nastavení programu - nastavení profilu uživatele",
                                                 "zálohování - vytvoření zálohy",
                                                 "zálohování - obnovení dat ze zálohy",
                                                 "zobrazovat nákupní ceny",
                                                 "právo zamykat a odemykat doklady",
                                                 "zobrazovat všechny nabídky"};
const char* const kRightNames[kRightCount] = {
    "chckHromadnePreceneni", "chckHromadneNastaveni",    "chckUdajeFirma",
    "chckGlobalniNastaveni", "chckUzivatelskeNastaveni", "chckVytvoreniZalohy",
    "chckObnoveniZalohy",    "chckNakupniCeny",          "chckZamky",
    "chckVsechnyNabidky"};

} // namespace

TfrmDetailUzivatele::TfrmDetailUzivatele(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("TfrmDetailUzivatele"));
    setWindowTitle(QStringLiteral("Uživatel"));
    auto* layout = new QVBoxLayout(this);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtJmeno"));
    m_name->setMaxLength(50);
    m_id = new NumberEdit(NumberRules{0, 1, 999999999, false}, this);
    m_id->setObjectName(QStringLiteral("edtIDUziv"));
    m_id->setCaption(QStringLiteral("ID uživatele"));
    m_id->setMessagePort(m_session.port);
    m_profile = new QLineEdit(this);
    m_profile->setObjectName(QStringLiteral("edtProfil"));
    m_profile->setMaxLength(10);
    connect(m_profile, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int cursor = m_profile->cursorPosition();
        m_profile->setText(t.toUpper());
        m_profile->setCursorPosition(cursor);
    });
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edtHeslo"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(15);
    m_confirm = new QLineEdit(this);
    m_confirm->setObjectName(QStringLiteral("edtHesloPotvrzeni"));
    m_confirm->setEchoMode(QLineEdit::Password);
    m_confirm->setMaxLength(15);
    m_phone = new QLineEdit(this);
    m_phone->setObjectName(QStringLiteral("edtTelefon"));
    m_phone->setMaxLength(50);
    m_email = new QLineEdit(this);
    m_email->setObjectName(QStringLiteral("edtEmail"));
    m_email->setMaxLength(50);
    // Two columns of fields and the check boxes beside the levels: in one
    // column the card is taller than a 768-pixel laptop screen.
    auto* fields = new QGridLayout;
    auto addField = [&](int row, int column, const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        fields->addWidget(label, row, column * 2);
        fields->addWidget(field, row, column * 2 + 1);
    };
    addField(0, 0, QStringLiteral("Jméno uživatele"), m_name);
    addField(1, 0, QStringLiteral("ID uživatele"), m_id);
    addField(2, 0, QStringLiteral("Název profilu"), m_profile);
    addField(0, 1, QStringLiteral("Heslo"), m_password);
    addField(1, 1, QStringLiteral("Potvrzení hesla"), m_confirm);
    addField(2, 1, QStringLiteral("Telefon"), m_phone);
    addField(3, 1, QStringLiteral("E-mail"), m_email);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    fields->setColumnMinimumWidth(1, 220);
    fields->setColumnMinimumWidth(3, 220);
    layout->addLayout(fields);

    auto* rights = new QGroupBox(QStringLiteral("Přístupová práva"), this);
    auto* grid = new QGridLayout(rights);
    grid->setVerticalSpacing(2);
    grid->setColumnMinimumWidth(2, 16);
    for (int m = 0; m < kModuleCount; ++m) {
        auto* combo = new QComboBox(rights);
        combo->setObjectName(QLatin1String(kLevelNames[m]));
        for (int l = 0; l < 4; ++l)
            combo->addItem(accessLevelCaption(static_cast<AccessLevel>(l)));
        grid->addWidget(new QLabel(QString::fromUtf8(kLevelCaptions[m]), rights), m, 0);
        grid->addWidget(combo, m, 1);
        m_levels[m] = combo;
    }
    int row = 0;
    m_admin =
        new QCheckBox(QStringLiteral("administrátor (uživatel může upravovat přístupová práva)"), rights);
    m_admin->setObjectName(QStringLiteral("chckAdministrator"));
    grid->addWidget(m_admin, row++, 3);
    for (int r = 0; r < kRightCount; ++r) {
        auto* box = new QCheckBox(QString::fromUtf8(kRightCaptions[r]), rights);
        box->setObjectName(QLatin1String(kRightNames[r]));
        grid->addWidget(box, row++, 3);
        m_rights[r] = box;
    }
    m_prefilterButton = new QPushButton(QStringLiteral("Pre-filtr seznamu nabídek"), rights);
    m_prefilterButton->setObjectName(QStringLiteral("btnPrefiltr"));
    grid->addWidget(m_prefilterButton, kModuleCount + 1, 0, 1, 2, Qt::AlignLeft);
    grid->setRowStretch(row, 1);
    layout->addWidget(rights);
    connect(m_rights[static_cast<int>(Right::AllOffers)], &QCheckBox::toggled, this,
            &TfrmDetailUzivatele::updatePrefilterButton);
    connect(m_prefilterButton, &QPushButton::clicked, this, guarded(*m_session.port, [this] {
                TfrmPrefiltrNabidky dialog(m_session, m_prefilter, this);
                if (dialog.exec() == QDialog::Accepted)
                    m_prefilter = dialog.prefilter();
            }));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnStorno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmDetailUzivatele::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TfrmDetailUzivatele::updatePrefilterButton() {
    m_prefilterButton->setEnabled(!m_rights[static_cast<int>(Right::AllOffers)]->isChecked());
}

void TfrmDetailUzivatele::load(const UserCardData& d) {
    m_isNew = d.isNew();
    m_name->setText(d.jmeno);
    m_id->setValue(static_cast<int>(std::clamp<qint64>(d.uzivId, 1, 999999999)));
    m_id->setEnabled(d.isNew());
    m_profile->setText(d.konfigurace);
    m_password->setText(d.password);
    m_confirm->setText(d.passwordConfirm);
    const QString unchanged = d.isNew() ? QString() : QStringLiteral("beze změny");
    m_password->setPlaceholderText(unchanged);
    m_confirm->setPlaceholderText(unchanged);
    m_phone->setText(d.telefon);
    m_email->setText(d.email);
    for (int m = 0; m < kModuleCount; ++m)
        m_levels[m]->setCurrentIndex(static_cast<int>(d.levels[m]));
    m_admin->setChecked(d.administrator);
    for (int r = 0; r < kRightCount; ++r)
        m_rights[r]->setChecked(d.rights[r]);
    m_prefilter = d.prefilter;
    updatePrefilterButton();
}

void TfrmDetailUzivatele::store(UserCardData& d) const {
    if (m_isNew)
        d.uzivId = static_cast<qint64>(m_id->value());
    d.jmeno = m_name->text();
    d.konfigurace = m_profile->text().toUpper();
    d.password = m_password->text();
    d.passwordConfirm = m_confirm->text();
    d.telefon = m_phone->text();
    d.email = m_email->text();
    for (int m = 0; m < kModuleCount; ++m)
        d.levels[m] = static_cast<AccessLevel>(m_levels[m]->currentIndex());
    d.administrator = m_admin->isChecked();
    for (int r = 0; r < kRightCount; ++r)
        d.rights[r] = m_rights[r]->isChecked();
    d.prefilter = m_prefilter;
}

QWidget* TfrmDetailUzivatele::fieldWidget(UserCardField field) const {
    switch (field) {
    case UserCardField::Name:
        return m_name;
    case UserCardField::Id:
        return m_id;
    case UserCardField::Password:
        return m_password;
    case UserCardField::Confirm:
        return m_confirm;
    case UserCardField::Administrator:
        return m_admin;
    case UserCardField::None:
        break;
    }
    return nullptr;
}

void TfrmDetailUzivatele::accept() {
    if (NumberEdit::firstRefused(this))
        return;
    UserCardData d;
    store(d);
    UserCardField field = UserCardField::None;
    // The check reads the users; when it fails the card stays for another try.
    bool passed = false;
    runCommand(*m_session.port, [&] {
        passed = m_check && *m_check ? (*m_check)(d, field) : CheckUserCardFields(d, *m_session.port, &field);
    });
    WipeString(d.password);
    WipeString(d.passwordConfirm);
    if (!passed) {
        // The card stays where it is; the user goes on in the field to fix.
        if (QWidget* w = fieldWidget(field)) {
            w->setFocus(Qt::OtherFocusReason);
            if (auto* line = qobject_cast<QLineEdit*>(w))
                line->selectAll();
        }
        return;
    }
    QDialog::accept();
}

bool TfrmDetailUzivatele::showCard(UserCardData& data, const UserCardCheck& check) {
    load(data);
    m_name->setFocus();
    m_check = &check;
    const bool ok = exec() == QDialog::Accepted;
    m_check = nullptr;
    if (ok)
        store(data);
    m_password->clear();
    m_confirm->clear();
    return ok;
}

TfrmPrefiltrNabidky::TfrmPrefiltrNabidky(Session& session, const QString& prefilter, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmPrefiltrNabidky"));
    setWindowTitle(QStringLiteral("Prefiltr"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Zobrazovat pouze nabídky následujících uživatelů:"), this));
    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("lbUzivatele"));
    const QString wrapped = QLatin1Char(';') + prefilter + QLatin1Char(';');
    auto add = [&](const QString& name, qint64 id) {
        auto* item = new QListWidgetItem(name, list);
        item->setData(Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(wrapped.contains(QLatin1Char(';') + QString::number(id) + QLatin1Char(';'))
                                ? Qt::Checked
                                : Qt::Unchecked);
    };
    add(QStringLiteral("[uživatel bez jména]"), 0);
    for (const UserChoice& user : PrefilterChoices(session))
        add(user.jmeno, user.uzivId);
    layout->addWidget(list);
    auto* help = new QLabel(
        QStringLiteral(
            "Program zobrazí pouze nabídky, které vytvořil některý z označených uživatelů v seznamu výše "
            "(právě editovaný uživatel bude do této množiny přidán automaticky). \n \nPozn.: vlastníkem "
            "dané nabídky je vždy uživatel, který ji vytvořil jako první. Pokud jste v minulosti "
            "vytvářeli nabídky  bez uživatelů, vlastníkem těchto nabídek je [uživatel bez jména]."),
        this);
    help->setWordWrap(true);
    layout->addWidget(help);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TfrmPrefiltrNabidky::prefilter() const {
    const auto* list = findChild<QListWidget*>(QStringLiteral("lbUzivatele"));
    QStringList ids;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ids << QString::number(list->item(i)->data(Qt::UserRole).toLongLong());
    return ids.join(QLatin1Char(';'));
}

} // namespace orv::ui
