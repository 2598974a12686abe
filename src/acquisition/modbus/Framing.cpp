/*
 * Keeps one constant table entry for each framing, so a caller looks its entry up by kind and then
 * works only through the entry's function pointers. A null pointer marks a step the framing does
 * not have.
 */
#include "acquisition/modbus/Framing.h"

#include "acquisition/modbus/AsciiFraming.h"
#include "acquisition/modbus/RtuFraming.h"
#include "acquisition/modbus/TcpFraming.h"

namespace {

// The lambda drops the transaction id, which buildRtuRequest has no parameter for.
const Framing RtuEntry{
    FramingKind::Rtu,
    [](ChannelSlot &slot, uint16_t) { return buildRtuRequest(slot); },
    0,
    nullptr,
    nullptr,
    findRtuAnswer,
    parseRtuResponse,
    true,
    rtuAnswerPdu,
    rtuAnswerFrame,
};

const Framing AsciiEntry{
    FramingKind::Ascii,
    [](ChannelSlot &slot, uint16_t) { return buildAsciiRequest(slot); },
    0,
    nullptr,
    nullptr,
    findAsciiAnswer,
    parseAsciiResponse,
    false,
    asciiAnswerPdu,
    asciiAnswerFrame,
};

const Framing TcpEntry{
    FramingKind::ModbusTcp,
    buildTcpRequest,
    TcpHeaderLength,
    tcpAnswerLength,
    isEarlierTcpAnswer,
    nullptr,
    parseTcpResponse,
    true,
    tcpAnswerPdu,
    tcpAnswerFrame,
};

} // namespace

const Framing &framingFor(FramingKind kind)
{
    switch (kind) {
    case FramingKind::Rtu: return RtuEntry;
    case FramingKind::Ascii: return AsciiEntry;
    case FramingKind::ModbusTcp: break;
    }
    // Stands after the switch so that every path returns an entry.
    return TcpEntry;
}
