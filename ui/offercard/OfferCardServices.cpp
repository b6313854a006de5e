#include "ui/offercard/OfferCardServices.h"

#include "ui/PriceLevelWindows.h"
#include "ui/TemplateWindows.h"
#include "ui/TfrmAdresar.h"
#include "ui/TfrmItemsImportFileParser.h"
#include "ui/TfrmZasoby.h"

#include "core/UserSettings.h"

#include <QApplication>
#include <QClipboard>

namespace orv::ui {

OfferCardServices StandardOfferCardServices(Session& session, TfrmZasoby* priceList, TfrmAdresar* addressList,
                                            QWidget* parent) {
    OfferCardServices s;
    if (priceList) {
        s.pickPriceListItems = [priceList] { return priceList->browser().PickItems(); };
        s.endPicks = [priceList] { priceList->browser().EndPicks(); };
    }
    if (addressList) {
        s.pickAddress = [addressList] { return addressList->book().PickAddress(); };
        s.showAddress = [addressList](qint64 id) {
            addressList->ShowAddressList(addressbook::AddressListMode::Browse, true, id);
        };
    }
    s.pickTemplate = [&session, parent]() -> std::optional<offers::TemplateTexts> {
        const std::optional<ChosenTemplate> t = SelectTemplate(
            session, QApplication::activeModalWidget() ? QApplication::activeModalWidget() : parent);
        if (!t)
            return std::nullopt;
        return t->texts;
    };
    s.pickLevel = [&session, parent](const QString& current) -> std::optional<QString> {
        PriceLevelDialogs dialogs(
            QApplication::activeModalWidget() ? QApplication::activeModalWidget() : parent, *session.port);
        pricelist::PriceLevel chosen;
        if (pricelist::ShowPriceLevels(session, dialogs.views(), pricelist::PriceLevelListMode::Pick, current,
                                       false, &chosen) != Outcome::Chosen)
            return std::nullopt;
        return chosen.zkratka;
    };
    s.readKeyList = [&session, parent]() -> std::optional<KeyList> {
        importing::TItemsImportFileParser parser(*session.port, [&session](const QString& path) {
            return importing::OpenSourceIsolated(path,
                                                 session.programFolder + QStringLiteral("orvelan-reader"));
        });
        parser.clipboardText = [] { return QApplication::clipboard()->text(); };
        if (session.userSettings)
            parser.settings = importing::LoadItemsImportSettings(session.userSettings->settings);
        TfrmItemsImportFileParser dialog(
            *session.port, QApplication::activeModalWidget() ? QApplication::activeModalWidget() : parent);
        if (!parser.ShowReaderDialog(dialog))
            return std::nullopt;
        if (session.userSettings)
            importing::SaveItemsImportSettings(session.userSettings->settings, parser.settings);
        return KeyList{parser.rows(), parser.settings.keyField};
    };
    return s;
}

} // namespace orv::ui
