/*
 * Serves random numbers from one process-wide generator held in an atomic pointer, Qt's global one
 * unless a test installs another; the seeded generator locks its own Qt generator, so calls from
 * several threads do not race on its state.
 */
#include "random.h"

#include <QRandomGenerator>
#include <atomic>
#include <mutex>

namespace vexa::platform {

namespace {
class SystemRandom : public IRandom
{
public:
    quint32 Bounded(quint32 upper) override
    {
        // An upper bound of 0 gives 0 and never reaches bounded with an empty range.
        return upper ? QRandomGenerator::global()->bounded(upper) : 0;
    }
};
SystemRandom g_systemRandom;
std::atomic<IRandom *> g_random{&g_systemRandom};
} // namespace

IRandom &Random::Get()
{
    return *g_random.load(std::memory_order_acquire);
}

void Random::Install(IRandom *generator)
{
    g_random.store(generator ? generator : &g_systemRandom, std::memory_order_release);
}

struct SeededRandom::Impl
{
    std::mutex lock;
    QRandomGenerator generator;
};

SeededRandom::SeededRandom(quint32 seed) : m_impl(new Impl)
{
    m_impl->generator.seed(seed);
}

SeededRandom::~SeededRandom()
{
    delete m_impl;
}

quint32 SeededRandom::Bounded(quint32 upper)
{
    std::lock_guard lock(m_impl->lock);
    return upper ? m_impl->generator.bounded(upper) : 0;
}

} // namespace vexa::platform
