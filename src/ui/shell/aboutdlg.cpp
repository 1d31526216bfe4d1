#include "aboutdlg.h"

#include "shellpictures.h"

// The about box of an earlier edition; nothing shows it.
CAboutDlg::CAboutDlg(QWidget *parent)
    : AboutBox(QStringLiteral("About Vexa"), vexa::ui::ProgramIcon().pixmap(32),
               QStringList{QStringLiteral("Vexa Version 2.11")} + vexa::ui::ContactLines(), parent)
{
}
