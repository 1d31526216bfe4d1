#pragma once

#include <QString>

// One named agent: a PC that may log in to this server under AgentName, which is also the
// keyword that routes an incoming SMS to it.
class CAgent
{
public:
    CAgent() = default;
    CAgent(const QString &name, const QString &desc, int id = 0)
        : AgentName(name), AgentDesc(desc), AgentID(id)
    {
    }
    virtual ~CAgent() = default;
    CAgent(const CAgent &) = default;
    CAgent &operator=(const CAgent &) = default;

    QString AgentName;
    QString AgentDesc;
    int AgentID = 0;
};
