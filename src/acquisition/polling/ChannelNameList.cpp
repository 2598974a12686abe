/*
 * Each change of the list's length ends in publish(), whose release store pairs with the worker's
 * acquire load of the count.
 */
#include "acquisition/polling/ChannelNameList.h"

void ChannelNameList::append(const QString &name)
{
    names.append(name);
    publish();
}

void ChannelNameList::replace(int slotIndex, const QString &name)
{
    // The length stays the same, so there is no new count to publish.
    names.replace(slotIndex, name);
}

void ChannelNameList::assign(const QStringList &newNames)
{
    names = newNames;
    publish();
}

void ChannelNameList::clear()
{
    names.clear();
    publish();
}

void ChannelNameList::publish()
{
    publishedCount.store(names.size(), std::memory_order_release);
}
