#pragma once

#include "core/Session.h"
#include "printdialog/PrintDialog.h"

#include <QString>

#include <functional>

class QWidget;

namespace orv::ui {

class TfrmTisk;

// The system's printers by name and the position of its default one (-1
// when there is none).
struct SystemPrinterList {
    QStringList names;
    int defaultPosition = -1;
};
SystemPrinterList SystemPrinters();

// Opens the print dialog of a module from the windows that print: the offer
// list, the saved offer card, the address list.
class PrintService {
public:
    PrintService(Session& session, QString tempFolder, bool builderMode, QWidget* parent);

    // Offers: reports of type 1 on `offerId`, of type 2 on the offer list;
    // `filter` "TypSest=1" offers only the former.
    Outcome printOffers(qint64 offerId, const QString& filter = {});
    // Right after a new offer was saved: only the reports on one offer.
    Outcome printSavedOffer(qint64 offerId) { return printOffers(offerId, QStringLiteral("TypSest=1")); }
    // The address list (marked addresses, or all it shows).
    Outcome printAddresses();

    // Where the dialog looks for printers; tests replace it.
    std::function<SystemPrinterList()> printers = SystemPrinters;
    // While the dialog is shown (tests drive it there).
    std::function<void(TfrmTisk&)> onShown;
    // Asks for the file of "Uložit do PDF…"; none: the dialog's save dialog.
    std::function<QString(const QString& suggested)> choosePdfFile;

    printdialog::PrintEnvironment environment() const;

private:
    Outcome show(int module, const QString& filter, printdialog::ReportDataBuilder data);

    Session& m_session;
    QString m_tempFolder;
    bool m_builderMode;
    QWidget* m_parent;
};

} // namespace orv::ui
