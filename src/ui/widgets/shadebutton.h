#pragma once

#include <QColor>
#include <QPushButton>

// The program's shaded push button: a face shaded by a style sheet, a pointing-hand cursor over
// it, an optional icon. Every shaded button of the windows is one of these.
class CShadeButton : public QPushButton
{
    Q_OBJECT
public:
    // The shading effects of the button kit, by their numbers.
    enum Effect
    {
        Noise = 0,
        DiagonalShade = 1,
        HorizontalShade = 2,
        VerticalShade = 3,
        HorizontalBump = 4,
        VerticalBump = 5,
        SoftBump = 6,
        HardBump = 7,
        Metal = 8
    };

    explicit CShadeButton(const QString &text = {}, QWidget *parent = nullptr);
    // For windows laid out in Designer, which sets the text afterwards.
    explicit CShadeButton(QWidget *parent) : CShadeButton(QString(), parent) {}

    // effect: an Effect; granularity: the noise grain, which the shading here does not draw;
    // highlight: how much lighter (in percent) the face turns under the pointer; coloring: how
    // much (in percent) of color is mixed into the face.
    void SetShade(int effect, int granularity = 8, int highlight = 10, int coloring = 0,
                  QColor color = Qt::black);
    int Effect() const { return m_effect; }
    // Never squeezed below its caption and icon in the button's own font: a layout short of room
    // cuts the window, not the caption.
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Widens a button placed by fixed geometry to its caption, keeping its place and height.
    static void FitToCaption(CShadeButton *button);
    int Highlight() const { return m_highlight; }

private:
    int m_effect = HardBump;
    int m_highlight = 10;
};
