/*
 * Loads the algorithm list from AddressBook.ini and creates each listed algorithm. It files each
 * name under the list for its algorithm's kind and keeps the instance beside its name; later
 * lookups go by name, ignoring case.
 */
#include "searchcontact.h"

#include "contactfield.h"
#include "core/configmanager.h"
#include "searchalgorithms.h"

CSearchContact::~CSearchContact()
{
    CleanUp();
}

int CSearchContact::LoadSearchAlgos(const LogFunction &log)
{
    // Destroys earlier instances first so that a reload keeps no old ones; the name lists are
    // cleared separately below.
    CleanUp();
    IniFileName = QStringLiteral("AddressBook.ini");
    const auto config = CConfigManager(IniFileName).TakeSnapshot();
    TextAlgoNames.clear();
    IntAlgoNames.clear();
    DateAlgoNames.clear();
    AllAlgoNames.clear();
    // A missing or negative count loads nothing and returns 0.
    const int count
        = std::max(0, config.Int(QStringLiteral("SearchAlgo"), QStringLiteral("NumOfAlgo"), 0));
    for (int i = 1; i <= count; ++i) {
        const QString key = QStringLiteral("Algo%1").arg(i);
        const QString name = config.String(QStringLiteral("AlgoNames"), key);
        const int iniKind = config.Int(QStringLiteral("AlgoTypes"), key, 0);
        std::unique_ptr<CBaseSearch> algo = vexa::addressbook::CreateSearchAlgo(name);
        // Stops at the first unknown name; the algorithms loaded before it stay.
        if (!algo)
            return AlgoNotFound;
        const int kind = algo->Kind();
        if (kind != iniKind && log)
            log(QStringLiteral(
                    "Search algorithm \"%1\" is listed as kind %2 in %3 but works on kind "
                    "%4; it is offered for kind %4")
                    .arg(name)
                    .arg(iniKind)
                    .arg(IniFileName)
                    .arg(kind));
        (kind == FieldText     ? TextAlgoNames
         : kind == FieldChoice ? IntAlgoNames
                               : DateAlgoNames)
            << name;
        AllAlgoNames << name;
        CBaseSearch *added = Algos.emplace_back(std::move(algo)).get();
        NumOfAlgo = int(Algos.size());
        // A failing Init stops the load, but the algorithm and its names stay listed.
        if (const int code = added->Init())
            return code;
    }
    return 0;
}

CBaseSearch *CSearchContact::GetSearchAlgo(const QString &name) const
{
    // After CleanUp the names remain while Algos is empty, so the loop is bounded by both sizes.
    for (qsizetype i = 0; i < AllAlgoNames.size() && i < qsizetype(Algos.size()); ++i)
        if (QString::compare(AllAlgoNames[i], name, Qt::CaseInsensitive) == 0)
            return Algos[size_t(i)].get();
    return nullptr;
}

void CSearchContact::CleanUp()
{
    for (auto &algo : Algos)
        algo->CleanUp();
    Algos.clear();
    NumOfAlgo = 0;
}
