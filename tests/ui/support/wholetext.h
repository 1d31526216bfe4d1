#pragma once

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

class QAbstractItemView;
class QLineEdit;
class QModelIndex;
class QTableView;
class QWidget;

namespace vexa::test {

// Whether a list's or grid's cell draws a name whole, judged by its pixels: the cell showing
// "Örjan Ödman" is not drawn as it is with "Orjan Odman", and the text of "Örjan Ödman" and of
// "Åsa Åberg" has as many lines of ink as the name drawn alone in the cell's font, so nothing of
// it is cut off at the row's top or bottom. show(text) puts the text into the cell at row and
// column (through the window's own way of filling it).
::testing::AssertionResult DrawsNameWhole(QAbstractItemView &view, int row, int column,
                                          const std::function<void(const QString &)> &show);

// Whether a list's entry can be read whole, judged by its pixels: the text's ink, as the list
// draws it when it is wide enough for it, all there in what the list shows, the list scrolled
// sideways from one end to the other where it is narrower (each part of the ink shown at one of
// the stops, none of it shortened with "..." or cut off).
::testing::AssertionResult ReadsEntryWhole(QAbstractItemView &view, const QModelIndex &entry);

// Whether a grid's cell draws its text whole, judged by its pixels: the text's ink, as the grid
// draws it when the cell's row has room to spare, all there in the cell as shown (a text wrapped
// over lines included: none of its lines, nor the marks over their capitals, cut off).
::testing::AssertionResult DrawsCellWhole(QTableView &view, int row, int column);

// Whether the shown text field shows its whole value, judged by its pixels: the text's ink, as the
// field draws it with room to spare, all there in the field as shown (no digit scrolled out of
// sight at either end).
::testing::AssertionResult ShowsWholeValue(QLineEdit &field);

// The headers of the shown window's lists and grids that do not show their text whole, by their
// text: the header's ink, as the section draws it with room to spare, not all there in the
// section as shown (cut, or shortened with "..."). Texts aligned left are measured, as the
// sortable lists align them; any other is named as not measured.
QStringList CutHeaders(const QWidget &window);

// The labels, check boxes, radio buttons and combo boxes (every entry) of the shown window given
// less width than their text needs in their font, by their text.
QStringList CutTexts(const QWidget &window);

} // namespace vexa::test
