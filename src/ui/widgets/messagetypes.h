#pragma once

class QComboBox;

namespace vexa::ui {

// Makes a filled list at least as wide as its longest entry. A combo box measures its least
// width once, and windows fill their lists as they are first shown, after the empty list was
// measured: a layout then squeezes it below its entries ("Normal Text via mode").
void FitToEntries(QComboBox *list);

// Fills a message-type list: "Normal Text via modem", "8-Bit Data via modem", "Unicode Text via
// modem" and, only when the HTTP gateway is configured (General.ini [HTTPSMS] HasHTTPSMS),
// "Normal Text via HTTP" and "Unicode Text via HTTP". The index of an entry is its message type.
// The list is fitted to its entries.
void FillMessageTypes(QComboBox *list);

// Selects the entry of that message type; a type the list does not hold (an HTTP type without
// the gateway, a stored value out of range) leaves nothing selected.
void SelectMessageType(QComboBox *list, int messageType);

} // namespace vexa::ui
