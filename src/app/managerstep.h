#pragma once

#include "core/resourcehandler.h"

#include <functional>
#include <new>

// The managers in the order start-up creates them. The start-up login runs between Tools and
// Agents. Shutdown takes them in its own order (startupsequence.cpp).
enum class ManagerSlot
{
    AddressBook,
    Tools,
    Agents,
    Transactions,
    Events,
    Scheduler,
    AutoResponse,
    ApptBk,
    EIManager,
};

// One manager's part in start-up and shutdown. The real steps are listed in
// StandardManagerSteps(); tests give the sequence steps of their own.
class IManagerStep
{
public:
    virtual ~IManagerStep() = default;
    virtual ManagerSlot Slot() const = 0;
    // Creates the manager and puts it into the resource handler; false when nothing was created.
    virtual bool Create(CResourceHandler &handler) = 0;
    // The manager's own initialisation: 0 or its component code.
    virtual int Init(CResourceHandler &handler) = 0;
    virtual bool Exists(const CResourceHandler &handler) const = 0;
    // The manager's clean-up. Returns only after every thread of the manager has been joined, so
    // that Destroy never frees what a thread still uses.
    virtual void Stop(CResourceHandler &handler) = 0;
    // Deletes the manager and clears its pointer in the resource handler.
    virtual void Destroy(CResourceHandler &handler) = 0;
};

// The step of a manager held in the resource handler through one getter and setter pair.
template <class Manager> class ManagerStep : public IManagerStep
{
public:
    using Getter = Manager *(CResourceHandler::*)() const;
    using Setter = void (CResourceHandler::*)(Manager *);
    using Factory = std::function<Manager *(CResourceHandler &)>;

    ManagerStep(ManagerSlot slot, Getter get, Setter set, std::function<int(Manager &)> init,
                std::function<void(Manager &)> stop, Factory create = DefaultFactory())
        : m_slot(slot), m_get(get), m_set(set), m_init(std::move(init)), m_stop(std::move(stop)),
          m_create(std::move(create))
    {
    }

    static Factory DefaultFactory()
    {
        return [](CResourceHandler &) { return new (std::nothrow) Manager; };
    }

    ManagerSlot Slot() const override { return m_slot; }
    bool Create(CResourceHandler &handler) override
    {
        Manager *manager = m_create(handler);
        (handler.*m_set)(manager);
        return manager != nullptr;
    }
    int Init(CResourceHandler &handler) override { return m_init(*(handler.*m_get)()); }
    bool Exists(const CResourceHandler &handler) const override
    {
        return (handler.*m_get)() != nullptr;
    }
    void Stop(CResourceHandler &handler) override { m_stop(*(handler.*m_get)()); }
    void Destroy(CResourceHandler &handler) override
    {
        delete (handler.*m_get)();
        (handler.*m_set)(nullptr);
    }

private:
    ManagerSlot m_slot;
    Getter m_get;
    Setter m_set;
    std::function<int(Manager &)> m_init;
    std::function<void(Manager &)> m_stop;
    Factory m_create;
};
