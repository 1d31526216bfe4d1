#pragma once

#include <QString>
#include <QStringList>

// Writes one ATTENTION line per number of a job just handed over that the send paths will leave
// out as not subscribed to SMS, naming what sent it (`Schedule "Rent"`) and the contact; nothing
// when the job ignores subscriptions (ignoreDNC 1). Without these lines a recipient whose
// subscription is off, or unset under a "do not subscribe" default, gets nothing and leaves no
// trace anywhere.
void LogNotSubscribed(const QString &sender, const QStringList &numbers, int ignoreDNC);
