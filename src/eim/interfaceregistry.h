#pragma once

#include "extinterface.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The interface kinds the program can build, by type name. Each kind's own code registers its
// factory when it exists; the manager creates what EIM.ini names through this.
class CInterfaceRegistry
{
public:
    using Factory = std::function<std::unique_ptr<CExtInterface>()>;

    // A later registration of the same name (case ignored) replaces the earlier one.
    void Register(const QString &typeName, Factory factory);
    bool IsRegistered(const QString &typeName) const;
    // A new, uninitialised interface; null when the name is not registered or creation failed.
    std::unique_ptr<CExtInterface> Create(const QString &typeName) const;

    // One of the four kinds the system knows, whether or not this program has it built.
    static bool IsKnownKind(const QString &typeName);

private:
    const Factory *Find(const QString &typeName) const;

    std::vector<std::pair<QString, Factory>> m_kinds;
};
