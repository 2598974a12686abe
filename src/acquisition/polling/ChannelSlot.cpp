/*
 * Swaps whole binding lists under a lock, so a list already handed out is untouched by later
 * changes.
 */
#include "acquisition/polling/ChannelSlot.h"

#include <QMutexLocker>

ChartBindingList ChannelSlot::chartBindings() const
{
    QMutexLocker lock(&bindingsLock);
    return *bindings;
}

void ChannelSlot::setChartBindings(const ChartBindingList &newBindings)
{
    // Copied before locking, to keep readers' waits short.
    auto published = QSharedPointer<const ChartBindingList>::create(newBindings);
    QMutexLocker lock(&bindingsLock);
    bindings = published;
}
