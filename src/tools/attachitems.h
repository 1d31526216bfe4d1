#pragma once

#include <QtGlobal>
#include <iterator>
#include <utility>
#include <vector>

namespace vexa::tools {

// Hands each item to the record with its key, both lists being in key order: one pass, items
// whose key no record has are passed over, and a record takes its items in their order.
template <class Record, class Item, class KeyOf, class ItemsOf>
void AttachInKeyOrder(std::vector<Record> &records, std::vector<std::pair<qint32, Item>> &items,
                      KeyOf keyOf, ItemsOf itemsOf)
{
    auto item = items.begin();
    for (Record &record : records) {
        while (item != items.end() && item->first < keyOf(record))
            ++item;
        while (item != items.end() && item->first == keyOf(record))
            itemsOf(record).push_back(std::move((item++)->second));
    }
}

} // namespace vexa::tools
