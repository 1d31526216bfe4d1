#pragma once

#include "platform/printcanvas.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

class CContactInfo;
class CUser;

// Labels and record cards as data: what each layout prints for a label type is a LabelDesign,
// and one printer (PrintLabelDesign) draws every design. Coordinates are print-canvas units
// (1/600 inch); font heights are cell heights; every text is placed by its top-left corner.
namespace vexa::addressbook::labels {

// What follows a line's prefix. Columns are 0-based within their kind.
struct LabelValue
{
    enum Kind
    {
        Nothing,   // the prefix alone (a caption)
        Text,      // text columns joined by single blanks
        Sex,       // a "Gender" choice as "Male" or "Female"
        BirthDate, // a date column as dd/mm/yyyy
        Choice,    // the chosen text of the layout's choice field on that column
        Titled     // the title the choice column gives, then the text column
    };
    Kind kind = Nothing;
    std::vector<int> columns; // Text; Titled: the name column
    int choiceColumn = -1;    // Sex, Choice, Titled; BirthDate: the date column
    QStringList titles;       // Titled: the title for each choice index
};

// One line of a block. A wrapped line is cut by the 1029 address wrap into several lines, the
// first after prefix, every later one after wrapPrefix.
struct LabelLine
{
    QString prefix;
    LabelValue value;
    int onlyIfColumn = -1; // printed, and taking room, only when this text column is not empty
    bool wrapped = false;
    QString wrapPrefix;
};

// Lines printed one below the other from (x, y), step units apart; a line left out takes no
// room. A block with a ruleTo draws a straight line from (x, y) to (ruleTo, y) instead.
struct LabelBlock
{
    int x = 0;
    int y = 0;
    int font = 0; // index into the design's fonts
    int step = 0;
    std::vector<LabelLine> lines;
    int ruleTo = -1;
};

// Where a label starts on the sheet.
enum class SideOffset
{
    None,     // the label has no side
    Setting,  // the right side starts at the layout's Label1029XPos
    Fixed1750 // the right side starts at 1750
};

struct LabelDesign
{
    std::vector<platform::PrintFont> fonts;
    std::vector<LabelBlock> blocks; // in drawing order
    SideOffset side = SideOffset::None;
    int rowStep = 0;          // a card per row: the position is the row, from 1
    std::vector<int> repeatX; // the same label again at each of these x (empty: once at 0)
};

// A layout's designs by label type: 0 "Label No. 1035", 1 "Label No. 1012", 2 "Label No. 1029
// (Simple)", 3 "Label No. 1029 (Full)". A missing design prints nothing.
using LabelSet = std::array<std::shared_ptr<const LabelDesign>, 4>;

enum LabelType
{
    Label1035 = 0,
    Label1012 = 1,
    Label1029Simple = 2,
    Label1029Full = 3
};

// Draws one label of the contact on the canvas at the position (row or side).
void PrintLabelDesign(platform::IPrintCanvas &canvas, const LabelDesign &design,
                      const CUser &contact, int position, const CContactInfo &layout);

// --- the designs the layouts share; columns 0-based ----------------------------------------

// The title texts of the choices that give one.
QStringList GenderTitles();    // "Mr ", "Ms "
QStringList DrMrMsTitles();    // "Dr. ", "Mr. ", "Ms. "
QStringList DrMrMsMdmTitles(); // "Dr ", "Mr ", "Ms ", "Mdm "

// "Label No. 1029 (Simple)": the titled name at y 200, then the address lines from y 320, all
// 120 apart, in "Arial Narrow" of the given height.
LabelLine TitledName(int titleColumn, int nameColumn, const QStringList &titles = GenderTitles());
LabelLine AddressLine(std::vector<int> columns, const QString &prefix = {}, int onlyIfColumn = -1);
LabelLine WrappedAddress(std::vector<int> columns);
std::shared_ptr<const LabelDesign> Simple1029(int fontHeight, SideOffset side,
                                              std::vector<LabelLine> lines);
// The common case: the gender title, the name, one wrapped address text.
std::shared_ptr<const LabelDesign> Simple1029Wrapped(int genderColumn, int nameColumn,
                                                     std::vector<int> addressColumns);

// "Label No. 1029 (Full)": the record card. Columns of -1 leave their row out.
struct CardColumns
{
    int name = 0;
    int nric = -1;
    int userID = -1;
    int gender = -1;     // choice column
    int birthDate = 0;   // date column
    int raceText = -1;   // "Race" as text
    int raceChoice = -1; // "Race" as a choice
    int natText = -1;    // "Nationality" as text
    int natChoice = -1;  // "Nationality" as a choice
    int mobile = 1;
    int office = -1;
    int home = -1;
    std::vector<int> address;
};
std::shared_ptr<const LabelDesign> Full1029(const CardColumns &columns, SideOffset side);
// "Label No. 1035": the card of layout 1 (secondValueX 1400) or 10 (1550).
std::shared_ptr<const LabelDesign> Card1035(const CardColumns &columns, int secondValueX);
// "Label No. 1012": name, NRIC and "ID: " + User ID, three times across a row.
std::shared_ptr<const LabelDesign> Small1012(int nameColumn, int nricColumn, int userIDColumn);

} // namespace vexa::addressbook::labels
