// Labels go onto pre-cut sheets: a text a few units off lands outside its label, and a wrong
// column prints another contact field on an envelope. Each layout's label is printed on the
// recording canvas and every text is checked where it lands, in canvas units of 1/600 inch.
#include "addrbkfixture.h"
#include "platform/recordingprintcanvas.h"

#include <QDateTime>

using vexa::platform::RecordingPrintCanvas;

namespace {

// One drawn text with its canvas position. The defaulted == lets whole vectors be compared with
// EXPECT_EQ.
struct Placed
{
    int x, y;
    QString text;
    bool operator==(const Placed &) const = default;
};

// Lets gtest print mismatching texts with their coordinates instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const Placed &p)
{
    return out << "(" << p.x << ", " << p.y << ", \"" << p.text.toStdString() << "\")";
}

class LabelsTest : public vexa::test::AddrBkTest
{
protected:
    // The layout must be set before Init. Label1029XPos is set after Init and is the right-side x
    // for some layouts only: layouts 1, 8 and 9 below stay at 1750. Each call replaces the engine,
    // so a loop gets a new engine per case.
    void StartLayout(int layout, int xPos = 0)
    {
        engine = std::make_unique<CAddressBookManager>(&host);
        engine->LayoutNumber = layout;
        ASSERT_EQ(engine->Init(), 0);
        engine->ContactInfo->Label1029XPos = xPos;
    }
    // Reset runs before fill, so columns the case leaves alone keep their reset values. The
    // returned ID is the one AddContact assigned.
    long AddContact(const std::function<void(CUser &)> &fill)
    {
        CUser contact;
        contact.Reset();
        fill(contact);
        EXPECT_EQ(engine->AddContact(contact), 0);
        return contact.UserID;
    }
    // Keeps only text operations in drawing order. All operations, lines included, stay in lastOps
    // for FontOf and the separator check.
    std::vector<Placed> Print(long userID, int type, int position)
    {
        RecordingPrintCanvas canvas;
        engine->ContactInfo->PrintLabel(canvas, userID, type, position);
        std::vector<Placed> texts;
        for (const auto &op : canvas.Ops())
            if (op.kind == RecordingPrintCanvas::Kind::Text)
                texts.push_back({op.x, op.y, op.text});
        lastOps = canvas.Ops();
        return texts;
    }
    // The font a text was drawn in.
    vexa::platform::PrintFont FontOf(const QString &text) const
    {
        for (const auto &op : lastOps)
            if (op.text == text)
                return op.font;
        ADD_FAILURE() << "no text " << text.toStdString();
        return {};
    }

    std::unique_ptr<CAddressBookManager> engine;
    QList<RecordingPrintCanvas::Op> lastOps;
};

// A worked example: 54 characters with blanks at positions 3, 10, 15, 22, 28, 33, 40, 46, 48.
QString ExampleAddress()
{
    QString text(54, 'a');
    for (int position : {3, 10, 15, 22, 28, 33, 40, 46, 48})
        text[position - 1] = ' ';
    return text;
}

} // namespace

TEST_F(LabelsTest, GeneralLayoutPrintsTitleNameAndWrappedAddressOnEitherSide)
{
    StartLayout(20, 1500);
    const QString address = ExampleAddress();
    const long ann = AddContact([&](CUser &c) {
        c.ContactInfoStr[0] = "Ann Tan";
        // In layout 20, value 1 in ContactInfoInt[0] gives the title "Ms".
        c.ContactInfoInt[0] = 1; // Female
        c.ContactInfoStr[8] = address;
    });
    // Rows are 120 units apart from y 200. The 54-character address breaks after the blank at
    // position 33, which stays on the first line (left(33)), leaving 21 characters for the second.
    const std::vector<Placed> left{
        {0, 200, "Ms Ann Tan"}, {0, 320, address.left(33)}, {0, 440, address.mid(33)}};
    EXPECT_EQ(Print(ann, 2, 0), left);
    EXPECT_EQ(FontOf("Ms Ann Tan"), (vexa::platform::PrintFont{"Arial Narrow", 90, 400}));
    const std::vector<Placed> right{
        {1500, 200, "Ms Ann Tan"}, {1500, 320, address.left(33)}, {1500, 440, address.mid(33)}};
    EXPECT_EQ(Print(ann, 2, 1), right);
    // Type 0 draws nothing in layout 20.
    EXPECT_TRUE(Print(ann, 0, 1).empty()) << "layout 20 prints no 1035 card";
    // An unknown ID still draws the name line and the first address line as empty texts, but no
    // third line.
    EXPECT_EQ(Print(9999, 2, 0), (std::vector<Placed>{{0, 200, ""}, {0, 320, ""}}))
        << "an unknown contact prints its empty lines";
}

TEST_F(LabelsTest, SimpleLabelsOfTheOtherLayouts)
{
    struct Case
    {
        int layout;
        int side;
        std::function<void(CUser &)> fill;
        std::vector<Placed> expected;
        // Height of the font the first expected text is drawn in.
        int fontHeight;
    };
    const Case cases[] = {
        {2,
         1,
         [](CUser &c) {
             c.ContactInfoStr[0] = "Bo";
             c.ContactInfoStr[7] = "1 Road";
             c.ContactInfoStr[9] = "123456";
         },
         {{900, 200, "Bo"}, {900, 320, "1 Road"}, {900, 440, "Singapore 123456"}},
         90},
        {5,
         0,
         [](CUser &c) {
             c.ContactInfoStr[0] = "Cy";
             c.ContactInfoInt[0] = 0;
             c.ContactInfoStr[6] = "L1";
         },
         {{0, 200, "Mr Cy"}, {0, 320, "L1"}, {0, 440, ""}, {0, 560, "Singapore "}},
         90},
        {8,
         1,
         [](CUser &c) {
             c.ContactInfoStr[0] = "Di";
             c.ContactInfoInt[1] = 1;
             c.ContactInfoStr[4] = "A1";
             c.ContactInfoStr[5] = "A2";
         },
         {{1750, 200, "Ms Di"}, {1750, 320, "A1"}, {1750, 440, "A2"}},
         70},
        {9,
         1,
         [](CUser &c) {
             c.ContactInfoStr[0] = "Ed";
             c.ContactInfoInt[0] = 0;
             c.ContactInfoStr[4] = "X";
             c.ContactInfoStr[6] = "Z";
         },
         {{1750, 200, "Dr. Ed"}, {1750, 320, "X"}, {1750, 440, "Z"}},
         70},
        {11,
         0,
         [](CUser &c) {
             c.ContactInfoStr[0] = "Fa";
             c.ContactInfoInt[0] = 3;
             c.ContactInfoStr[7] = "P";
             c.ContactInfoStr[9] = "R";
         },
         {{0, 200, "Mdm Fa"}, {0, 320, "P"}},
         70},
        {11,
         0,
         [](CUser &c) {
             c.ContactInfoStr[0] = "Ga";
             c.ContactInfoStr[7] = "P";
             c.ContactInfoStr[8] = "Q";
             c.ContactInfoStr[9] = "R";
         },
         {{0, 200, "Ga"}, {0, 320, "P"}, {0, 440, "Q R"}},
         70},
        {14,
         0,
         [](CUser &c) {
             c.ContactInfoStr[0] = "Gi";
             c.ContactInfoStr[2] = "G";
             c.ContactInfoStr[7] = "5 Long Street";
             c.ContactInfoStr[8] = "Perth";
             c.ContactInfoStr[9] = "6000";
         },
         {{0, 200, "Gi"}, {0, 320, "5 Long Street Perth 6000"}},
         90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        StartLayout(c.layout, 900);
        const long id = AddContact(c.fill);
        EXPECT_EQ(Print(id, 2, c.side), c.expected);
        EXPECT_EQ(FontOf(c.expected.front().text).height, c.fontHeight);
    }
}

TEST_F(LabelsTest, DentalCardsOfLayoutOne)
{
    StartLayout(1, 900);
    const long hu = AddContact([](CUser &c) {
        c.ContactInfoStr[0] = "Hu";
        c.ContactInfoStr[1] = "+6591234567";
        c.ContactInfoStr[2] = "6111"; // home
        c.ContactInfoStr[3] = "S123"; // NRIC
        c.ContactInfoStr[4] = "U7";   // User ID
        c.ContactInfoStr[5] = "1 Long Road of many words that runs past one line";
        c.ContactInfoStr[6] = "6222"; // office
        c.ContactInfoInt[1] = 5;      // any positive gender value is "Female"
        c.ContactInfoInt[2] = 1;      // Race: "Indian"
        // A nationality value past the list prints only ": ".
        c.ContactInfoInt[3] = 100000; // a nationality beyond the list
        const QDateTime born(QDate(1980, 3, 5), QTime(0, 0));
        c.SetDateColumn(&born, 0);
    });
    // Type 0 at position 4 places the card's first row at y 3750. Rows step by 150, except the Tel
    // row, which is 200 below DOB to leave room for the separator line.
    const std::vector<Placed> card = Print(hu, 0, 4);
    const std::vector<Placed> expected{
        {100, 3750, "Name"},
        {300, 3750, ": Hu"},
        {2000, 3750, "ID"},
        {2200, 3750, ": U7"},
        {100, 3900, "NRIC"},
        {300, 3900, ": S123"},
        {1200, 3900, "Sex"},
        {1400, 3900, ": Female"},
        {100, 4050, "DOB"},
        {300, 4050, ": 05/03/1980"},
        {1200, 4050, "Race"},
        {1400, 4050, ": Indian"},
        {2000, 4050, "Nat"},
        {2200, 4050, ": "},
        {100, 4250, "Tel"},
        {300, 4250, ": (Hp) +6591234567"},
        {1200, 4250, "(Res) 6111"},
        {2000, 4250, "(O) 6222"},
        {100, 4400, "Addr"},
        {300, 4400, ": 1 Long Road of many words that runs past one line"}};
    EXPECT_EQ(card, expected);
    const auto line = std::find_if(lastOps.begin(), lastOps.end(), [](const auto &op) {
        return op.kind == RecordingPrintCanvas::Kind::Line;
    });
    ASSERT_NE(line, lastOps.end());
    // The separator runs between the DOB row (4050) and the Tel row (4250).
    EXPECT_EQ(std::tuple(line->x, line->y, line->x2, line->y2), std::tuple(100, 4200, 3000, 4200));
    // Values are bold and captions are normal weight.
    EXPECT_EQ(FontOf(": Hu").weight, 700);
    EXPECT_EQ(FontOf("NRIC").weight, 400);

    const std::vector<Placed> small = Print(hu, 1, 10);
    ASSERT_EQ(small.size(), 9u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(small[size_t(3 * k)], (Placed{1200 * k, 4365, "Hu"}));
        EXPECT_EQ(small[size_t(3 * k + 1)], (Placed{1200 * k, 4445, "S123"}));
        EXPECT_EQ(small[size_t(3 * k + 2)], (Placed{1200 * k, 4525, "ID: U7"}));
    }

    // Type 3 rows step by 110 from y 0. The long address wraps after "that ", keeping its trailing
    // blank, and the rest goes on the next row indented by two blanks.
    const std::vector<Placed> full = Print(hu, 3, 1);
    EXPECT_EQ(full.front(), (Placed{1750, 0, "Hu"})) << "layout 1 keeps 1750 on the right";
    EXPECT_NE(std::find(full.begin(), full.end(), Placed{1970, 330, ": Indian"}), full.end());
    EXPECT_NE(std::find(full.begin(), full.end(), Placed{1970, 440, ": "}), full.end());
    EXPECT_NE(
        std::find(full.begin(), full.end(), Placed{1970, 770, ": 1 Long Road of many words that "}),
        full.end());
    EXPECT_NE(std::find(full.begin(), full.end(), Placed{1970, 880, "  runs past one line"}),
              full.end());
}

TEST_F(LabelsTest, RecordCardsOfLayoutsTenAndFifteen)
{
    StartLayout(10, 900);
    const long krell = AddContact([](CUser &c) {
        c.ContactInfoStr[0] = "Ki";
        c.ContactInfoStr[2] = "S9";
        c.ContactInfoStr[3] = "K1";
        c.ContactInfoStr[6] = "Short Addr";
        c.ContactInfoStr[8] = "Chinese/SG";
        c.ContactInfoInt[0] = 0; // "M"
    });
    // Layout 10 draws the ID value as ":K1" with no blank, shows column 8 as Race, and puts (Res)
    // on its own row indented by two blanks.
    const std::vector<Placed> full = Print(krell, 3, 0);
    const std::vector<Placed> expected{
        {0, 0, "Ki"},          {0, 110, "NRIC"},           {220, 110, ": S9"},
        {1000, 110, "ID"},     {1150, 110, ":K1"},         {0, 220, "DOB"},
        {220, 220, ": "},      {1000, 220, "Sex"},         {1150, 220, ": Male"},
        {0, 330, "Race"},      {220, 330, ": Chinese/SG"}, {0, 440, "Tel"},
        {220, 440, ": (Hp) "}, {1000, 440, "(O) "},        {220, 550, "  (Res) "},
        {0, 660, "Addr"},      {220, 660, ": Short Addr"}};
    EXPECT_EQ(full, expected);
    EXPECT_EQ(FontOf("Ki"), (vexa::platform::PrintFont{"Arial", 95, 700}));
    EXPECT_EQ(FontOf("DOB"), (vexa::platform::PrintFont{"Arial", 80, 400}));
    // Layout 10's type 0 card merges race and nationality into one "Race/Nat" row.
    const std::vector<Placed> card = Print(krell, 0, 1);
    EXPECT_NE(std::find(card.begin(), card.end(), Placed{1200, 300, "Race/Nat"}), card.end());
    EXPECT_NE(std::find(card.begin(), card.end(), Placed{1550, 300, ": Chinese/SG"}), card.end());
    EXPECT_NE(std::find(card.begin(), card.end(), Placed{1550, 150, ": Male"}), card.end());

    StartLayout(15, 800);
    const long aust = AddContact([](CUser &c) {
        c.ContactInfoStr[0] = "Lu";
        c.ContactInfoStr[2] = "L";
        c.ContactInfoStr[4] = "A5";
        c.ContactInfoStr[7] = "9 Bay Rd";
        c.ContactInfoStr[8] = "Perth";
        c.ContactInfoStr[9] = "6000";
    });
    // Layout 15 draws no NRIC row and joins columns 7, 8 and 9 into the address.
    const std::vector<Placed> aCard = Print(aust, 3, 1);
    const std::vector<Placed> austExpected{{800, 0, "Lu"},
                                           {800, 110, "ID"},
                                           {1020, 110, ": A5"},
                                           {800, 220, "DOB"},
                                           {1020, 220, ": "},
                                           {1800, 220, "Sex"},
                                           {1950, 220, ": "},
                                           {800, 330, "Tel"},
                                           {1020, 330, ": (Hp) "},
                                           {1800, 330, "(O) "},
                                           {1020, 440, "  (Res) "},
                                           {800, 550, "Addr"},
                                           {1020, 550, ": 9 Bay Rd Perth 6000"}};
    EXPECT_EQ(aCard, austExpected);
    EXPECT_EQ(FontOf(": A5").weight, 700) << "the ID row is bold";
}

TEST_F(LabelsTest, LayoutsWithoutALabelOfTheTypePrintABlankPage)
{
    StartLayout(3);
    const long id = AddContact([](CUser &c) { c.ContactInfoStr[0] = "Mo"; });
    // Layout 3 offers type 0 in the dialog, yet printing it draws nothing at all, not even a line.
    EXPECT_EQ(engine->ContactInfo->Label1035, 1) << "offered in the dialog";
    Print(id, 0, 1);
    EXPECT_TRUE(lastOps.isEmpty());
}
