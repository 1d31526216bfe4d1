#pragma once

#include "basesearch.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The search algorithms offered by the advanced contact search, as AddressBook.ini lists them:
// [SearchAlgo] NumOfAlgo, [AlgoNames] Algo<i>, [AlgoTypes] Algo<i>.
class CSearchContact
{
public:
    enum
    {
        AlgoNotFound = 105
    };
    using LogFunction = std::function<void(const QString &)>;

    virtual ~CSearchContact();

    // 0, 105 for a name no algorithm answers to, or an algorithm's Init code. A name is listed
    // under the kind of its algorithm; a [AlgoTypes] entry that says otherwise is logged.
    int LoadSearchAlgos(const LogFunction &log = {});
    CBaseSearch *GetSearchAlgo(const QString &name) const;
    void CleanUp();

    QStringList TextAlgoNames;
    QStringList IntAlgoNames;
    QStringList DateAlgoNames;
    QStringList AllAlgoNames;
    std::vector<std::unique_ptr<CBaseSearch>> Algos; // Algos[i] belongs to AllAlgoNames[i]
    QString IniFileName;
    int NumOfAlgo = 0;
};
