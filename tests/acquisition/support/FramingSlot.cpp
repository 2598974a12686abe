#include "FramingSlot.h"

#include "acquisition/modbus/AsciiFraming.h"
#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/modbus/RtuFraming.h"
#include "acquisition/modbus/TcpFraming.h"
#include "config/ChannelSettings.h"

namespace {

int writeEchoLength(Framing framing)
{
    switch (framing) {
    case Framing::Rtu: return 8;
    case Framing::Ascii: return 17;
    case Framing::Tcp: return 12;
    }
    return 0;
}

} // namespace

void fillRequestSlot(ChannelSlot &slot, int slave, int function, int offset, int quantity)
{
    slot.slaveId = uint8_t(slave);
    slot.function = uint8_t(function);
    slot.offset = offset;
    slot.quantity = quantity;
}

void fillFramingSlot(ChannelSlot &slot, Framing framing, int function, int ioType, int offset)
{
    slot.channelName = QStringLiteral("Flow");
    slot.slaveId = 1;
    slot.function = uint8_t(function);
    slot.ioType = uint8_t(ioType);
    slot.offset = offset;
    slot.quantity = ioType <= 1 ? 1 : 2;
    const uint8_t protocol = framing == Framing::Ascii ? 1 : 0;
    const int commType = framing == Framing::Tcp ? 2 : 0;
    slot.responseLength = function == 6 ? writeEchoLength(framing)
                                        : expectedResponseLength(protocol, commType, slot.function, slot.quantity);
    if (framing != Framing::Tcp)
        slot.requestCheck = makeRequestCheck(slot, protocol);
}

QByteArray buildRequest(Framing framing, ChannelSlot &slot)
{
    switch (framing) {
    case Framing::Rtu: return buildRtuRequest(slot);
    case Framing::Ascii: return buildAsciiRequest(slot);
    case Framing::Tcp: return buildTcpRequest(slot, uint16_t(slot.transactionId + 1));
    }
    return {};
}

ParseResult parseResponse(Framing framing, ChannelSlot &slot, QByteArray &rx, ParseContext &ctx)
{
    switch (framing) {
    case Framing::Rtu: return parseRtuResponse(slot, rx, ctx);
    case Framing::Ascii: return parseAsciiResponse(slot, rx, ctx);
    case Framing::Tcp: return parseTcpResponse(slot, rx, ctx);
    }
    return {};
}
