#pragma once

#include "cfgpage.h"

#include <memory>

namespace Ui {
class CCfgBasicARSPage;
}
class QGroupBox;
class QLabel;

// "Basic::Auto Response": the three fixed replies of ARS.ini (to an empty SMS, to an SMS no
// rule fits, to a voice call), each with its switch, message and type, and the scale of the
// rule editor's action panels.
class CCfgBasicARSPage : public CCfgPage
{
    Q_OBJECT
public:
    explicit CCfgBasicARSPage(QWidget *parent = nullptr);
    ~CCfgBasicARSPage() override;

    void Apply() override;

protected:
    void Load() override;

private:
    struct ReplyBlock
    {
        QGroupBox *group;
        QComboBox *type;
        QLineEdit *message;
        QLabel *counter;
    };
    std::vector<ReplyBlock> Blocks() const;

    std::unique_ptr<Ui::CCfgBasicARSPage> m_ui;
};
