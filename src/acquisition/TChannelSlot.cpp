#include "TChannelSlot.h"

#include <QMutexLocker>

TSeriesInfoList TChannelSlot::chartBindings() const
{
    QMutexLocker lock(&bindingsLock);
    return *bindings;
}

void TChannelSlot::setChartBindings(const TSeriesInfoList &newBindings)
{
    auto published = QSharedPointer<const TSeriesInfoList>::create(newBindings);
    QMutexLocker lock(&bindingsLock);
    bindings = published;
}
