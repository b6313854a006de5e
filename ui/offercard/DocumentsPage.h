#pragma once

// "Dokumenty": the files linked to the offer.

#include "ui/offercard/OfferCardPage.h"

#include <memory>

namespace Ui {
class DocumentsPage;
}

namespace orv::ui {

class DocumentsPage : public OfferCardPage {
    Q_OBJECT
public:
    explicit DocumentsPage(QWidget* parent = nullptr);
    ~DocumentsPage() override;

    void load() override;

protected:
    void attached() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A new link, or the current one changed.
    void editDocument(bool adding);
    void removeDocument();
    void openDocument();
    // The current row when it stands for a document.
    std::optional<int> currentDocument() const;

    std::unique_ptr<Ui::DocumentsPage> m_ui;
};

} // namespace orv::ui
