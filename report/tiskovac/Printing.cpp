#include "report/tiskovac/Printing.h"

#include "report/Render.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace orv::report {

bool SetUpPrinter(QPrinter& printer, const QString& name, int copies, const LayoutResult& layout,
                  QString* error) {
    const QPrinterInfo info =
        name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    if (info.isNull()) {
        if (error)
            *error = name.isEmpty() ? QStringLiteral("V systému není nastavena žádná výchozí tiskárna.")
                                    : QStringLiteral("Tiskárna \"%1\" nebyla v systému nalezena.").arg(name);
        return false;
    }
    printer.setPrinterName(info.printerName());
    printer.setCopyCount(std::max(1, copies));
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(layout.page.width, layout.page.height), QPageSize::Millimeter));
    printer.setDocName(layout.title);
    return true;
}

bool PrintLayout(const LayoutResult& layout, QPrinter& printer, int from, int to, QString* error) {
    const int count = static_cast<int>(layout.pages.size());
    from = std::max(1, from);
    to = std::min(count, to);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("Tisk na tiskárnu \"%1\" nelze zahájit.").arg(printer.printerName());
        return false;
    }
    const double scale = printer.resolution() / kUnitsPerInch;
    for (int page = from; page <= to; ++page) {
        if (page > from)
            printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        RenderPage(painter, layout, page);
        painter.restore();
    }
    painter.end();
    return true;
}

} // namespace orv::report
