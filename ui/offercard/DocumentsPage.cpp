#include "ui/offercard/DocumentsPage.h"

#include "addressbook/AddressCard.h"
#include "addressbook/Desktop.h"
#include "core/DocumentLinks.h"
#include "ui/AddressGrids.h"
#include "ui/Command.h"
#include "ui/DesktopServices.h"
#include "ui/TfrmOdkaz.h"

#include "ui_DocumentsPage.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QKeyEvent>

namespace orv::ui {

DocumentsPage::DocumentsPage(QWidget* parent)
    : OfferCardPage(parent), m_ui(std::make_unique<Ui::DocumentsPage>()) {
    m_ui->setupUi(this);
    m_ui->edtHledatDokument->setGrid(m_ui->lvDokumenty);
}

DocumentsPage::~DocumentsPage() = default;

void DocumentsPage::attached() {
    m_ui->lvDokumenty->installEventFilter(this);
    // The first description starting with the typed text, letter case ignored.
    connect(m_ui->edtHledatDokument, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (typed.isEmpty())
            return;
        QListWidget* list = m_ui->lvDokumenty;
        for (int r = 0; r < list->count(); ++r)
            if (list->item(r)->text().startsWith(typed, Qt::CaseInsensitive)) {
                list->setCurrentRow(r);
                break;
            }
    });
    connect(m_ui->btnPridatOdkaz, &QPushButton::clicked, this, [this] { editDocument(true); });
    connect(m_ui->btnOpravitOdkaz, &QPushButton::clicked, this, [this] { editDocument(false); });
    connect(m_ui->btnVyjmoutOdkaz, &QPushButton::clicked, this, &DocumentsPage::removeDocument);
    connect(m_ui->btnOtevritDokument, &QPushButton::clicked, this, &DocumentsPage::openDocument);
    connect(m_ui->lvDokumenty, &QListWidget::itemDoubleClicked, this, &DocumentsPage::openDocument);
}

void DocumentsPage::load() {
    QListWidget* list = m_ui->lvDokumenty;
    list->clear();
    QFileIconProvider icons;
    for (const offers::OfferDocumentRow& d : ctx().copy.documents) {
        auto* item = new QListWidgetItem(d.Popis, list);
        item->setToolTip(d.File);
        item->setIcon(icons.icon(QFileInfo(d.File)));
    }
}

std::optional<int> DocumentsPage::currentDocument() const {
    const int row = m_ui->lvDokumenty->currentRow();
    if (row < 0 || row >= static_cast<int>(ctx().copy.documents.size()))
        return std::nullopt;
    return row;
}

bool DocumentsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->lvDokumenty && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            openDocument();
            return true;
        }
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            m_ui->edtHledatDokument->open(text);
            return true;
        }
    }
    return OfferCardPage::eventFilter(watched, event);
}

void DocumentsPage::editDocument(bool adding) {
    OfferCardContext& c = ctx();
    runCommand(c.port, [&] {
        const std::optional<int> row = currentDocument();
        if (!adding && !row)
            return;
        const offers::OfferDocumentRow* current = adding ? nullptr : &c.copy.documents[*row];
        addressbook::LinkDialog d = addressbook::LinkDialog::For(
            c.session, adding, current ? current->Popis : QString(), current ? current->File : QString());
        d.port = &c.port;
        const int ownerId = static_cast<int>(c.copy.id);
        d.expand = [&c, ownerId](const QString& link) {
            return ExpandDocumentLink(c.session, link, DocumentOwner::Offer, ownerId);
        };
        d.sharedFolder = DocumentFolder(c.session, DocumentOwner::Offer, ownerId);
        TfrmOdkaz dialog(c.port, this);
        if (!dialog.showLink(d))
            return;
        offers::OfferDocumentRow doc = adding ? offers::OfferDocumentRow{} : c.copy.documents[*row];
        doc.Popis = d.popis;
        doc.File = d.link.trimmed();
        doc.CopyFile = d.copyVisible && d.copyChecked;
        if (adding)
            c.copy.documents.push_back(doc);
        else
            c.copy.documents[*row] = doc;
        c.copy.modified = true;
        load();
    });
}

void DocumentsPage::removeDocument() {
    const std::optional<int> row = currentDocument();
    if (!row)
        return;
    if (!ctx().port.question(QStringLiteral("Opravdu chcete vyjmout označený odkaz ?")))
        return;
    ctx().copy.documents.erase(ctx().copy.documents.begin() + *row);
    ctx().copy.modified = true;
    load();
}

void DocumentsPage::openDocument() {
    const std::optional<int> row = currentDocument();
    if (!row)
        return;
    DesktopServices desktop;
    // A copy's files still lie in the folder of the offer it was copied from.
    const offers::OfferDocumentRow& d = ctx().copy.documents[*row];
    addressbook::OpenDocumentFile(
        desktop, ctx().port,
        ResolveDocumentLink(ctx().session, d.File, DocumentOwner::Offer,
                            static_cast<int>(d.CopyFrom != 0 ? d.CopyFrom : ctx().copy.id)));
}

} // namespace orv::ui
