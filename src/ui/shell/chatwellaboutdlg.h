/*
 * Declares an about box that takes its whole layout from AboutBox.
 */
#pragma once

#include "aboutbox.h"

class CChatwellAboutDlg : public vexa::ui::AboutBox
{
    Q_OBJECT
public:
    explicit CChatwellAboutDlg(QWidget *parent = nullptr);
};
