#pragma once

#include <QSizeGrip>

// The size grip in the bottom-right corner of a scrollable dialog: dragging it resizes the
// dialog.
class CGripper : public QSizeGrip
{
    Q_OBJECT
public:
    explicit CGripper(QWidget *parent) : QSizeGrip(parent) {}
};
