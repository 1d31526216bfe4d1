#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

namespace vexa::test {

// Writes what a window shows as a PNG beside the test program, for people to look at (run the
// test under xvfb-run for real fonts and styles). True when the file was written.
bool SavePicture(QWidget &window, const QString &fileName);
bool SavePicture(const QImage &picture, const QString &fileName);

// Several windows side by side on one picture (a control and its open menu), top-aligned.
QImage SideBySide(const std::vector<QImage> &pictures);

// The push buttons in the shown window given less room than their caption and icon need, or
// partly out of sight, by name.
QStringList CutButtons(const QWidget &window);

} // namespace vexa::test
