#pragma once

#include <QStringList>

// The country list of the first dental layout's "Nationality" choice, 191 entries with "Others"
// last; contacts store the index, so the order and the spelling are fixed.
const QStringList &NationalityChoices();
