#pragma once

#include "platform/printcanvas.h"
#include "platform/progress.h"

#include <QPageLayout>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace vexa::ui {

// One printout as every print command hands it to the print layer.
struct Printout
{
    QString title; // the document name and the preview's caption
    // Pages the printout will take, for the progress bar; 0 when not known in advance.
    int pageCount = 0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Draws every page, calling NewPage between pages, and stops when NewPage answers false
    // (the user cancelled). It runs again for each preview refresh and for the printing itself.
    std::function<void(platform::IPrintCanvas &canvas)> draw;
};

enum class PrintResult
{
    Printed,
    Cancelled,
    Failed
};

// Prints the printout on the printer as it is set up (a PDF file in tests), reporting each page
// to the progress and stopping between pages when the progress was cancelled; a cancelled job
// on a real printer is aborted.
PrintResult PrintOn(QPrinter &printer, const Printout &printout, platform::IProgress &progress);

// The one print command: shows the printout in a print preview (with page set-up), and prints
// it when the user asks, through the print dialog, with a progress window and Cancel between
// pages. True when it was printed.
bool PreviewAndPrint(QWidget *parent, const Printout &printout);

} // namespace vexa::ui
