#pragma once

#include <QString>

// Ethernet nodes are named a.b.c.d:port. The canonical form drops leading
// zeros and signs the way "%d.%d.%d.%d:%d" scanning and printing does, so
// 192.168.001.010:0502 becomes 192.168.1.10:502. A text that does not scan
// as four numbers and a port comes back unchanged.
QString normalizeNodeId(const QString &nodeText);

// Four octets 0-255 separated by ".", then ":" and a port 1-65535, decimal
// digits only (leading zeros allowed).
bool isWellFormedNodeId(const QString &text);
