#pragma once

#include <QDialog>

class CGripper;
class QScrollBar;

// A dialog that may be made smaller than its design: resizable, with minimise and maximise
// buttons. Below the designed client size scroll bars appear and scroll the contents in units of
// 8 pixels across and 4 down; at or above it the bars go and a size grip shows in the corner
// (not while maximised). Every resize shows the contents from their top-left corner again.
//
// Derived dialogs build their controls on Content(), size the dialog to its design, then call
// OnInitDialog, which takes the client size at that moment as the designed one.
class CScrollDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HorizontalUnit = 8;
    static constexpr int VerticalUnit = 4;

    explicit CScrollDialog(QWidget *parent = nullptr);
    ~CScrollDialog() override;

    QWidget *Content() const { return m_content; }
    virtual bool OnInitDialog();

    // The client area: the dialog less the scroll bars showing.
    QSize ClientSize() const;
    QSize DesignedSize() const { return m_designed; }
    QScrollBar *HorizontalBar() const { return m_horizontal; }
    QScrollBar *VerticalBar() const { return m_vertical; }
    CGripper *Gripper() const { return m_grip; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ResetScrolling();
    void SetupScrolling();
    void PlaceContent();

    QWidget *m_content;
    QScrollBar *m_horizontal;
    QScrollBar *m_vertical;
    CGripper *m_grip;
    QSize m_designed;
    int m_horizontalExcess = 0; // hidden width in 8-pixel units (negative when larger)
    int m_verticalExcess = 0;   // hidden height in 4-pixel units
    bool m_initialised = false;
};
