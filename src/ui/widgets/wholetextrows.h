#pragma once

class QFont;

namespace vexa::ui {

// How many pixels the letters of the font reach past the ascent or the descent that its line
// height is made of: the marks over capitals ("Å", "Ö", "É") and the tails below, as the font
// draws them at its size. DejaVu Sans at 9 points, the program's usual font, puts the dots of
// "Ö" two pixels above its ascent. 0 when every letter fits the line.
int LetterOverhang(const QFont &font);

// Lays out the rows of every list, table and tree of the program tall enough for their text to
// show whole, marks over capitals included. A row's height is the style's measure of its text,
// the font's line height, and a list draws nothing of a row outside it: without this "Örjan
// Ödman" reads "Orjan Odman". Called once, after the application object exists; it wraps the
// application's style, which later windows and style sheets draw through.
void LayOutWholeTextRowsInEveryList();

} // namespace vexa::ui
