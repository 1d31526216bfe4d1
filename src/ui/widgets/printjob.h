#pragma once

#include "platform/printcanvas.h"
#include "platform/progress.h"

#include <QPageLayout>
#include <QString>
#include <functional>
#include <vector>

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
    // What the print dialog offers besides the printer and its copies: a one-page form such as a
    // receipt offers no page range, no selection and no printing to a file.
    bool offerPageRange = true;
    bool offerSelection = false;
    bool offerPrintToFile = true;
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
// it when the user asks, through the print dialog (with the printout's choices), with a progress
// window and Cancel between pages. The document takes the printout's title as its name. With a
// printer (the main view's, as Print Setup left it) the job goes to that printer as it is set up;
// without one to a printer of its own in the printout's orientation. True when it was printed;
// closing the preview or the print dialog prints nothing.
bool PreviewAndPrint(QWidget *parent, const Printout &printout, QPrinter *printer = nullptr);

// Tests stand in for the user at the print windows with this: while one lives, PreviewAndPrint
// shows neither the preview nor the print dialog and prints each printout straight on the test's
// printer (a PDF file), as if the user had pressed Print. It keeps the printouts it was handed,
// so tests can check their names and print-dialog choices.
class ScopedDirectPrinting
{
public:
    explicit ScopedDirectPrinting(QPrinter &printer);
    ~ScopedDirectPrinting();
    ScopedDirectPrinting(const ScopedDirectPrinting &) = delete;
    ScopedDirectPrinting &operator=(const ScopedDirectPrinting &) = delete;

    const std::vector<Printout> &Printouts() const { return m_printouts; }

    // The one in force, if any; PreviewAndPrint prints through it.
    static ScopedDirectPrinting *Current();
    bool Print(const Printout &printout);

private:
    QPrinter &m_printer;
    std::vector<Printout> m_printouts;
    ScopedDirectPrinting *m_previous;
};

} // namespace vexa::ui
