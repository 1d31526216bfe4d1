#pragma once

#include <QColor>
#include <QComboBox>
#include <QString>
#include <array>

namespace vexa::ui {

// One appointment priority: its name and the colour it is shown in.
struct PriorityColour
{
    QString name;
    QColor colour;
};

// The four appointment priorities; the index is the priority value the appointment settings and
// records keep. One table for the whole program, built before any window exists.
const std::array<PriorityColour, 4> &PriorityTable();

} // namespace vexa::ui

// The drop-down list of appointment priorities, each drawn with its colour swatch. It fills
// itself from the priority table (each item's data is its colour) and starts on "Low".
class CColorPickerCB : public QComboBox
{
    Q_OBJECT
public:
    explicit CColorPickerCB(QWidget *parent = nullptr);

    // Wide enough for the swatch beside the longest name.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
