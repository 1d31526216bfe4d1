#pragma once

namespace vexa::ui {

// Lays out the rows of every list, table and tree of the program tall enough for their text to
// show whole, marks over capitals included. A row's height is the style's measure of its text,
// the font's line height, and a list draws nothing of a row outside it: without this "Örjan
// Ödman" reads "Orjan Odman". Called once, after the application object exists; it wraps the
// application's style, which later windows and style sheets draw through.
void LayOutWholeTextRowsInEveryList();

} // namespace vexa::ui
