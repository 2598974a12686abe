#pragma once

#include <QByteArray>

// Sends one request to the peer on 127.0.0.1:port and reads until `expected`
// bytes or two seconds have passed; empty when the peer cannot be reached.
QByteArray exchangeWithPeer(int port, const QByteArray &request, int expected);
