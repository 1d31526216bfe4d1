#include "nvaboutdlg.h"

#include "shellpictures.h"

// The about box the About command shows.
CNvAboutDlg::CNvAboutDlg(QWidget *parent)
    : AboutBox(
        QStringLiteral("About Vexa"), vexa::ui::ProgramIcon().pixmap(32),
        QStringList{QStringLiteral("Vexa SMS Messaging Server"), QStringLiteral("Version 2.14")}
            + vexa::ui::ContactLines(),
        parent)
{
}
