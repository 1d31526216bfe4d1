/*
 * Helpers for checks made from pictures: they write a grabbed window or an image beside the test
 * program, put several images on one white sheet, and list the push buttons given less room than
 * they ask for or clipped by their parents.
 */
#include "picture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace vexa::test {

bool SavePicture(QWidget &window, const QString &fileName)
{
    return SavePicture(window.grab().toImage(), fileName);
}

bool SavePicture(const QImage &picture, const QString &fileName)
{
    // A null image is never written, and the file name is taken relative to the test program's
    // folder.
    return !picture.isNull()
           && picture.save(QCoreApplication::applicationDirPath() + '/' + fileName);
}

QImage SideBySide(const std::vector<QImage> &pictures)
{
    constexpr int Gap = 8;
    int width = 0;
    int height = 0;
    for (const QImage &picture : pictures) {
        // Each picture adds its width plus the gap, so the sheet ends with one spare gap; widths
        // 100 and 50 give a sheet 166 wide.
        width += picture.width() + Gap;
        height = std::max(height, picture.height());
    }
    // With no pictures the sheet is still 1 by 1, so it is never a null image.
    QImage sheet(std::max(1, width), std::max(1, height), QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int x = 0;
    for (const QImage &picture : pictures) {
        painter.drawImage(x, 0, picture);
        x += picture.width() + Gap;
    }
    return sheet;
}

QStringList CutButtons(const QWidget &window)
{
    QStringList cut;
    for (const QPushButton *button : window.findChildren<QPushButton *>()) {
        const QSize needed = button->sizeHint();
        // Clipped by its parents (a scroll area's edge) is cut as much as too narrow.
        const bool clipped = button->visibleRegion().boundingRect() != button->rect();
        // A button hidden within the window is never listed, however small it is.
        if (button->isVisibleTo(&window)
            && (button->width() < needed.width() || button->height() < needed.height() || clipped))
            cut << button->objectName();
    }
    return cut;
}

} // namespace vexa::test
