/*
 * Joins options into one stored text, each ended by ";", and splits that text back into options.
 */
#include "campaigninfo.h"

QString CCampaignInfo::JoinOptions(const QStringList &options)
{
    QString joined;
    for (const QString &option : options)
        joined += option + u';';
    return joined;
}

QStringList CCampaignInfo::SplitOptions(const QString &optionList)
{
    QStringList options;
    QString rest = optionList;
    qsizetype end = 0;
    // "a;;b" splits to "a", "", "b" and "a;b;" to "a", "b", as an empty rest after the last ";" is
    // dropped.
    while ((end = rest.indexOf(u';')) >= 0) {
        options << rest.left(end);
        rest = rest.mid(end + 1);
    }
    if (!rest.isEmpty())
        options << rest;
    return options;
}
