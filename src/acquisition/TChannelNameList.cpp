#include "TChannelNameList.h"

void TChannelNameList::append(const QString &name)
{
    names.append(name);
    publish();
}

void TChannelNameList::replace(int slotIndex, const QString &name)
{
    names.replace(slotIndex, name);
}

void TChannelNameList::assign(const QStringList &newNames)
{
    names = newNames;
    publish();
}

void TChannelNameList::clear()
{
    names.clear();
    publish();
}

void TChannelNameList::publish()
{
    publishedCount.store(names.size(), std::memory_order_release);
}
