#pragma once

#include <QString>

// Keys of conf.ini.

// Ports whose channels are loaded at start-up, as a semicolon list.
inline const QString DevicesKey = QStringLiteral("DEVICES");

// The chart colours of the Charts page.
inline const QString ChartBackgroundColorKey = QStringLiteral("BackgroundColor");
inline const QString ChartGridColorKey = QStringLiteral("GridColor");
inline const QString ChartAxisColorKey = QStringLiteral("AxisColor");

// Zoom window keys; conf.ini holds the Charts page's, each channel file its graph window's.
inline const QString ZoomLeftMinKey = QStringLiteral("LeftMin");
inline const QString ZoomLeftMaxKey = QStringLiteral("LeftMax");
inline const QString ZoomBottomMinKey = QStringLiteral("BottomMin");
inline const QString ZoomBottomMaxKey = QStringLiteral("BottomMax");

// The port's settings list, e.g. SetCOM3.
QString setKey(const QString &portId);
// Whether the port reads neighbouring channels with one request, and the most
// registers per request, e.g. CombineCOM3 and CombineLimitCOM3 (config/PortCombining.h).
QString combineKey(const QString &portId);
QString combineLimitKey(const QString &portId);
// The list of the channel names on a port is kept under the port identifier itself.
QString portChannelsKey(const QString &portId);

// Why a port identifier cannot be kept in conf.ini (empty when it can): it
// must not collide with a fixed key, break a line or a list item, or exceed
// the length a list item can hold.
QString portIdProblem(const QString &portId);
