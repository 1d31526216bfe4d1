#pragma once

#include <QString>

namespace vexa::addressbook {

// Whether a cleaned mobile names no subscriber: it has no digit at all, or it is only the default
// area code the layout prefixes (what a header cell such as "Mobile Number" becomes). Such a
// mobile fails validation with MobileInvalidText.
bool IsOnlyCountryCode(const QString &mobile, const QString &defaultAreaCode, bool includeAreaCode);
inline const QString MobileInvalidText = QStringLiteral("Mobile phone number is invalid!");

} // namespace vexa::addressbook
