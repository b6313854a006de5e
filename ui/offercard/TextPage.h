#pragma once

// "Text před položkami" and "Text za položkami": one of the header's rich
// texts, declared in the card's form as the page's only editor.

#include "offers/Offer.h"
#include "ui/offercard/OfferCardPage.h"

namespace orv::ui {

class TextPage : public OfferCardPage {
    Q_OBJECT
public:
    using OfferCardPage::OfferCardPage;

    // The header's text the page edits, as RTF.
    void setField(QString offers::OfferHeader::*field) { m_field = field; }

    void load() override;
    void read() override;
    QTextEdit* currentEditor() const override { return m_editor; }

Q_SIGNALS:
    // The editor took or lost the focus: the font command works only while it has it.
    void editorFocused(bool focused);

protected:
    void attached() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString offers::OfferHeader::*m_field = nullptr;
    QTextEdit* m_editor = nullptr;
};

} // namespace orv::ui
