/*
 * Keeps the interface factories as name and factory pairs matched with case ignored. Register adds
 * or replaces a pair; Find looks one up, and both IsRegistered and Create go through Find.
 */
#include "interfaceregistry.h"

#include <algorithm>
#include <new>

void CInterfaceRegistry::Register(const QString &typeName, Factory factory)
{
    // Replacing in place keeps one entry per name, and the entry keeps its first spelling and
    // position.
    for (auto &[name, existing] : m_kinds) {
        if (name.compare(typeName, Qt::CaseInsensitive) == 0) {
            existing = std::move(factory);
            return;
        }
    }
    m_kinds.emplace_back(typeName, std::move(factory));
}

const CInterfaceRegistry::Factory *CInterfaceRegistry::Find(const QString &typeName) const
{
    const auto it = std::find_if(m_kinds.begin(), m_kinds.end(), [&](const auto &kind) {
        return kind.first.compare(typeName, Qt::CaseInsensitive) == 0;
    });
    // An entry whose factory is empty counts as absent, so that name reads as unregistered.
    return it == m_kinds.end() || !it->second ? nullptr : &it->second;
}

bool CInterfaceRegistry::IsRegistered(const QString &typeName) const
{
    return Find(typeName) != nullptr;
}

std::unique_ptr<CExtInterface> CInterfaceRegistry::Create(const QString &typeName) const
{
    const Factory *factory = Find(typeName);
    if (!factory)
        return nullptr;
    try {
        return (*factory)();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

bool CInterfaceRegistry::IsKnownKind(const QString &typeName)
{
    for (const QLatin1String known :
         {ExtInterfaceName::GSMTerminalManager, ExtInterfaceName::VexaAgent,
          ExtInterfaceName::VexaServer, ExtInterfaceName::HTTPSMS}) {
        if (typeName.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
