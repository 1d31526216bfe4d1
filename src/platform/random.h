#pragma once

#include <QtGlobal>

namespace vexa::platform {

// Random numbers come through here so tests can make them repeatable.
class IRandom
{
public:
    virtual ~IRandom() = default;
    virtual quint32 Bounded(quint32 upperExclusive) = 0; // 0 when upperExclusive is 0
};

class Random
{
public:
    static IRandom &Get();
    static quint32 Bounded(quint32 upperExclusive) { return Get().Bounded(upperExclusive); }
    static void Install(IRandom *generator); // nullptr restores the system generator
};

// A seeded generator for tests.
class SeededRandom : public IRandom
{
public:
    explicit SeededRandom(quint32 seed);
    ~SeededRandom() override;
    quint32 Bounded(quint32 upperExclusive) override;

private:
    struct Impl;
    Impl *m_impl;
};

} // namespace vexa::platform
