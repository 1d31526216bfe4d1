/*
 * Drives printing. PrintOn opens a painter on a printer, wraps it in a PainterPrintCanvas whose
 * page callback advances the progress and checks Cancel, and runs the printout's draw function.
 * PreviewAndPrint either hands the printout to the ScopedDirectPrinting in force or runs a print
 * preview. That preview calls PrintOn for each redraw and for the final print, and its Print
 * action is rerouted to a dialog with the printout's choices. ScopedDirectPrinting objects form a
 * stack through a file-level pointer.
 */
#include "printjob.h"

#include "painterprintcanvas.h"
#include "progresswnd.h"

#include <QAction>
#include <QCoreApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <memory>

namespace vexa::ui {

PrintResult PrintOn(QPrinter &printer, const Printout &printout, platform::IProgress &progress)
{
    QPainter painter;
    // If the painter cannot start on the printer, no progress is shown and the job fails.
    if (!painter.begin(&printer))
        return PrintResult::Failed;
    progress.SetTitle(printout.title);
    progress.SetRange(0, printout.pageCount);
    progress.SetStep(1);
    // With pageCount 0 the text leaves out the total, as the number of pages is not known.
    const auto pageText = [&](int page) {
        return printout.pageCount > 0
                   ? QStringLiteral("Printing page %1 of %2...").arg(page).arg(printout.pageCount)
                   : QStringLiteral("Printing page %1...").arg(page);
    };
    progress.SetText(pageText(1));
    bool cancelled = false;
    // After page 2 of 5 the bar goes to 2 and the text says page 3 of 5.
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
        // abort discards the pages already sent before the painter is closed.
        printer.abort();
        painter.end();
        return PrintResult::Cancelled;
    }
    progress.SetPos(printout.pageCount);
    // The result of ending the painter decides between Printed and Failed.
    return painter.end() ? PrintResult::Printed : PrintResult::Failed;
}

namespace {

ScopedDirectPrinting *g_directPrinting = nullptr;

// The preview's Print command opens the print dialog with the printout's choices; Qt's own
// command would offer every choice.
void UsePrintoutChoices(QPrintPreviewDialog &preview, const Printout &printout)
{
    // Qt's Print action is found by its translated text.
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    auto *pages = preview.findChild<QPrintPreviewWidget *>();
    for (QAction *print : preview.findChildren<QAction *>()) {
        if (print->text() != printText || !pages)
            continue;
        // Drops Qt's own handler on the preview so only the replacement below runs.
        QObject::disconnect(print, &QAction::triggered, &preview, nullptr);
        // printout is captured by reference and stays valid, since the preview only runs inside
        // PreviewAndPrint's exec.
        QObject::connect(print, &QAction::triggered, &preview, [&preview, pages, &printout] {
            QPrintDialog dialog(preview.printer(), &preview);
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, printout.offerPageRange);
            dialog.setOption(QAbstractPrintDialog::PrintSelection, printout.offerSelection);
            dialog.setOption(QAbstractPrintDialog::PrintToFile, printout.offerPrintToFile);
            if (dialog.exec() != QDialog::Accepted)
                return;
            // Prints on the preview's printer, which raises paintRequested once more and so runs
            // PrintOn with a progress window.
            pages->print();
            preview.accept();
        });
    }
}

} // namespace

ScopedDirectPrinting::ScopedDirectPrinting(QPrinter &printer)
    : m_printer(printer), m_previous(g_directPrinting)
{
    g_directPrinting = this;
}

ScopedDirectPrinting::~ScopedDirectPrinting()
{
    g_directPrinting = m_previous;
}

ScopedDirectPrinting *ScopedDirectPrinting::Current()
{
    return g_directPrinting;
}

bool ScopedDirectPrinting::Print(const Printout &printout)
{
    // A copy of the printout is kept so tests can inspect it.
    m_printouts.push_back(printout);
    m_printer.setDocName(printout.title);
    platform::SilentProgress progress;
    return PrintOn(m_printer, printout, progress) == PrintResult::Printed;
}

bool PreviewAndPrint(QWidget *parent, const Printout &printout, QPrinter *printer)
{
    if (ScopedDirectPrinting *direct = ScopedDirectPrinting::Current())
        return direct->Print(printout);
    std::unique_ptr<QPrinter> own;
    if (!printer) {
        // A printer of its own is made only when the caller passed none, and is freed on return.
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        own->setPageOrientation(printout.orientation);
        printer = own.get();
    }
    printer->setDocName(printout.title);
    QPrintPreviewDialog preview(printer, parent);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(printout.title);
    // The preview draws the pages for itself, then once more on the printer the print dialog
    // chose; both show progress with Cancel.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter *target) {
                         ProgressWnd progress(&preview, ProgressWnd::WithCancel);
                         // The result is not checked; the preview's exec decides what
                         // PreviewAndPrint returns.
                         PrintOn(*target, printout, progress);
                     });
    UsePrintoutChoices(preview, printout);
    return preview.exec() == QDialog::Accepted;
}

} // namespace vexa::ui
