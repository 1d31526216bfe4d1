#include "printjob.h"

#include "painterprintcanvas.h"
#include "progresswnd.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace vexa::ui {

PrintResult PrintOn(QPrinter &printer, const Printout &printout, platform::IProgress &progress)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return PrintResult::Failed;
    progress.SetTitle(printout.title);
    progress.SetRange(0, printout.pageCount);
    progress.SetStep(1);
    const auto pageText = [&](int page) {
        return printout.pageCount > 0
                   ? QStringLiteral("Printing page %1 of %2...").arg(page).arg(printout.pageCount)
                   : QStringLiteral("Printing page %1...").arg(page);
    };
    progress.SetText(pageText(1));
    bool cancelled = false;
    PainterPrintCanvas canvas(painter, printer, [&](int finishedPage) {
        if (printout.pageCount > 0)
            progress.SetPos(std::min(finishedPage, printout.pageCount));
        progress.SetText(pageText(finishedPage + 1));
        cancelled = progress.Cancelled();
        return !cancelled;
    });
    if (printout.draw)
        printout.draw(canvas);
    if (cancelled) {
        printer.abort();
        painter.end();
        return PrintResult::Cancelled;
    }
    progress.SetPos(printout.pageCount);
    return painter.end() ? PrintResult::Printed : PrintResult::Failed;
}

bool PreviewAndPrint(QWidget *parent, const Printout &printout)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(printout.title);
    printer.setPageOrientation(printout.orientation);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(printout.title);
    // The preview draws the pages for itself, then once more on the printer the print dialog
    // chose; both show progress with Cancel.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter *target) {
                         ProgressWnd progress(&preview, ProgressWnd::WithCancel);
                         PrintOn(*target, printout, progress);
                     });
    return preview.exec() == QDialog::Accepted;
}

} // namespace vexa::ui
