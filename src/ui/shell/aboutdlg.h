/*
 * Declares an about box that takes its whole layout from AboutBox.
 */
#pragma once

#include "aboutbox.h"

class CAboutDlg : public vexa::ui::AboutBox
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
};
