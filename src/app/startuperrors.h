#pragma once

#include <QString>

// The message shown when start-up ends with a code; "Unknown error occurred!" for any other code.
void StartupErrorText(int code, QString &text);
QString StartupErrorText(int code);
