#include "ui/TfrmAdresar.h"

#include "addressbook/Grids.h"
#include "ui/AddressGrids.h"
#include "ui/Command.h"
#include "ui/DesktopServices.h"
#include "ui/GridLayout.h"
#include "ui/PriceLevelWindows.h"
#include "ui/PriceListModel.h"
#include "ui/PrintService.h"
#include "ui/TfrmAdrKart.h"
#include "ui/TfrmAresOvereni.h"
#include "ui/TfrmKontakt.h"
#include "ui/TfrmOdkaz.h"
#include "ui/TfrmPsc.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>

using namespace orv::addressbook;

namespace orv::ui {

namespace {

QWidget* ownerOf(QWidget* fallback) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : fallback;
}

} // namespace

// The address book's cards and dialogs, each made afresh over the window
// that is active when it opens.
class TfrmAdresar::Views : public AddressCardView,
                           public ContactDialogView,
                           public LinkDialogView,
                           public PostalCodeListView,
                           public PostalCodeDetailView,
                           public AresVerificationView {
public:
    Views(Session& session, QWidget* fallback) : m_session(session), m_fallback(fallback) {}

    bool exec(AddressCard& card) override {
        TfrmAdrKart window(m_session, ownerOf(m_fallback));
        return window.showCard(card);
    }
    bool exec(ContactDialog& dialog) override {
        TfrmKontakt window(*m_session.port, ownerOf(m_fallback));
        return window.showContact(dialog);
    }
    bool exec(LinkDialog& dialog) override {
        TfrmOdkaz window(*m_session.port, ownerOf(m_fallback));
        return window.showLink(dialog);
    }
    Outcome exec(PostalCodeList& list) override {
        TfrmPsc window(*m_session.port, ownerOf(m_fallback));
        m_psc = &window;
        const Outcome result = window.showList(list);
        m_psc = nullptr;
        return result;
    }
    void rowsChanged() override {
        if (m_psc)
            m_psc->rowsChanged();
    }
    bool exec(PostalCodeDetail& detail) override {
        TfrmPscDetail window(*m_session.port, ownerOf(m_fallback));
        return window.showDetail(detail);
    }
    bool exec(const TAresOvereni& verification) override {
        TfrmAresOvereni window(ownerOf(m_fallback));
        return window.showVerification(verification);
    }
    std::optional<QString> askText(const QString& caption, const QString& prompt) {
        QInputDialog dialog(ownerOf(m_fallback));
        dialog.setObjectName(QStringLiteral("dlgAresIco"));
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setInputMode(QInputDialog::TextInput);
        fitTextInput(dialog);
        dialog.setOkButtonText(QStringLiteral("OK"));
        dialog.setCancelButtonText(QStringLiteral("Storno"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    DesktopServices desktop;

private:
    Session& m_session;
    QWidget* m_fallback;
    TfrmPsc* m_psc = nullptr;
};

TfrmAdresar::TfrmAdresar(Session& session, UserSettings* settings, QWidget* parent)
    : ListWindow("TfrmAdresar", QStringLiteral("Adresář firem"), QSize(1120, 600), parent), m_session(session),
      m_settings(settings), m_book(AddressBookOf(session)), m_views(std::make_unique<Views>(session, this)) {
    AddressBookViews views;
    views.list = this;
    views.card = m_views.get();
    views.contact = m_views.get();
    views.link = m_views.get();
    views.postalList = m_views.get();
    views.postalDetail = m_views.get();
    views.desktop = &m_views->desktop;
    views.aresVerification = m_views.get();
    views.askText = [this](const QString& caption, const QString& prompt) {
        return m_views->askText(caption, prompt);
    };
    views.choosePriceLevel = [this](const QString& code) -> std::optional<QString> {
        PriceLevelDialogs dialogs(this, *m_session.port);
        pricelist::PriceLevel chosen;
        if (pricelist::ShowPriceLevels(m_session, dialogs.views(), pricelist::PriceLevelListMode::Pick, code,
                                       false, &chosen) != Outcome::Chosen)
            return std::nullopt;
        return chosen.zkratka;
    };
    m_book.setViews(views);

    build();
    ApplyColumnWidths(m_grid, AddressListGrid().columns);
    if (m_settings)
        bindSettings();
}

TfrmAdresar::~TfrmAdresar() {
    // The session outlives the window: the book must not call it any more.
    m_book.setViews({});
}

void TfrmAdresar::build() {
    auto* commands = new QHBoxLayout;
    commands->setSpacing(4);
    m_ok = commandButton(this, "btnOK", QStringLiteral("Přenést adresu do nabídky (Enter)"));
    m_ok->hide();
    QPushButton* add = commandButton(this, "btnPridat", QStringLiteral("Přidat"), QStringLiteral("Alt+P"));
    m_edit = commandButton(this, "btnOpravit", QStringLiteral("Opravit"), QStringLiteral("Alt+O"));
    m_copy = commandButton(this, "btnKopirovat", QStringLiteral("Kopírovat"));
    m_delete = commandButton(this, "btnVyjmout", QStringLiteral("Vyjmout"), QStringLiteral("Alt+V"));
    QPushButton* refresh = commandButton(this, "btnObnovit", QStringLiteral("Obnovit"), QStringLiteral("F5"));
    m_print = commandButton(this, "btnTisk", QStringLiteral("Tisk"), QStringLiteral("Tiskové sestavy"));
    m_print->hide();
    QPushButton* close = commandButton(this, "btnZavrit", QStringLiteral("Zavřít"), QStringLiteral("Esc"));
    // Its register entry adds an address, so it serves an empty list too.
    QPushButton* other = commandButton(this, "btnOstatni", QStringLiteral("Ostatní"));
    auto* otherMenu = new QMenu(other);
    otherMenu->setObjectName(QStringLiteral("pmOstatni"));
    QAction* fromRegister =
        otherMenu->addAction(QStringLiteral("Přidat adresu z internetového registru ARES"));
    fromRegister->setObjectName(QStringLiteral("acPridatZAres"));
    other->setMenu(otherMenu);
    commands->addWidget(m_ok);
    for (QPushButton* b : {add, m_edit, m_copy, m_delete, refresh, m_print, other})
        commands->addWidget(b);
    commands->addStretch(1);
    commands->addWidget(close);

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("grAdresar"));
    m_model = new PriceListModel(m_book.addresses(), AddressListGrid().columns, this);
    m_model->isMarked = [this](qint64 id) { return m_book.isMarked(id); };
    m_grid->setModel(m_model);
    m_find = new FindBox(this, "edtHledat", m_grid);

    layOut(commands);

    const auto cmd = [this](auto command) { return guarded(*m_session.port, std::move(command)); };
    connectOnce(m_ok, cmd([this] { confirm(); }));
    connectOnce(add, cmd([this] { m_book.add(); }));
    connectOnce(m_edit, cmd([this] { m_book.edit(); }));
    connectOnce(m_copy, cmd([this] { m_book.copy(); }));
    connectOnce(m_delete, cmd([this] { m_book.remove(); }));
    connectOnce(refresh, cmd([this] { m_book.refresh(); }));
    connect(fromRegister, &QAction::triggered, this, cmd([this] { m_book.addFromRegister(); }));
    // The marked addresses, or every address the list shows.
    connectOnce(m_print, cmd([this] {
                    if (m_printService)
                        m_printService->printAddresses();
                }));
    connect(close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    for (const auto& [name, key, button] :
         {std::tuple{"acPridat", QKeySequence(Qt::ALT | Qt::Key_P), add},
          std::tuple{"acOpravit", QKeySequence(Qt::ALT | Qt::Key_O), m_edit},
          std::tuple{"acVyjmout", QKeySequence(Qt::ALT | Qt::Key_V), m_delete},
          std::tuple{"acObnovit", QKeySequence(Qt::Key_F5), refresh}}) {
        QPushButton* b = button;
        connect(keyAction(this, name, key), &QAction::triggered, this, [b] {
            if (b->isEnabled())
                b->click();
        });
    }
    underlineAltLetter(add, QLatin1Char('P'));
    underlineAltLetter(m_edit, QLatin1Char('O'));
    underlineAltLetter(m_delete, QLatin1Char('V'));
    deleteKeyPresses(m_grid, m_delete);

    ListGridCommands list;
    list.setCurrentRow = [this](int row) { m_book.setCurrentRow(row); };
    list.sort = [this](const QString& field) {
        m_book.sort(field);
        return true;
    };
    list.find = [this](const QString& text) { m_book.find(text); };
    list.activate = [this] { activate(); };
    list.isMarked = [this](qint64 id) { return m_book.isMarked(id); };
    list.setMarked = [this](qint64 id, bool marked) { m_book.setMarked(id, marked); };
    bindGrid(*m_session.port, AddressListGrid().columns, [this](int row) { return m_model->idAt(row); },
             std::move(list));
}

void TfrmAdresar::bindSettings() {
    BindWindowPlacement(*m_settings, PlacedWindow::AddressList, this);
    m_book.attachSettings(*m_settings);
    m_settings->bind({[this] { ApplyGridLayout(m_grid, AddressListGrid(), *m_settings); },
                      [this] { StoreGridLayout(m_grid, AddressListGrid(), *m_settings); }});
    ApplyGridLayout(m_grid, AddressListGrid(), *m_settings);
}

Outcome TfrmAdresar::ShowAddressList(AddressListMode mode, bool closeAfter, qint64 addressId) {
    return m_book.ShowAddressList(mode, closeAfter, addressId);
}

Outcome TfrmAdresar::exec(AddressBook&) {
    m_ok->setDefault(m_book.mode() == AddressListMode::Pick);
    rowsChanged();
    return QDialog::exec() == QDialog::Accepted ? Outcome::Chosen : Outcome::Closed;
}

void TfrmAdresar::rowsChanged() {
    showRows(m_book.addresses(), [this] { m_model->reset(); });
    buttonsChanged();
}

void TfrmAdresar::marksChanged() {
    showMarks();
}

void TfrmAdresar::buttonsChanged() {
    const AddressListButtons b = m_book.buttons();
    m_ok->setVisible(b.okVisible);
    m_ok->setEnabled(b.okEnabled);
    m_edit->setEnabled(b.editEnabled);
    m_copy->setEnabled(b.copyEnabled);
    m_delete->setEnabled(b.deleteEnabled);
}

void TfrmAdresar::confirm() {
    if (m_book.ok())
        accept();
}

void TfrmAdresar::activate() {
    if (m_book.activate())
        accept();
}

} // namespace orv::ui
