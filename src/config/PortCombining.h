#pragma once

#include "config/ValueFile.h"

#include <QString>

// A port's combined reads as conf.ini keeps them: Combine<port>=1 reads
// neighbouring channels with one request (absent or 0: one request per channel,
// as before), CombineLimit<port> is the most registers one request asks for.

// The most registers, and the most coils, one read request may ask for
// (Modbus Application Protocol V1.1b3, 6.3 and 6.1).
constexpr int MaxRegistersPerRead = 125;
constexpr int MaxCoilsPerRead = 2000;

struct PortCombining {
    bool on = false;
    int limit = MaxRegistersPerRead;

    bool operator==(const PortCombining &other) const = default;
};

// The port's stored settings. A value that is no on/off word, or no limit from 1
// to 125, keeps its default, and *problem (when given) says so.
PortCombining readPortCombining(const ValueFile &conf, const QString &portId, QString *problem = nullptr);

// Both keys, as stored text, for comparing stored settings.
QStringList storedPortCombining(const ValueFile &conf, const QString &portId);

// Loads, changes and saves conf.ini; false when it could not be saved.
bool writePortCombining(const QString &confFile, const QString &portId, const PortCombining &combining);
