#pragma once

#include "platform/datafolder.h"

#include <QList>

// The INI files a new data folder starts with, embedded in the program.
QList<vexa::platform::DataFolder::DefaultFile> DefaultDataFiles();
