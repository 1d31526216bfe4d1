// The medication engine's dispensing labels: one label per item of a record, two columns by three
// rows on a page, every position and font height in the print canvas's units.
#include "core/resourcehandler.h"
#include "medicationmanager.h"
#include "toolsprintfonts.h"
#include "toolstexts.h"

using vexa::platform::IPrintCanvas;
using vexa::platform::PrintFont;
using vexa::tools::Bold;
using vexa::tools::MakeFont;
using vexa::tools::Normal;

namespace {

// Two columns of three rows: a place from 0 to 5 goes to column place % 2 and row place / 2.
constexpr int LabelsPerPage = 6;
constexpr int RightColumnX = 1750;
// Example: the fifth item (i = 4, place 4) lands at x = 0 and top = 100 + 2 * 1300 = 2700; the
// sixth (place 5) lands at x = 1750 with the same top.
constexpr int FirstRowY = 100;
constexpr int RowHeight = 1300;

} // namespace

int CMedicationManager::LabelPageCount(const CMedicationEntity &record)
{
    const int labels = int(record.items.size());
    // Ceiling division with a floor of one page: 0 items give 1 page, 6 give 1, and 7 give (7 + 5)
    // / 6 = 2.
    return labels == 0 ? 1 : (labels + LabelsPerPage - 1) / LabelsPerPage;
}

void CMedicationManager::PrintMedicationLabels(IPrintCanvas &canvas,
                                               const CMedicationEntity &record) const
{
    const PrintFont heading = MakeFont("Arial", 85, Bold);
    const PrintFont name = MakeFont("Arial", 75, Normal);
    const PrintFont medicine = MakeFont("Arial", 65, Normal);
    const PrintFont body = MakeFont("Arial", 55, Normal);
    const PrintFont warnings = MakeFont("Arial Narrow", 40, Normal);
    // KeepFont holds the canvas's font for the length of this call, so the SetFont calls of the
    // labels do not outlast it.
    const vexa::tools::KeepFont keep(canvas);
    canvas.SetTextColor(0x000000);

    const CResourceHandler *handler = CResourceHandler::GetInstance();
    const QString company = handler->GetLetterHeadCompanyName();
    const QString address = handler->GetLetterHeadAddrName();
    const QString date = QStringLiteral("Date: ")
                         + vexa::tools::EnglishDate(record.Date, QStringLiteral("dd/MM/yyyy"));

    // An empty record draws nothing on its single page; if NewPage fails, the remaining items are
    // not drawn.
    for (std::size_t i = 0; i < record.items.size(); ++i) {
        // A seventh label starts a new page rather than printing over the fifth.
        if (i > 0 && i % LabelsPerPage == 0 && !canvas.NewPage())
            return;
        const CMedicationItemEntity &item = record.items[i];
        const int place = int(i % LabelsPerPage);
        const int x = place % 2 == 0 ? 0 : RightColumnX;
        const int top = FirstRowY + place / 2 * RowHeight;
        // The offset restarts at every label; each line call adds its step before drawing, so the
        // first line (step 0) sits at the label's top.
        int offset = 0;
        // Each line lies the step below the one before it.
        const auto line = [&](int step, const PrintFont &font, const QString &text) {
            offset += step;
            canvas.SetFont(font);
            canvas.DrawText(x, top + offset, text);
        };

        CMedDescEntity description;
        description.MedicationID = item.MedicationItemID;
        // An ID that is missing from the name list leaves Description empty, so the line then
        // reads just "Medicine: ".
        GetMedicationDesc(description);
        QString medicineLine = QStringLiteral("Medicine: ") + description.Description;
        if (!item.Quantity.isEmpty())
            medicineLine += QStringLiteral(" (") + item.Quantity + QLatin1Char(')');

        line(0, heading, company);
        line(105, body, address);
        line(65, body, date);
        line(50, body, QString(47, QLatin1Char('_')));
        line(65, name, QStringLiteral("Name: ") + record.PatientName);
        line(85, medicine, medicineLine);
        line(100, body, item.Dosage + QStringLiteral(" Tablets / Teaspoon"));
        line(65, body, item.Freq + QStringLiteral(" Times Daily"));
        // An empty Timing takes no line, so every line below it moves up by 65.
        if (!item.Timing.isEmpty())
            line(65, body, item.Timing);
        line(65, body, QStringLiteral("Use by: ") + item.ExpiryDate);
        line(50, body, QString(48, QLatin1Char('_')));
        line(70, warnings,
             QStringLiteral("[ ] Take this drug after food. It may cause gastric pain. If "
                            "affected, stop and consult doctor."));
        line(55, warnings,
             QStringLiteral("[ ] This drug may cause drowsiness. If affected, do not drive or "
                            "operate machinery. Avoid Alcohol."));
        line(55, warnings,
             QStringLiteral("[ ] Complete this course of antibiotics. If rashes develop, stop "
                            "medicine and consult doctor."));
    }
}
