#pragma once

#include <QPixmap>

class QAbstractButton;

namespace vexa::ui {

// The address book's pictures, drawn in code: the two 14 x 14 tab pictures (a contact, a group)
// and the icon pairs of the page buttons.
enum class AddressBookTab
{
    Contact,
    Group
};
QPixmap TabPicture(AddressBookTab tab);

enum class ButtonPicture
{
    Add,    // 156 under the pointer, 157 otherwise
    Delete, // 267, 268
    Update, // 264, 254
    Clear,  // 165, 164
    Search  // 191, 192
};
QPixmap ButtonPixmap(ButtonPicture picture, bool pointerOver);

// Gives the button its icon pair: the brighter picture while the pointer is over it.
void SetIconPair(QAbstractButton *button, ButtonPicture picture);

} // namespace vexa::ui
