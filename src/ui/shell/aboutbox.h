#pragma once

#include <QDialog>
#include <QPixmap>
#include <QStringList>

namespace vexa::ui {

// The layout every about box shares: a picture on the left, lines of text, and OK.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    AboutBox(const QString &caption, const QPixmap &picture, const QStringList &lines,
             QWidget *parent);
};

// The contact lines shown by every about box.
QStringList ContactLines();

} // namespace vexa::ui
