#pragma once

#include "addressbook/recipient.h"
#include "autoresponse/action.h"

#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

// The action parameter panels of the rule editor, apart from any window: which run-time controls
// each action's panel has and where they stand, how the scale factors are read, and how a
// panel's contents become an action's ActionParam texts and back. The page creates the controls
// from this table and moves their contents in and out through PanelValues.
namespace vexa::ui::actionpanels {

inline constexpr int FirstControlID = 3001;
inline constexpr int ControlCount = 93;
inline constexpr int NoPanelAction = 12; // "Metrolan Project": no panel, no parameters

enum class Kind
{
    Label,
    Edit,
    MessageEdit,
    Combo,
    Radio,
    Button,
    TextBox // read-only, multi-line: panel 2's recipients
};

struct ControlSpec
{
    int id = 0;
    int panel = 0; // the ActionID whose panel shows it
    Kind kind = Kind::Label;
    QString caption;
    QRect base;        // in page pixels before scaling
    quint32 style = 0; // DynamicStyle bits
    QStringList items; // a combo's fixed items
};

// Every control, panel by panel (1 to 11, 13, 14, 15), in creation order.
const std::vector<ControlSpec> &Controls();
const ControlSpec *FindSpec(int id);

// Control numbers the page and the codec both use.
enum Control : int
{
    ReplyText = 3002,
    ReplyType = 3040,
    ReplyCounter = 3043,
    ReplySenderID = 3091,
    ForwardHeader = 3005,
    ForwardSenderID = 3006,
    ForwardRecipients = 3007,
    ForwardText = 3008,
    ForwardAdvanced = 3021,
    ForwardType = 3042,
    ProgramPath = 3010,
    ProgramBrowse = 3011,
    Logoff = 3012,
    Reboot = 3013,
    Shutdown = 3014,
    ShutdownMinutes = 3019,
    TextFolder = 3016,
    TextFolderBrowse = 3017,
    Subscribe = 3023,
    Unsubscribe = 3024,
    FirstFieldCombo = 3026, // panel 7: 3026, 3028, ... 3036 (the delimiter)
    AppointmentType = 3038,
    CampaignName = 3045,
    RetrievalFile = 3047,
    RetrievalBrowse = 3048,
    RetrievalSheet = 3050,
    RetrievalColumnA = 3052,
    RetrievalColumnB = 3055,
    RetrievalColumn = 3058,
    RetrievalHeader = 3060,
    RandomFile = 3062,
    RandomBrowse = 3063,
    RandomSheet = 3065,
    RandomCount = 3067,
    RandomHeader = 3069,
    InsertFile = 3071,
    InsertBrowse = 3072,
    InsertSheet = 3074,
    InsertColumnA = 3076,
    InsertColumnB = 3079,
    InsertColumnC = 3082,
    InsertDelimiter = 3085,
    VoucherCombo = 3087,
    VoucherSenderID = 3093,
    ForumCode = 3089
};

// An ARS.ini scale text as a factor: its leading decimal number (text that is not a number reads
// 0); a factor below 0.1 reads 1.
double ScaleFactor(const QString &text);
// The rectangle with left and right times x and top and bottom times y, each cut toward zero.
QRect ScaleRect(const QRect &base, double x, double y);

// What a combo holds: its line count, the selected line (-1 none) and each line's item data.
struct ComboState
{
    int count = 0;
    int selection = -1;
    std::vector<qint64> itemData;
    // A stored message type the list does not offer (an HTTP type while the gateway is off):
    // shown as no selection, kept until the user picks a line, and written back unchanged.
    int keptType = -1;
};

// The contents of every panel control, by control number.
struct PanelValues
{
    QHash<int, QString> texts;       // edits and message edits
    QHash<int, ComboState> combos;   // combos
    QHash<int, bool> checks;         // radio buttons
    std::vector<CRecipient> forward; // panel 2's recipients
};

// The panels' defaults. defaultType is the message type the editors preselect.
void ResetPanels(PanelValues &values, int defaultType);

// The action's ActionParam texts from its panel; an empty list for action 12 and for numbers
// without a panel.
QStringList ReadActionParams(long actionID, const PanelValues &values);

// Puts the action's parameters into its panel. Panel 2's group and contact texts become the
// forward recipients; the voucher combo must already hold the vouchers (the page refills it).
void FillPanel(const CAction &action, PanelValues &values);

// A parameter text read as a decimal integer: 0 when it is not a number.
int Number(const QString &text);

} // namespace vexa::ui::actionpanels
