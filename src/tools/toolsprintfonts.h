#pragma once

#include "platform/printcanvas.h"

// The fonts of the tools' printouts, and how a printout leaves the canvas's font as it found it.
namespace vexa::tools {

constexpr int Bold = 700;
constexpr int Normal = 400;

inline platform::PrintFont MakeFont(const char *face, int height, int weight,
                                    bool underline = false)
{
    platform::PrintFont font;
    font.face = QString::fromLatin1(face);
    font.height = height;
    font.weight = weight;
    font.underline = underline;
    return font;
}

// Gives back the canvas's font as the printout found it.
class KeepFont
{
public:
    explicit KeepFont(platform::IPrintCanvas &canvas) : m_canvas(canvas), m_font(canvas.Font()) {}
    ~KeepFont() { m_canvas.SetFont(m_font); }
    KeepFont(const KeepFont &) = delete;
    KeepFont &operator=(const KeepFont &) = delete;

private:
    platform::IPrintCanvas &m_canvas;
    platform::PrintFont m_font;
};

} // namespace vexa::tools
