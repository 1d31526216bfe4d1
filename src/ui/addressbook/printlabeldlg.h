#pragma once

#include "ui/widgets/dynamicctrl.h"
#include "ui/widgets/dynamicedit.h"
#include "ui/widgets/dynamicradiobtn.h"

#include <QDialog>

class QComboBox;

// "Print Label": which contact, which label type the layout in use prints, and where on the
// sheet (a row, or the left or right side). Prints nothing itself; after OK the caller reads
// UserID, LabelType and Position.
class CPrintLabelDlg : public QDialog
{
    Q_OBJECT
public:
    enum ControlIDs
    {
        LeftRadio = 4001,
        RightRadio = 4002,
        Row1012Label = 4003,
        Row1012Edit = 4004,
        Row1035Label = 4005,
        Row1035Edit = 4006
    };

    explicit CPrintLabelDlg(QWidget *parent = nullptr);

    void CreatePositionControls();
    void ShowPositionControls(); // also when the label type changes
    void accept() override;      // "OK"

    QComboBox *ContactCombo() const { return m_contacts; }
    QComboBox *TypeCombo() const { return m_types; }

    long UserID = -1;
    int LabelType = 0;
    int Position = 0;

private:
    QComboBox *m_contacts;
    QComboBox *m_types;
    CDynamicCtrl m_row1035Label{QStringLiteral("Row Number : "), 25, 100, 90, 105};
    CDynamicEdit m_row1035Edit{105, 125, 88, 105, DynamicStyle::DigitsOnly};
    CDynamicRadioBtn m_left{QStringLiteral("Left "), 20, 80, 90, 105, DynamicStyle::GroupStart};
    CDynamicRadioBtn m_right{QStringLiteral("Right "), 20, 80, 110, 125};
    CDynamicCtrl m_row1012Label{QStringLiteral("Row Number : "), 25, 100, 90, 105};
    CDynamicEdit m_row1012Edit{105, 125, 88, 105, DynamicStyle::DigitsOnly};
};
