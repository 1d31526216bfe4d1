#pragma once

#include <memory>
#include <vector>

// The objects made for a list of kinds (pattern kinds, action kinds): one slot per kind in list
// order, empty where the kind's name has no class. Lookups give the first object with an ID.
template <class Item> class CKindSlots
{
public:
    // create(detail) gives the object of the detail's kind or null; each object made is given
    // its detail through Init.
    template <class Detail, class Create>
    void Fill(const std::vector<Detail> &details, Create create)
    {
        m_slots.clear();
        for (const Detail &detail : details) {
            std::unique_ptr<Item> item = create(detail);
            if (item)
                item->Init(detail);
            m_slots.push_back(std::move(item));
        }
    }

    // The first object whose idOf() equals the given ID; empty slots are passed over.
    template <class Id> Item *Find(long id, Id idOf) const
    {
        for (const auto &item : m_slots)
            if (item && (item.get()->*idOf)() == id)
                return item.get();
        return nullptr;
    }

    // CleanUp on every object in slot order, then the objects are released.
    void CleanUp()
    {
        for (const auto &item : m_slots)
            if (item)
                item->CleanUp();
        m_slots.clear();
    }

private:
    std::vector<std::unique_ptr<Item>> m_slots;
};
