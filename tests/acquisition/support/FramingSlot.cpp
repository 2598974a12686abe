#include "FramingSlot.h"

#include "AsciiFraming.h"
#include "ChannelSettings.h"
#include "ModbusCheck.h"
#include "RtuFraming.h"
#include "TcpFraming.h"

namespace {

int WriteEchoLength(TFraming framing)
{
    switch (framing) {
    case TFraming::Rtu: return 8;
    case TFraming::Ascii: return 17;
    case TFraming::Tcp: return 12;
    }
    return 0;
}

} // namespace

void FillRequestSlot(TChannelSlot &slot, int slave, int function, int offset, int quantity)
{
    slot.SlaveId = uint8_t(slave);
    slot.Function = uint8_t(function);
    slot.Offset = offset;
    slot.Quantity = quantity;
}

void FillFramingSlot(TChannelSlot &slot, TFraming framing, int function, int ioType, int offset)
{
    slot.ChannelName = QStringLiteral("Flow");
    slot.SlaveId = 1;
    slot.Function = uint8_t(function);
    slot.IOType = uint8_t(ioType);
    slot.Offset = offset;
    slot.Quantity = ioType <= 1 ? 1 : 2;
    const uint8_t protocol = framing == TFraming::Ascii ? 1 : 0;
    const int commType = framing == TFraming::Tcp ? 2 : 0;
    slot.ResponseLength = function == 6 ? WriteEchoLength(framing)
                                        : ExpectedResponseLength(protocol, commType, slot.Function, slot.Quantity);
    if (framing != TFraming::Tcp)
        slot.RequestCheck = MakeRequestCheck(slot, protocol);
}

QByteArray BuildRequest(TFraming framing, TChannelSlot &slot)
{
    switch (framing) {
    case TFraming::Rtu: return BuildRtuRequest(slot);
    case TFraming::Ascii: return BuildAsciiRequest(slot);
    case TFraming::Tcp: return BuildTcpRequest(slot);
    }
    return {};
}

ParseResult ParseResponse(TFraming framing, TChannelSlot &slot, QByteArray &rx, TParseContext &ctx)
{
    switch (framing) {
    case TFraming::Rtu: return ParseRtuResponse(slot, rx, ctx);
    case TFraming::Ascii: return ParseAsciiResponse(slot, rx, ctx);
    case TFraming::Tcp: return ParseTcpResponse(slot, rx, ctx);
    }
    return {};
}
