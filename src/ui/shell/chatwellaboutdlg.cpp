#include "chatwellaboutdlg.h"

#include "shellpictures.h"

// The about box of the product's other edition; nothing shows it.
CChatwellAboutDlg::CChatwellAboutDlg(QWidget *parent)
    : AboutBox(
        QStringLiteral("About Chatwell"),
        vexa::ui::ShellPicture(140).scaled(329, 205, Qt::KeepAspectRatio, Qt::SmoothTransformation),
        QStringList{QStringLiteral("Chatwell"), QStringLiteral("Version 2.14")}
            + vexa::ui::ContactLines(),
        parent)
{
}
