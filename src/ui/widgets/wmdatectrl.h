#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

class CWVCellData;
class CWVCellDataItem;

// What the day and week view tells its owner about a click: the day, the item under the pointer,
// the point, whether the press fell on the day's overflow marker, and the item's ID.
struct DATECTRL_NOTIFY
{
    enum Code
    {
        NM_CLICK = -2,
        NM_DBLCLK = -3,
        NM_RCLICK = -5
    };
    int code = 0;
    int idFrom = 0; // the control's number
    CWVCellData *cell = nullptr;
    CWVCellDataItem *item = nullptr;
    int x = 0;
    int y = 0;
    int markerFlag = 0;
    int itemID = 0;
};
Q_DECLARE_METATYPE(DATECTRL_NOTIFY)

// One item of a day: a start and end, a text, a fill colour, an optional picture and one integer
// of the owner's data.
class CWVCellDataItem
{
public:
    virtual ~CWVCellDataItem() = default;

    int ImageIndex = -1;
    const QList<QPixmap> *ImageList = nullptr;
    int ItemData = 0;
    QColor Colour{255, 255, 213};
    int Use24Hour = 0;
    int ID = -1;
    QDateTime Start;
    QDateTime End;
    QString Text = QStringLiteral("Unknown Item");
    QColor TextColour = Qt::black;
    bool Selected = false;
    QRect Rect; // its line at the last paint
};

// One day box: its items in the order added, the item last added or hit, and where it was drawn.
class CWVCellData
{
public:
    explicit CWVCellData(int index, const QColor &colour) : Index(index), Colour(colour) {}
    virtual ~CWVCellData() = default;

    // Appends an item made from the day's settings; it becomes the current item.
    CWVCellDataItem *AddItem(const QDateTime &start, const QDateTime &end, const QString &text,
                             int imageIndex);
    // Every item loses its selection; the last item whose line holds the point becomes the
    // current item (none when no line holds it).
    CWVCellDataItem *HitTestItem(const QPoint &point);
    void RemoveAllItems();
    // The colour of the day and of every item in it.
    void SetColour(const QColor &colour);

    std::vector<std::unique_ptr<CWVCellDataItem>> Items;
    CWVCellDataItem *CurrentItem = nullptr;
    int Index;
    QColor Colour;
    const QList<QPixmap> *ImageList = nullptr;
    bool Selected = false;
    bool MarkerHit = false;
    int Use24Hour = 0;
    QRect CellRect;
    QRect HeaderRect;
    QRect MarkerRect; // empty until the overflow marker is drawn
    QDate Date;
};

// The day and week view: six Monday-to-Sunday weeks around the current date, shown whole (month
// view) or as the current date's week, each day listing the items that start on it, one line
// each. The owner fills it with items and hears clicks through Notify.
class CWMDateCtrl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int WeekView = 1025;
    static constexpr int MonthView = 1026;

    explicit CWMDateCtrl(QWidget *parent = nullptr);
    ~CWMDateCtrl() override;

    // Focuses the date (the view code 1025 shows its week, any other the month) and lays the 42
    // days out from the Monday on or before the month's first; items stay in their days.
    void SetDate(const QDate &date, int use24Hour, int viewCode);
    // 1025 week view, 1026 month view; other codes change nothing.
    void SetViewMode(int viewCode, bool redraw);
    int GetViewMode() const { return m_monthView ? MonthView : WeekView; }
    // Month view: the first and last of the 42 days; week view: Monday and Sunday of the week.
    void GetDisplayedRange(QDate &first, QDate &last) const;

    // Adds an item to the day of its start; its ID (1, 2, 3 ... never reused), or -1 when that
    // day is not among the 42.
    int AddItem(const QDateTime &start, const QDateTime &end, const QString &text, int imageIndex);
    void SetItemData(int itemID, int data);
    int GetItemData(int itemID) const; // 0 when no item has the ID
    void SetItemColour(int itemID, const QColor &colour);
    void RemoveItem(int itemID);
    void RemoveAllItems();
    // Pictures for items added afterwards; the owner keeps the list alive.
    void SetImageList(const QList<QPixmap> *images) { m_imageList = images; }
    void SetBackgroundColour(const QColor &colour);
    void SetFont(const QString &face, int tenthsOfPoint);
    int GetUse24Hour() const { return m_use24Hour; }
    QDate GetCurrentDate() const { return m_currentDate; }
    void Redraw() { update(); }

    // The day with that index (1 to 42).
    CWVCellData *Cell(int index) const { return m_cells[size_t(index - 1)].get(); }
    CWVCellDataItem *FindItem(int itemID) const;
    CWVCellData *SelectedCell() const { return m_selectedCell; }
    // The strip height: the style's scroll-bar extent.
    int Strip() const;
    // The days laid out as the last paint would lay them at the present size.
    void Layout();

Q_SIGNALS:
    void Notify(const DATECTRL_NOTIFY &notify);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    CWVCellData *CellAt(const QPoint &point) const;
    void Press(const QPoint &point, bool left);
    void Send(int code, const QPoint &point);
    void DrawDayNames(QPainter &painter);
    void DrawMonth(QPainter &painter);
    void DrawWeek(QPainter &painter);
    void DrawTodayHeader(QPainter &painter, const QRect &rect);
    void DrawItems(QPainter &painter, CWVCellData &cell);
    void DrawItem(QPainter &painter, CWVCellDataItem &item);
    void DrawMoreMarker(QPainter &painter, CWVCellData &cell);

    std::vector<std::unique_ptr<CWVCellData>> m_cells;
    bool m_monthView = false;
    int m_use24Hour = 0;
    QDate m_currentDate;
    QDate m_monthStart;
    QString m_fontFace = QStringLiteral("Tahoma");
    int m_fontSize = 85;
    QColor m_background{255, 255, 213};
    QColor m_otherMonth{255, 244, 188};
    QColor m_underline{187, 85, 3};
    const QList<QPixmap> *m_imageList = nullptr;
    CWVCellData *m_selectedCell = nullptr;
    int m_lastItemID = 0;
};
