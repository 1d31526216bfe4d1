/*
 * Describes each action parameter control of the rule editor as a ControlSpec (id, panel number,
 * kind, caption, base rectangle, style bits and fixed items) in one table built on first use. It
 * also converts between a PanelValues snapshot and an action's parameter strings. The page reads
 * its widgets into PanelValues, calls ResetPanels, FillPanel or ReadActionParams here, and writes
 * the result back, so no function here touches a widget. Combo selections are line numbers checked
 * against the line count read from the widget; Select and Selection also carry a message type
 * number the combo has no line for.
 */
#include "actionpanels.h"

#include "autoresponse/autoresponsemanager.h"
#include "platform/leadingint.h"
#include "ui/widgets/dynamiccontrol.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace vexa::ui::actionpanels {

namespace {

using namespace DynamicStyle;

// Rectangles as left, top, right, bottom.
QRect Box(int left, int top, int right, int bottom)
{
    // QRect's right and bottom are inclusive, so one is taken off: Box(410, 390, 500, 403) is 90
    // wide and 13 high, and left plus width gives back 500.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Labels get style 0; PathEdit gives a read-only, auto-scrolling edit.
ControlSpec Label(int id, int panel, const char *caption, QRect base)
{
    return {id, panel, Kind::Label, QString::fromLatin1(caption), base, 0, {}};
}
ControlSpec Edit(int id, int panel, QRect base, quint32 style = AutoScroll)
{
    return {id, panel, Kind::Edit, {}, base, style, {}};
}
ControlSpec PathEdit(int id, int panel, QRect base)
{
    return {id, panel, Kind::Edit, {}, base, ReadOnly | AutoScroll, {}};
}
ControlSpec Message(int id, int panel, QRect base)
{
    return {id, panel, Kind::MessageEdit, {}, base, 0, {}};
}
ControlSpec Combo(int id, int panel, QRect base, QStringList items = {})
{
    return {id, panel, Kind::Combo, {}, base, 0, std::move(items)};
}
ControlSpec Radio(int id, int panel, const char *caption, QRect base, quint32 style = 0)
{
    return {id, panel, Kind::Radio, QString::fromLatin1(caption), base, style, {}};
}
ControlSpec Button(int id, int panel, const char *caption, QRect base)
{
    return {id, panel, Kind::Button, QString::fromLatin1(caption), base, 0, {}};
}

// The line number chosen in these combos is what ReadActionParams stores, so the order of each
// list matters.
const QStringList Delimiters{QStringLiteral("<SPACE> "), QStringLiteral("<COMMA> ,"),
                             QStringLiteral("<SEMI-COLON> ;")};
const QStringList Words{QStringLiteral("Sender"),   QStringLiteral("1st word"),
                        QStringLiteral("2nd word"), QStringLiteral("3rd word"),
                        QStringLiteral("4th word"), QStringLiteral("5th word"),
                        QStringLiteral("6th word")};
const QStringList Fields{QStringLiteral("Sender"), QStringLiteral("1st field"),
                         QStringLiteral("2nd field"), QStringLiteral("3rd field"),
                         QStringLiteral("4th field")};

// Panels 10, 11 and 13 open with the workbook and its sheet; their labels start at 410.
void WorkbookRows(std::vector<ControlSpec> &c, int panel, int first)
{
    // Five specs with ids first to first + 4: a label, a read-only path edit, a browse button, a
    // label and the sheet edit.
    c.push_back(Label(first, panel, "MS Excel File: ", Box(410, 390, 500, 403)));
    c.push_back(PathEdit(first + 1, panel, Box(505, 387, 705, 407)));
    c.push_back(Button(first + 2, panel, "...", Box(710, 387, 740, 407)));
    c.push_back(Label(first + 3, panel, "SpreadSheet: ", Box(410, 412, 500, 425)));
    c.push_back(Edit(first + 4, panel, Box(505, 409, 705, 429)));
}

// A "Match/Insert Column X with [choice] of message." row at the given top.
void ColumnRow(std::vector<ControlSpec> &c, int panel, int first, const char *caption, int top,
               const QStringList &items)
{
    // Three ids from first: the caption label, the choice combo and the trailing label; the
    // combo's box reaches 100 below top to hold its open list.
    c.push_back(Label(first, panel, caption, Box(410, top + 3, 530, top + 16)));
    c.push_back(Combo(first + 1, panel, Box(535, top, 640, top + 100), items));
    c.push_back(Label(first + 2, panel, "of message.", Box(645, top + 3, 730, top + 16)));
}

// The long labels of panels 10 and 11 do not fit before x 555 in the form's font: their fields
// start at 575.
std::vector<ControlSpec> MakeControls()
{
    // Each panel's controls are pushed in turn; their ids are what Control, FindSpec and the
    // PanelValues maps key on.
    std::vector<ControlSpec> c;
    // 1 "Auto Reply to Sender"
    c.push_back(Label(3001, 1, "Message to Reply : ", Box(415, 387, 510, 400)));
    c.push_back(Message(ReplyText, 1, Box(415, 410, 730, 450)));
    c.push_back(Label(3039, 1, "Message Type : ", Box(415, 465, 500, 478)));
    c.push_back(Combo(ReplyType, 1, Box(505, 462, 700, 535)));
    c.push_back(Label(ReplyCounter, 1, "[0 characters] ", Box(515, 387, 650, 400)));
    c.push_back(Label(3090, 1, "SenderID: ", Box(415, 495, 480, 510)));
    c.push_back(Edit(ReplySenderID, 1, Box(505, 492, 700, 512), 0));
    // 2 "Forward to selected Recipients"
    c.push_back(Label(3003, 2, "Header: ", Box(415, 390, 470, 403)));
    c.push_back(Label(3004, 2, "SenderID: ", Box(415, 415, 470, 428)));
    c.push_back(Message(ForwardHeader, 2, Box(475, 387, 730, 410)));
    c.push_back(Message(ForwardSenderID, 2, Box(475, 412, 730, 435)));
    c.push_back(Button(ForwardRecipients, 2, "Recipients ...", Box(415, 440, 510, 460)));
    c.push_back({ForwardText, 2, Kind::TextBox, {}, Box(415, 463, 730, 505), ReadOnly, {}});
    c.push_back(Button(ForwardAdvanced, 2, "Advanced ...", Box(515, 440, 610, 460)));
    c.push_back(Label(3041, 2, "Message Type : ", Box(415, 513, 500, 526)));
    c.push_back(Combo(ForwardType, 2, Box(505, 510, 700, 585)));
    // 3 "Invoke External Application"
    c.push_back(Label(3009, 3, "Full path for external application: ", Box(415, 390, 700, 403)));
    c.push_back(PathEdit(ProgramPath, 3, Box(415, 410, 700, 430)));
    c.push_back(Button(ProgramBrowse, 3, "Browse..", Box(415, 435, 500, 455)));
    // 4 "Automatic Shutdown"
    c.push_back(Radio(Logoff, 4, "Logoff ", Box(415, 390, 520, 405), GroupStart));
    c.push_back(Radio(Reboot, 4, "Reboot ", Box(415, 410, 520, 425)));
    c.push_back(Radio(Shutdown, 4, "Shutdown ", Box(415, 430, 520, 445)));
    c.push_back(Label(3018, 4, "Activation after : ", Box(415, 455, 510, 468)));
    c.push_back(Edit(ShutdownMinutes, 4, Box(515, 452, 570, 472), DigitsOnly | RightAligned));
    c.push_back(Label(3020, 4, "minutes. ", Box(575, 455, 640, 468)));
    // 5 "Export to Text Document"
    c.push_back(
        Label(3015, 5, "Directory for storing the Text Documents : ", Box(415, 390, 700, 403)));
    c.push_back(PathEdit(TextFolder, 5, Box(415, 410, 700, 430)));
    c.push_back(Button(TextFolderBrowse, 5, "Browse..", Box(415, 435, 500, 455)));
    // 6 "SMS Subscription"
    c.push_back(Label(3022, 6, "Type of SMS Subscription : ", Box(415, 390, 600, 403)));
    c.push_back(Radio(Subscribe, 6, "Subscribe to SMS ", Box(415, 410, 600, 425), GroupStart));
    c.push_back(Radio(Unsubscribe, 6, "Unsubscribe to SMS ", Box(415, 430, 600, 445)));
    // 7 "Register Contact": five field choices and the delimiter, one row each.
    const char *fieldCaptions[]
        = {"1st field of Message: ", "2nd field of Message: ", "3rd field of Message: ",
           "4th field of Message: ", "5th field of Message: ", "Delimeter between fields: "};
    for (int row = 0; row < 6; ++row) {
        // Rows are 22 apart, row 0 at 387 and row 5 at 497; label and combo ids alternate from
        // 3025/3026 for row 0 to 3035/3036 for row 5, and only the delimiter row gets fixed lines.
        const int top = 387 + 22 * row;
        c.push_back(Label(3025 + 2 * row, 7, fieldCaptions[row], Box(415, top + 3, 545, top + 16)));
        c.push_back(Combo(3026 + 2 * row, 7, Box(550, top, 730, top + 100),
                          row == 5 ? Delimiters : QStringList()));
    }
    // 8 "Confirm/Cancel Appointment"
    c.push_back(Label(3037, 8, "Type of Message: ", Box(415, 390, 600, 403)));
    c.push_back(Combo(AppointmentType, 8, Box(415, 408, 600, 460),
                      {QStringLiteral("Confirmation"), QStringLiteral("Cancellation")}));
    // 9 "SMS Vote/Contest/Survey"
    c.push_back(Label(3044, 9, "Campaign Name: ", Box(415, 390, 600, 403)));
    c.push_back(Edit(CampaignName, 9, Box(415, 408, 700, 428)));
    // 10 "Information Retrieval"
    WorkbookRows(c, 10, 3046);
    // Column rows are 22 apart, starting just under the sheet edit that ends at 429.
    ColumnRow(c, 10, 3051, "Match Column A with ", 431, Words);
    ColumnRow(c, 10, 3054, "Match Column B with ", 453, Words);
    c.push_back(Label(3057, 10, "Column number for retrieval: ", Box(410, 478, 570, 491)));
    c.push_back(Edit(RetrievalColumn, 10, Box(575, 475, 730, 495)));
    c.push_back(Label(3059, 10, "Optional Message Header: ", Box(410, 500, 570, 513)));
    c.push_back(Edit(RetrievalHeader, 10, Box(575, 497, 730, 517)));
    // 11 "Random Info Retrieval"
    WorkbookRows(c, 11, 3061);
    c.push_back(Label(3066, 11, "No. of records to retrieve: ", Box(410, 434, 570, 447)));
    c.push_back(Edit(RandomCount, 11, Box(575, 431, 730, 451)));
    c.push_back(Label(3068, 11, "Optional Message Header: ", Box(410, 456, 570, 469)));
    c.push_back(Edit(RandomHeader, 11, Box(575, 453, 730, 473)));
    // 13 "Information Insertion"
    WorkbookRows(c, 13, 3070);
    ColumnRow(c, 13, 3075, "Insert Column A with ", 431, Fields);
    ColumnRow(c, 13, 3078, "Insert Column B with ", 453, Fields);
    ColumnRow(c, 13, 3081, "Insert Column C with ", 475, Fields);
    c.push_back(Label(3084, 13, "Delimeter between fields: ", Box(410, 500, 550, 513)));
    c.push_back(Combo(InsertDelimiter, 13, Box(555, 497, 705, 597), Delimiters));
    // 14 "Claim eVoucher"
    c.push_back(Label(3086, 14, "Name of eVoucher: ", Box(415, 390, 600, 403)));
    c.push_back(Combo(VoucherCombo, 14, Box(415, 408, 700, 508)));
    c.push_back(Label(3092, 14, "SenderID: ", Box(415, 435, 600, 448)));
    c.push_back(Edit(VoucherSenderID, 14, Box(415, 453, 700, 473), 0));
    // 15 "Live SMS Forum"
    c.push_back(Label(3088, 15, "Code Num: ", Box(415, 390, 500, 403)));
    c.push_back(Edit(ForumCode, 15, Box(505, 387, 700, 407)));
    return c;
}

// Combos whose missing selection is written as 0 rather than -1.
bool NoneReadsZero(int id)
{
    return id == ReplyType || id == ForwardType || id == AppointmentType;
}

bool IsMessageTypeCombo(int id)
{
    return id == ReplyType || id == ForwardType;
}

QString Selection(const PanelValues &values, int id)
{
    // The combo's selection comes first; with none, a message type combo falls back to its kept
    // type, then the combos NoneReadsZero names give 0, else -1. ReplyType with no line and kept
    // type 4 gives "4"; AppointmentType with none gives "0"; RetrievalColumnA with none gives
    // "-1".
    const ComboState combo = values.combos.value(id);
    int selected = combo.selection;
    if (selected < 0 && IsMessageTypeCombo(id) && combo.keptType >= 0)
        selected = combo.keptType;
    if (selected < 0 && NoneReadsZero(id))
        selected = 0;
    return QString::number(selected);
}

void Select(PanelValues &values, int id, int line)
{
    ComboState &combo = values.combos[id];
    const bool shown = line >= 0 && line < combo.count;
    combo.selection = shown ? line : -1;
    // Only the two HTTP types are worth keeping: any other number is no message type at all.
    combo.keptType = !shown && IsMessageTypeCombo(id) && (line == 3 || line == 4) ? line : -1;
}

QString Text(const PanelValues &values, int id)
{
    return values.texts.value(id);
}

bool Checked(const PanelValues &values, int id)
{
    return values.checks.value(id);
}

} // namespace

const std::vector<ControlSpec> &Controls()
{
    // Built by MakeControls on the first call only; later calls, and each pointer FindSpec
    // returns, refer to this one vector.
    static const std::vector<ControlSpec> controls = MakeControls();
    return controls;
}

const ControlSpec *FindSpec(int id)
{
    for (const ControlSpec &controlSpec : Controls())
        if (controlSpec.id == id)
            return &controlSpec;
    return nullptr;
}

double ScaleFactor(const QString &text)
{
    // The leading number as the C library's atof reads it, in the C locale whatever the user's.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    // " 1.25x" reads 1.25 and "abc" reads 0; a factor below 0.1 or not finite falls back to 1.0,
    // so a missing or bad setting leaves the layout unscaled.
    const QRegularExpressionMatch match = number.match(text);
    const double factor = match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
    return factor < 0.1 || !std::isfinite(factor) ? 1.0 : factor;
}

QRect ScaleRect(const QRect &base, double x, double y)
{
    // Left and right edges are scaled and truncated separately, then the width is rebuilt: base
    // 410 to 500 at 1.5 gives left 615, right 750, width 135.
    const auto cut = [](int value, double factor) { return int(std::trunc(value * factor)); };
    const int left = cut(base.left(), x);
    const int right = cut(base.left() + base.width(), x);
    const int top = cut(base.top(), y);
    const int bottom = cut(base.top() + base.height(), y);
    return QRect(left, top, right - left, bottom - top);
}

int Number(const QString &text)
{
    // Used for the shutdown mode and every numeric parameter FillPanel reads.
    return int(vexa::platform::LeadingInt(text));
}

void ResetPanels(PanelValues &values, int defaultType)
{
    for (const int id :
         {ReplyText,       ReplySenderID,   ForwardHeader, ForwardSenderID, ForwardText,
          ProgramPath,     TextFolder,      CampaignName,  RetrievalFile,   RetrievalSheet,
          RetrievalColumn, RetrievalHeader, RandomFile,    RandomSheet,     RandomCount,
          RandomHeader,    InsertFile,      InsertSheet,   VoucherSenderID, ForumCode})
        values.texts[id].clear();
    values.texts[ShutdownMinutes] = QStringLiteral("0");
    // The message type combos get the default type through Select, so a default past their lines
    // is kept only when it is 3 or 4; otherwise the combo reads none and Selection writes 0.
    for (const int id : {ReplyType, ForwardType})
        Select(values, id, defaultType);
    // Field, appointment, column and voucher combos are left with no line; the insertion delimiter
    // starts on its first line.
    for (const int id : {3026, 3028, 3030, 3032, 3034, 3036, int(AppointmentType),
                         int(RetrievalColumnA), int(RetrievalColumnB), int(InsertColumnA),
                         int(InsertColumnB), int(InsertColumnC), int(VoucherCombo)})
        Select(values, id, -1);
    Select(values, InsertDelimiter, 0);
    // Each radio group ends with exactly one button checked, Logoff and Subscribe.
    values.checks[Logoff] = true;
    values.checks[Reboot] = false;
    values.checks[Shutdown] = false;
    values.checks[Subscribe] = true;
    values.checks[Unsubscribe] = false;
}

QStringList ReadActionParams(long actionID, const PanelValues &values)
{
    // Each case returns its parameters in the order FillPanel reads them for the same action id;
    // an id with no case, such as 12, gives an empty list.
    switch (actionID) {
    case 1:
        return {Text(values, ReplyText), Selection(values, ReplyType), Text(values, ReplySenderID)};
    case 2: {
        // Recipient ids are split by type into two semicolon-terminated lists: group 5 with
        // contacts 7 and 9 gives "5;" and "7;9;".
        QString groups;
        QString contacts;
        for (const CRecipient &recipient : values.forward)
            (recipient.RecipientType == CRecipient::Group ? groups : contacts)
                += QString::number(recipient.RecipientID) + QLatin1Char(';');
        return {Text(values, ForwardHeader), Text(values, ForwardSenderID), groups, contacts,
                Selection(values, ForwardType)};
    }
    case 3:
        return {Text(values, ProgramPath)};
    case 4: {
        // Logoff wins over Reboot, and with neither checked the mode is 2.
        const int mode = Checked(values, Logoff) ? 0 : Checked(values, Reboot) ? 1 : 2;
        return {QString::number(mode), Text(values, ShutdownMinutes)};
    }
    case 5:
        return {Text(values, TextFolder)};
    case 6:
        // 1 only when Unsubscribe is checked and Subscribe is not; any other state stores 0.
        return {
            QString::number(Checked(values, Unsubscribe) && !Checked(values, Subscribe) ? 1 : 0)};
    case 7: {
        QStringList params;
        // Six selections, from FirstFieldCombo to FirstFieldCombo + 10 in steps of two.
        for (int id = FirstFieldCombo; id <= FirstFieldCombo + 10; id += 2)
            params << Selection(values, id);
        return params;
    }
    case 8:
        return {Selection(values, AppointmentType)};
    case 9:
        return {Text(values, CampaignName)};
    case 10:
        return {Text(values, RetrievalFile),         Text(values, RetrievalSheet),
                Selection(values, RetrievalColumnA), Selection(values, RetrievalColumnB),
                Text(values, RetrievalColumn),       Text(values, RetrievalHeader)};
    case 11:
        return {Text(values, RandomFile), Text(values, RandomSheet), Text(values, RandomCount),
                Text(values, RandomHeader)};
    case 13:
        return {Text(values, InsertFile),         Text(values, InsertSheet),
                Selection(values, InsertColumnA), Selection(values, InsertColumnB),
                Selection(values, InsertColumnC), Selection(values, InsertDelimiter)};
    case 14: {
        // The selected line's item data; a combo without a selection gives the list's error
        // value, and the rule is then refused before it is stored.
        const ComboState voucher = values.combos.value(VoucherCombo);
        const qint64 id = voucher.selection >= 0 && voucher.selection < int(voucher.itemData.size())
                              ? voucher.itemData[size_t(voucher.selection)]
                              : -1;
        return {QString::number(id), Text(values, VoucherSenderID)};
    }
    case 15:
        return {Text(values, ForumCode)};
    default:
        return {};
    }
}

void FillPanel(const CAction &action, PanelValues &values)
{
    // Text parameters come through Param(index) and numbers through Number; each case writes only
    // its own panel's values and leaves the rest as they were read.
    const auto param = [&action](int index) { return action.Param(index); };
    const auto number = [&action](int index) { return Number(action.Param(index)); };
    switch (action.ActionID) {
    case 1:
        values.texts[ReplyText] = param(0);
        Select(values, ReplyType, number(1));
        values.texts[ReplySenderID] = param(2);
        break;
    case 2: {
        values.texts[ForwardHeader] = param(0);
        values.texts[ForwardSenderID] = param(1);
        QString groups = param(2);
        QString contacts = param(3);
        // values.forward is handed to ParseSenderList with the two stored id lists; the page
        // rebuilds the recipient text from it afterwards.
        CAutoResponseManager::ParseSenderList(groups, contacts, values.forward);
        Select(values, ForwardType, number(4));
        break;
    }
    case 3:
        values.texts[ProgramPath] = param(0);
        break;
    case 4: {
        const int mode = number(0);
        // A mode outside 0 to 2 leaves the radios as they were read, so after ResetPanels Logoff
        // would stay checked.
        if (mode >= 0 && mode <= 2) {
            values.checks[Logoff] = mode == 0;
            values.checks[Reboot] = mode == 1;
            values.checks[Shutdown] = mode == 2;
        }
        values.texts[ShutdownMinutes] = param(1);
        break;
    }
    case 5:
        values.texts[TextFolder] = param(0);
        break;
    case 6: {
        const int kind = number(0);
        // A kind other than 0 or 1 likewise leaves the subscription radios unchanged.
        if (kind == 0 || kind == 1) {
            values.checks[Subscribe] = kind == 0;
            values.checks[Unsubscribe] = kind == 1;
        }
        break;
    }
    case 7:
        for (int i = 0; i < 6; ++i)
            Select(values, FirstFieldCombo + 2 * i, number(i));
        break;
    case 8:
        Select(values, AppointmentType, number(0));
        break;
    case 9:
        values.texts[CampaignName] = param(0);
        break;
    case 10:
        values.texts[RetrievalFile] = param(0);
        values.texts[RetrievalSheet] = param(1);
        Select(values, RetrievalColumnA, number(2));
        Select(values, RetrievalColumnB, number(3));
        values.texts[RetrievalColumn] = param(4);
        values.texts[RetrievalHeader] = param(5);
        break;
    case 11:
        values.texts[RandomFile] = param(0);
        values.texts[RandomSheet] = param(1);
        values.texts[RandomCount] = param(2);
        values.texts[RandomHeader] = param(3);
        break;
    case 13:
        values.texts[InsertFile] = param(0);
        values.texts[InsertSheet] = param(1);
        Select(values, InsertColumnA, number(2));
        Select(values, InsertColumnB, number(3));
        Select(values, InsertColumnC, number(4));
        Select(values, InsertDelimiter, number(5));
        break;
    case 14: {
        // The voucher is found by item data, not by line number: the stored id is searched among
        // the ids ReadPanels recorded, a missing id leaves no line selected, and keptType is not
        // touched.
        ComboState &voucher = values.combos[VoucherCombo];
        const auto found
            = std::find(voucher.itemData.begin(), voucher.itemData.end(), qint64(number(0)));
        voucher.selection
            = found == voucher.itemData.end() ? -1 : int(found - voucher.itemData.begin());
        values.texts[VoucherSenderID] = param(1);
        break;
    }
    case 15:
        values.texts[ForumCode] = param(0);
        break;
    default:
        break;
    }
}

} // namespace vexa::ui::actionpanels
