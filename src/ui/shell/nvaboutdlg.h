/*
 * Declares an about box that takes its whole layout from AboutBox.
 */
#pragma once

#include "aboutbox.h"

class CNvAboutDlg : public vexa::ui::AboutBox
{
    Q_OBJECT
public:
    explicit CNvAboutDlg(QWidget *parent = nullptr);
};
