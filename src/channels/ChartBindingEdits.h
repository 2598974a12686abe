#pragma once

#include "acquisition/polling/ChannelPosition.h"
#include "acquisition/polling/ChannelSlot.h"

#include <QString>
#include <QStringList>

#include <functional>

class GraphWindow;

// Changes to which graph windows draw which channel: the bindings of a slot,
// the curves of a window and the Series list of a channel file.

// The slot's bindings include one into the graph window of the channel at `window`.
bool isDrawnIn(const ChartBindingList &bindings, ChannelPosition window);

// The slot no longer draws into the graph window of the channel at `window`.
// Bindings are replaced as a whole, so the port's worker never walks a half-changed list.
void removeBindingsTo(ChannelSlot &slot, ChannelPosition window);

// Removes every curve of that title from the window; no window, nothing to do.
void removeSeriesTitled(GraphWindow *window, const QString &title);

// Changes the Series list of a channel's file; change returns whether it changed
// the list. A missing file is not made up.
void changeSeriesList(const QString &channelName, const std::function<bool(QStringList &)> &change);
