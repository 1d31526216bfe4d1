#pragma once

#include <QString>

namespace vexa::platform {

// The leading decimal integer of a text, as the C library's strtol reads it: optional white
// space and sign, then digits up to the first other character; 0 when there are none. Values
// beyond 32 bits saturate.
long LeadingInt(const QString &text);

} // namespace vexa::platform
