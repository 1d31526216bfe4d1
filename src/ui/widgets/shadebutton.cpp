/*
 * Turns the button kit's effect numbers into Qt style sheets. Mix blends the palette's button
 * colour with a chosen colour to give a base. Face turns an effect and a base into a gradient
 * background string. SetShade writes one sheet covering the normal, hover, pressed, disabled and
 * focus states, each face built from the same base lightened or darkened. The constructor applies
 * HardBump with the default arguments.
 */
#include "shadebutton.h"

#include <QApplication>

namespace {

QString Name(const QColor &color)
{
    // Gives the "#rrggbb" form used in the sheets; any alpha is dropped.
    return color.name(QColor::HexRgb);
}

// The face of a button of the base colour under the effect, as a style-sheet background.
QString Face(int effect, const QColor &base)
{
    // Each face uses a 35% lighter and a 30% darker shade of the base.
    const QString light = Name(base.lighter(135));
    const QString mid = Name(base);
    const QString dark = Name(base.darker(130));
    switch (effect) {
    case CShadeButton::DiagonalShade:
        return QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2)")
            .arg(light, dark);
    case CShadeButton::HorizontalShade:
        return QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2)")
            .arg(light, dark);
    case CShadeButton::VerticalShade:
        return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
            .arg(light, dark);
    // The bumps are dark at both edges and light in the middle.
    case CShadeButton::HorizontalBump:
        return QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:0.5 %2, "
                              "stop:1 %1)")
            .arg(dark, light);
    case CShadeButton::VerticalBump:
        return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.5 %2, "
                              "stop:1 %1)")
            .arg(dark, light);
    case CShadeButton::SoftBump:
        return QStringLiteral("qradialgradient(cx:0.5, cy:0.5, radius:0.8, fx:0.5, fy:0.4, "
                              "stop:0 %1, stop:1 %2)")
            .arg(light, dark);
    // A sharp step just below halfway, from the base to a 10% darker shade.
    case CShadeButton::HardBump:
        return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.48 %2, "
                              "stop:0.52 %3, stop:1 %4)")
            .arg(light, mid, Name(base.darker(110)), dark);
    // Two light bands over the base give a metallic look.
    case CShadeButton::Metal:
        return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.3 %2, "
                              "stop:0.5 %1, stop:0.7 %2, stop:1 %3)")
            .arg(light, mid, dark);
    // Noise, which is not drawn here, and any unknown number give the flat base colour.
    default:
        return mid;
    }
}

QColor Mix(const QColor &base, const QColor &color, int percent)
{
    // Example: base red 200, color red 0, percent 25 gives (200*75 + 0*25)/100 = 150. Percents
    // outside 0 to 100 are clamped.
    const int p = std::clamp(percent, 0, 100);
    const auto mix = [p](int a, int b) { return (a * (100 - p) + b * p) / 100; };
    return QColor(mix(base.red(), color.red()), mix(base.green(), color.green()),
                  mix(base.blue(), color.blue()));
}

} // namespace

CShadeButton::CShadeButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    SetShade(HardBump);
}

// granularity is accepted for the kit's signature but has no effect.
void CShadeButton::SetShade(int effect, int /*granularity*/, int highlight, int coloring,
                            QColor color)
{
    m_effect = effect;
    m_highlight = highlight;
    // With the default coloring of 0, the base is the palette's button colour unchanged.
    const QColor base = Mix(QApplication::palette().color(QPalette::Button), color, coloring);
    const QColor text = QApplication::palette().color(QPalette::ButtonText);
    // A negative highlight counts as 0, so the hover face matches the normal one. The pressed
    // padding moves the caption 1 pixel right and down.
    setStyleSheet(
        QStringLiteral("CShadeButton { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 3px; padding: 3px 10px; }"
                       "CShadeButton:hover { background: %4; }"
                       "CShadeButton:pressed { background: %5; padding: 4px 9px 2px 11px; }"
                       "CShadeButton:disabled { color: %6; }"
                       "CShadeButton:focus { border: 1px solid %7; }")
            .arg(Face(effect, base), Name(text), Name(base.darker(160)),
                 Face(effect, base.lighter(100 + std::max(0, highlight))),
                 Face(effect, base.darker(115)),
                 Name(QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText)),
                 Name(QApplication::palette().color(QPalette::Highlight))));
}

// Only grows: a button already larger than its size hint keeps its size, and its position is not
// touched.
void CShadeButton::FitToCaption(CShadeButton *button)
{
    const QSize needed = button->sizeHint();
    button->resize(std::max(button->width(), needed.width()),
                   std::max(button->height(), needed.height()));
}
