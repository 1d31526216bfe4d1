#include "messageboxcaption.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace vexa::ui {

namespace {

const char *const FittedProperty = "vexaCaptionFitted";

// Fits each message box once, as it shows: the box then lays itself out with the room in.
class CaptionWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                FitCaption(*box);
        return false;
    }
};

} // namespace

int CaptionWidth(const QString &caption)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true); // most window managers draw the title bold
    const QFontMetrics metrics(font);
    // The window icon and the minimise, maximise and close buttons are about a line high each,
    // with a margin at either end.
    return metrics.horizontalAdvance(caption) + 6 * metrics.height();
}

void FitCaption(QMessageBox &box)
{
    if (box.property(FittedProperty).toBool())
        return;
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    box.setProperty(FittedProperty, true);
    // A spacer across the whole box: the box's own sizing takes the widest row.
    const QMargins margins = grid->contentsMargins();
    const int width = CaptionWidth(box.windowTitle()) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(std::max(0, width), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void FitMessageBoxCaptions()
{
    static CaptionWatch watch;
    qApp->installEventFilter(&watch);
}

} // namespace vexa::ui
