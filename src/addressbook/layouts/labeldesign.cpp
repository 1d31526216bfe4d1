/*
 * Turns a LabelDesign into drawing calls for one contact and provides builders for the label
 * designs the layouts use. A design holds fonts and blocks. Each block has a position, a font
 * index and lines, and each line pairs a prefix with a LabelValue naming which contact columns to
 * read and how to format them. PrintLabelDesign offsets everything by the label's position, walks
 * the blocks and draws each line's text, stepping down per printed line. The builders fill designs
 * for the 1029, 1035 and 1012 labels.
 */
#include "labeldesign.h"

#include "addressbook/contactinfo.h"
#include "addressbook/labeladdress.h"
#include "addressbook/user.h"

namespace vexa::addressbook::labels {

using platform::PrintFont;

namespace {

// Negative means unset and prints nothing. Zero prints Male, and any positive value, such as 1 or
// 2, prints Female.
QString SexText(long value)
{
    if (value < 0)
        return QString();
    return value == 0 ? QStringLiteral("Male") : QStringLiteral("Female");
}

// Finds the first choice field stored in this column and lets CContactInfo turn the value into
// that field's option text. A column with no choice field gives an empty string.
QString ChoiceOnColumn(const CContactInfo &layout, int column, long value)
{
    for (const CContactField &field : layout.Fields)
        if (field.Type == FieldChoice && field.Column == column)
            return CContactInfo::ChoiceText(field, value);
    return QString();
}

QString ValueText(const LabelValue &value, const CUser &contact, const CContactInfo &layout)
{
    switch (value.kind) {
    case LabelValue::Nothing:
        return QString();
    case LabelValue::Text: {
        QStringList parts;
        for (int column : value.columns)
            parts << contact.GetStrColumn(unsigned(column));
        return parts.join(QLatin1Char(' '));
    }
    case LabelValue::Sex:
        return SexText(contact.GetIntColumn(unsigned(value.choiceColumn)));
    case LabelValue::BirthDate: {
        // BirthDate and Sex read their column from choiceColumn, where Of puts it, not from
        // columns.
        const QDateTime &date = contact.GetDateColumn(unsigned(value.choiceColumn));
        return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case LabelValue::Choice:
        return ChoiceOnColumn(layout, value.choiceColumn,
                              contact.GetIntColumn(unsigned(value.choiceColumn)));
    case LabelValue::Titled: {
        const long index = contact.GetIntColumn(unsigned(value.choiceColumn));
        // An index outside the list, such as -1, or 4 with four titles, prints the name with no
        // title. Index 3 of DrMrMsMdmTitles prints "Mdm " before the name.
        const QString title
            = index >= 0 && index < value.titles.size() ? value.titles[index] : QString();
        // columns must hold at least one entry; TitledName always stores exactly the name column
        // there.
        return title + contact.GetStrColumn(unsigned(value.columns.front()));
    }
    }
    // Reached only for a kind value outside those handled above.
    return QString();
}

// The texts one line prints: one, or the wrapped lines of its value.
QStringList LineTexts(const LabelLine &line, const CUser &contact, const CContactInfo &layout)
{
    const QString value = ValueText(line.value, contact, layout);
    if (!line.wrapped)
        return {line.prefix + value};
    QStringList texts;
    // If the wrap yields no parts, the line prints nothing, not even its prefix. Parts after the
    // first take wrapPrefix in place of prefix.
    const QStringList parts = Wrap1029Address(value);
    for (qsizetype k = 0; k < parts.size(); ++k)
        texts << (k == 0 ? line.prefix : line.wrapPrefix) + parts[k];
    return texts;
}

int SideStart(const LabelDesign &design, int position, const CContactInfo &layout)
{
    // Only the first label position is shifted sideways. For example, Fixed1750 gives x 1750 at
    // position 1 and x 0 at position 2.
    if (design.side == SideOffset::None || position != 1)
        return 0;
    return design.side == SideOffset::Setting ? layout.Label1029XPos : 1750;
}

// Builds a block with a single line. Captions such as "NRIC" pass no value and rely on the prefix
// alone.
LabelBlock Cell(int x, int y, int font, const QString &prefix, LabelValue value = {})
{
    LabelBlock block;
    block.x = x;
    block.y = y;
    block.font = font;
    block.lines.push_back({prefix, std::move(value)});
    return block;
}

LabelValue Text(std::vector<int> columns)
{
    return {LabelValue::Text, std::move(columns)};
}

// Leaves columns empty and stores the column in choiceColumn, the member Sex, BirthDate and Choice
// read.
LabelValue Of(LabelValue::Kind kind, int column)
{
    return {kind, {}, column};
}

} // namespace

void PrintLabelDesign(platform::IPrintCanvas &canvas, const LabelDesign &design,
                      const CUser &contact, int position, const CContactInfo &layout)
{
    // The canvas font is saved here and restored at the end, so printing a label leaves the
    // caller's font unchanged.
    const PrintFont previous = canvas.Font();
    const int x0 = SideStart(design, position, layout);
    // Positions stack down the page by rowStep: Card1035's 1250 puts position 3 at y 2500. A
    // design without a positive rowStep starts at y 0 for every position.
    const int y0 = design.rowStep > 0 ? (position - 1) * design.rowStep : 0;
    // With no repeatX the design is drawn once at dx 0. Small1012's {0, 1200, 2400} draws the same
    // contact three times across one row.
    const std::vector<int> across = design.repeatX.empty() ? std::vector<int>{0} : design.repeatX;
    // Holds the font index last set, kept across repeats too, so SetFont runs only when a block
    // needs a different font. Starting at -1 forces the first valid block to set its font.
    int selected = -1;
    for (int dx : across)
        for (const LabelBlock &block : design.blocks) {
            const int x = x0 + dx + block.x;
            // y restarts at each block's own offset, so blocks never push each other down; only
            // lines within one block step.
            int y = y0 + block.y;
            if (block.ruleTo >= 0) {
                // A rule block draws a horizontal line from its x to ruleTo, shifted by the same
                // side and repeat offsets, and prints no text.
                canvas.DrawLine(x, y, x0 + dx + block.ruleTo, y);
                continue;
            }
            // A font index past the end of fonts is ignored, and the block prints in whatever font
            // is current.
            if (block.font != selected && block.font < int(design.fonts.size())) {
                canvas.SetFont(design.fonts[size_t(block.font)]);
                selected = block.font;
            }
            for (const LabelLine &line : block.lines) {
                // A line whose guard column is empty is skipped without advancing y, so later
                // lines in the block move up to close the gap.
                if (line.onlyIfColumn >= 0
                    && contact.GetStrColumn(unsigned(line.onlyIfColumn)).isEmpty())
                    continue;
                for (const QString &text : LineTexts(line, contact, layout)) {
                    canvas.DrawText(x, y, text);
                    // Each printed text, including every wrapped part, moves y down by the block's
                    // step.
                    y += block.step;
                }
            }
        }
    canvas.SetFont(previous);
}

// Title lists are indexed by the int value of the title column. Each title ends in a space because
// ValueText joins it straight onto the name.
QStringList GenderTitles()
{
    return {QStringLiteral("Mr "), QStringLiteral("Ms ")};
}

QStringList DrMrMsTitles()
{
    return {QStringLiteral("Dr. "), QStringLiteral("Mr. "), QStringLiteral("Ms. ")};
}

QStringList DrMrMsMdmTitles()
{
    return {QStringLiteral("Dr "), QStringLiteral("Mr "), QStringLiteral("Ms "),
            QStringLiteral("Mdm ")};
}

LabelLine TitledName(int titleColumn, int nameColumn, const QStringList &titles)
{
    // The name column goes in columns and the title column in choiceColumn, matching what the
    // Titled case reads.
    return {QString(), {LabelValue::Titled, {nameColumn}, titleColumn, titles}};
}

LabelLine AddressLine(std::vector<int> columns, const QString &prefix, int onlyIfColumn)
{
    // When onlyIfColumn has no text, the whole line is skipped, prefix included. For example,
    // AddressLine({6}, "Singapore ", 6) prints nothing for a contact with column 6 empty.
    return {prefix, Text(std::move(columns)), onlyIfColumn};
}

LabelLine WrappedAddress(std::vector<int> columns)
{
    // -1 means the line is never skipped. Marking it wrapped makes LineTexts split it with
    // Wrap1029Address.
    return {QString(), Text(std::move(columns)), -1, true};
}

std::shared_ptr<const LabelDesign> Simple1029(int fontHeight, SideOffset side,
                                              std::vector<LabelLine> lines)
{
    // Uses one Arial Narrow font at the given height and normal weight, and one block whose lines
    // print 120 apart starting at y 200, so 200, 320, 440 and so on.
    auto design = std::make_shared<LabelDesign>();
    design->fonts = {PrintFont{QStringLiteral("Arial Narrow"), fontHeight, 400}};
    design->side = side;
    LabelBlock block;
    block.y = 200;
    block.step = 120;
    block.lines = std::move(lines);
    design->blocks = {block};
    return design;
}

std::shared_ptr<const LabelDesign> Simple1029Wrapped(int genderColumn, int nameColumn,
                                                     std::vector<int> addressColumns)
{
    // Uses font height 90 and the Setting side offset. The address columns are joined and wrapped
    // as one value under the titled name.
    return Simple1029(
        90, SideOffset::Setting,
        {TitledName(genderColumn, nameColumn), WrappedAddress(std::move(addressColumns))});
}

std::shared_ptr<const LabelDesign> Full1029(const CardColumns &c, SideOffset side)
{
    // A, B, C and D are the x positions of the first caption, first value, second caption and
    // second value; Row is the line spacing.
    constexpr int A = 0, B = 220, C = 1000, D = 1150, Row = 110;
    // Bold and Normal index design->fonts, so their order must match the two fonts pushed below.
    enum
    {
        Bold,
        Normal
    };
    auto design = std::make_shared<LabelDesign>();
    design->fonts = {PrintFont{QStringLiteral("Arial"), 95, 700},
                     PrintFont{QStringLiteral("Arial"), 80, 400}};
    design->side = side;
    auto &blocks = design->blocks;
    blocks.push_back(Cell(A, 0, Bold, QString(), Text({c.name})));
    // With an NRIC column, the second row shows NRIC and ID side by side; without one, ID takes
    // the first caption and value positions.
    if (c.nric >= 0) {
        blocks.push_back(Cell(A, Row, Bold, QStringLiteral("NRIC")));
        blocks.push_back(Cell(B, Row, Bold, QStringLiteral(": "), Text({c.nric})));
        blocks.push_back(Cell(C, Row, Bold, QStringLiteral("ID")));
        blocks.push_back(Cell(D, Row, Bold, QStringLiteral(":"), Text({c.userID})));
    } else {
        blocks.push_back(Cell(A, Row, Bold, QStringLiteral("ID")));
        blocks.push_back(Cell(B, Row, Bold, QStringLiteral(": "), Text({c.userID})));
    }
    int y = 2 * Row;
    blocks.push_back(Cell(A, y, Normal, QStringLiteral("DOB")));
    blocks.push_back(
        Cell(B, y, Normal, QStringLiteral(": "), Of(LabelValue::BirthDate, c.birthDate)));
    blocks.push_back(Cell(C, y, Normal, QStringLiteral("Sex")));
    blocks.push_back(Cell(D, y, Normal, QStringLiteral(": "), Of(LabelValue::Sex, c.gender)));
    y += Row;
    // Adds a caption and value only when a text or choice column is given, preferring text, and
    // moves y down only then. For example, the generic dental card with race 8 and nat 9 puts Race
    // at 330, Nat at 440, Tel at 550, Res at 660 and Addr at 770.
    const auto valueRow = [&](const char *caption, int text, int choice) {
        if (text < 0 && choice < 0)
            return;
        blocks.push_back(Cell(A, y, Normal, QLatin1String(caption)));
        blocks.push_back(Cell(B, y, Normal, QStringLiteral(": "),
                              text >= 0 ? Text({text}) : Of(LabelValue::Choice, choice)));
        y += Row;
    };
    valueRow("Race", c.raceText, c.raceChoice);
    valueRow("Nat", c.natText, c.natChoice);
    blocks.push_back(Cell(A, y, Normal, QStringLiteral("Tel")));
    blocks.push_back(Cell(B, y, Normal, QStringLiteral(": (Hp) "), Text({c.mobile})));
    blocks.push_back(Cell(C, y, Normal, QStringLiteral("(O) "), Text({c.office})));
    y += Row;
    blocks.push_back(Cell(B, y, Normal, QStringLiteral("  (Res) "), Text({c.home})));
    y += Row;
    blocks.push_back(Cell(A, y, Normal, QStringLiteral("Addr")));
    // The address is the one wrapped block. Step Row puts each wrapped part on a new row, and
    // parts after the first take two spaces in place of ": ".
    LabelBlock address = Cell(B, y, Normal, QStringLiteral(": "), Text(c.address));
    address.step = Row;
    address.lines.front().wrapped = true;
    address.lines.front().wrapPrefix = QStringLiteral("  ");
    blocks.push_back(address);
    return design;
}

std::shared_ptr<const LabelDesign> Card1035(const CardColumns &c, int secondValueX)
{
    enum
    {
        Bold,
        Normal
    };
    auto design = std::make_shared<LabelDesign>();
    design->fonts = {PrintFont{QStringLiteral("Arial"), 80, 700},
                     PrintFont{QStringLiteral("Arial"), 80, 400}};
    // Cards stack 1250 apart down the page; side is not set here.
    design->rowStep = 1250;
    auto &blocks = design->blocks;
    const QString colon = QStringLiteral(": ");
    blocks.push_back(Cell(100, 0, Bold, QStringLiteral("Name")));
    blocks.push_back(Cell(300, 0, Bold, colon, Text({c.name})));
    blocks.push_back(Cell(2000, 0, Bold, QStringLiteral("ID")));
    blocks.push_back(Cell(2200, 0, Bold, colon, Text({c.userID})));
    blocks.push_back(Cell(100, 150, Normal, QStringLiteral("NRIC")));
    blocks.push_back(Cell(300, 150, Normal, colon, Text({c.nric})));
    blocks.push_back(Cell(1200, 150, Normal, QStringLiteral("Sex")));
    blocks.push_back(Cell(secondValueX, 150, Normal, colon, Of(LabelValue::Sex, c.gender)));
    blocks.push_back(Cell(100, 300, Normal, QStringLiteral("DOB")));
    blocks.push_back(Cell(300, 300, Normal, colon, Of(LabelValue::BirthDate, c.birthDate)));
    // A card without a nationality of its own shows the combined field.
    const bool combined = c.natText < 0 && c.natChoice < 0;
    blocks.push_back(
        Cell(1200, 300, Normal, combined ? QStringLiteral("Race/Nat") : QStringLiteral("Race")));
    // The race value uses the text column when one is set and otherwise the choice column.
    blocks.push_back(
        Cell(secondValueX, 300, Normal, colon,
             c.raceText >= 0 ? Text({c.raceText}) : Of(LabelValue::Choice, c.raceChoice)));
    if (!combined) {
        blocks.push_back(Cell(2000, 300, Normal, QStringLiteral("Nat")));
        blocks.push_back(
            Cell(2200, 300, Normal, colon,
                 c.natText >= 0 ? Text({c.natText}) : Of(LabelValue::Choice, c.natChoice)));
    }
    // A rule block: PrintLabelDesign draws a line at y 450 from x 100 to x 3000 and prints no text
    // for it.
    LabelBlock rule;
    rule.x = 100;
    rule.y = 450;
    rule.ruleTo = 3000;
    blocks.push_back(rule);
    blocks.push_back(Cell(100, 500, Normal, QStringLiteral("Tel")));
    blocks.push_back(Cell(300, 500, Normal, QStringLiteral(": (Hp) "), Text({c.mobile})));
    blocks.push_back(Cell(1200, 500, Normal, QStringLiteral("(Res) "), Text({c.home})));
    blocks.push_back(Cell(2000, 500, Normal, QStringLiteral("(O) "), Text({c.office})));
    blocks.push_back(Cell(100, 650, Normal, QStringLiteral("Addr")));
    // The card address is one unwrapped line, unlike the wrapped address of Full1029.
    blocks.push_back(Cell(300, 650, Normal, colon, Text(c.address)));
    return design;
}

std::shared_ptr<const LabelDesign> Small1012(int nameColumn, int nricColumn, int userIDColumn)
{
    auto design = std::make_shared<LabelDesign>();
    // Draws three labels across at x 0, 1200 and 2400, with position rows 485 apart. Each label
    // prints the name, the NRIC and "ID: " with the user ID, 80 apart.
    design->fonts = {PrintFont{QStringLiteral("Arial Narrow"), 78, 400}};
    design->rowStep = 485;
    design->repeatX = {0, 1200, 2400};
    LabelBlock block;
    block.step = 80;
    block.lines = {{QString(), Text({nameColumn})},
                   {QString(), Text({nricColumn})},
                   {QStringLiteral("ID: "), Text({userIDColumn})}};
    design->blocks = {block};
    return design;
}

} // namespace vexa::addressbook::labels
