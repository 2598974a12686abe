/*
 * Owns a chart's curves, finds them by title and turns their changes into signals. Live samples
 * come in through feedPoint, which looks the title up in a lazily built index and passes the
 * sample to each match. Curves report back through the notify methods, which emit at once or,
 * inside an update, only set a flag. The outermost endUpdate then emits each flagged signal once.
 */
#include "charts/model/ChartModel.h"

#include <utility>

ChartModel::ChartModel(QObject *parent) : QObject(parent) {}

ChartModel::~ChartModel()
{
    // The curves are destroyed after this body, along with the members; without the back pointer
    // none can call a model already going away.
    for (auto &item : m_series)
        item->model = nullptr;
}

ChartSeries *ChartModel::series(int index) const
{
    if (index < 0 || index >= seriesCount())
        return nullptr;
    return m_series[size_t(index)].get();
}

int ChartModel::indexOf(const ChartSeries *item) const
{
    for (int i = 0; i < seriesCount(); ++i)
        if (m_series[size_t(i)].get() == item)
            return i;
    return -1;
}

ChartSeries *ChartModel::findSeriesByTitle(const QString &title) const
{
    const QList<ChartSeries *> &titled = seriesTitled(title);
    return titled.isEmpty() ? nullptr : titled.first();
}

const QList<ChartSeries *> &ChartModel::seriesTitled(const QString &title) const
{
    if (byTitleStale) {
        byTitle.clear();
        for (const auto &item : m_series)
            byTitle[item->title()].append(item.get());
        byTitleStale = false;
    }
    // Static, so that a reference can be returned for an unknown title. The reference returned
    // here is good only until the index changes.
    static const QList<ChartSeries *> none;
    const auto found = byTitle.constFind(title);
    return found == byTitle.cend() ? none : *found;
}

ChartSeries *ChartModel::addSeries(const QString &title, uint32_t colour)
{
    auto item = std::make_unique<ChartSeries>(title, colour);
    item->model = this;
    // A fresh index is extended in place: the new curve is last in the list, so list order holds.
    // A stale one is rebuilt anyway.
    if (!byTitleStale)
        byTitle[title].append(item.get());
    m_series.push_back(std::move(item));
    notifySeriesList();
    return m_series.back().get();
}

void ChartModel::removeSeries(ChartSeries *item)
{
    // A curve that is not in the list gives -1, which removeSeriesAt ignores.
    removeSeriesAt(indexOf(item));
}

void ChartModel::removeSeriesAt(int index)
{
    if (index < 0 || index >= seriesCount())
        return;
    m_series.erase(m_series.begin() + index);
    // The erased curve is destroyed, so the index must be marked stale before a slot can look up
    // its dangling pointer.
    titlesChanged();
    notifySeriesList();
}

void ChartModel::clear()
{
    if (m_series.empty())
        return;
    m_series.clear();
    byTitle.clear();
    notifySeriesList();
}

void ChartModel::feedPoint(const QString &title, const Sample &sample, uint32_t colour)
{
    // Holding the signals back also keeps slots from renaming or removing curves while the loop
    // below walks the index.
    beginUpdate();
    const QList<ChartSeries *> &titled = seriesTitled(title);
    if (titled.isEmpty()) {
        addSeries(title, colour)->addSampleCapped(sample);
    } else {
        for (ChartSeries *item : titled)
            item->addSampleCapped(sample);
    }
    endUpdate();
}

void ChartModel::breakSeries(const QString &title)
{
    beginUpdate();
    for (ChartSeries *item : seriesTitled(title)) {
        if (item->count() > 0 && !item->last().isNull)
            item->addPointCapped(item->last().x, 0, QString(), true);
    }
    endUpdate();
}

void ChartModel::beginUpdate()
{
    ++updateDepth;
}

void ChartModel::endUpdate()
{
    // Nested updates announce nothing until the outermost ends; an end without a begin is ignored.
    // Each flag is cleared before its signal, so a slot that runs an update of its own does not
    // announce the same change again.
    if (updateDepth == 0 || --updateDepth > 0)
        return;
    // Announce in dependency order: views rebuild curves before they read points.
    if (std::exchange(pendingList, false))
        emit seriesListChanged();
    if (std::exchange(pendingLook, false))
        emit lookChanged();
    if (std::exchange(pendingData, false))
        emit dataChanged();
}

void ChartModel::notifySeriesData()
{
    if (updateDepth > 0)
        pendingData = true;
    else
        emit dataChanged();
}

void ChartModel::notifySeriesLook()
{
    if (updateDepth > 0)
        pendingLook = true;
    else
        emit lookChanged();
}

void ChartModel::notifySeriesList()
{
    if (updateDepth > 0)
        pendingList = true;
    else
        emit seriesListChanged();
}
