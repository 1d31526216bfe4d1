/*
 * Keeps a per-thread stack of collectors linked by m_outer: construction pushes, destruction pops,
 * and Record adds an unseen path to the top one, if any.
 */
#include "configwritefailures.h"

namespace {

thread_local CConfigWriteFailures *t_innermost = nullptr;

} // namespace

CConfigWriteFailures::CConfigWriteFailures() : m_outer(t_innermost)
{
    t_innermost = this;
}

CConfigWriteFailures::~CConfigWriteFailures()
{
    t_innermost = m_outer;
}

void CConfigWriteFailures::Record(const QString &path)
{
    if (t_innermost && !t_innermost->m_files.contains(path))
        t_innermost->m_files.append(path);
}
