#pragma once

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

class QAbstractItemView;
class QWidget;

namespace vexa::test {

// Whether a list's or grid's cell draws a name whole, judged by its pixels: the cell showing
// "Örjan Ödman" is not drawn as it is with "Orjan Odman", and the text of "Örjan Ödman" and of
// "Åsa Åberg" has as many lines of ink as the name drawn alone in the cell's font, so nothing of
// it is cut off at the row's top or bottom. show(text) puts the text into the cell at row and
// column (through the window's own way of filling it).
::testing::AssertionResult DrawsNameWhole(QAbstractItemView &view, int row, int column,
                                          const std::function<void(const QString &)> &show);

// The labels, check boxes, radio buttons and combo boxes (every entry) of the shown window given
// less width than their text needs in their font, by their text.
QStringList CutTexts(const QWidget &window);

} // namespace vexa::test
