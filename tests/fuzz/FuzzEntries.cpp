#include "tests/fuzz/FuzzEntries.h"

#include "acquisition/modbus/CombinedAnswer.h"
#include "acquisition/modbus/FormatValue.h"
#include "acquisition/modbus/Framing.h"
#include "acquisition/modbus/TcpFraming.h"
#include "acquisition/polling/AnswerTally.h"
#include "acquisition/polling/ChannelSlot.h"
#include "config/ListKey.h"
#include "config/ValueFile.h"
#include "config/datalog/DataLogReader.h"

#include <QString>

#include <atomic>
#include <iterator>

namespace {

constexpr ModbusFunction Functions[] = {ModbusFunction::ReadCoils,          ModbusFunction::ReadHoldingRegisters,
                                        ModbusFunction::ReadInputRegisters, ModbusFunction::WriteSingleRegister,
                                        ModbusFunction::ReadDiscreteInputs, ModbusFunction::ReadHoldingRegisters,
                                        ModbusFunction::ReadInputRegisters, ModbusFunction::WriteSingleRegister};

// The register write where the inputs kept from earlier have it (7), the other
// types after it; 15 comes round to the first.
constexpr ValueType Types[] = {
    ValueType::S16, ValueType::U16, ValueType::S32, ValueType::U32, ValueType::F32,
    ValueType::U32LowWordFirst, ValueType::S32LowWordFirst, ValueType::RegisterWrite, ValueType::S64,
    ValueType::U64, ValueType::F64, ValueType::F32LowWordFirst, ValueType::S64LowWordFirst,
    ValueType::U64LowWordFirst, ValueType::F64LowWordFirst,
};

// Byte 0: function (bits 0, 1 and 7), value type (bits 2 to 5), byte swap
// (bit 6); byte 1: offset; byte 2: expected answer length; byte 3: transaction
// id. Missing bytes are 0.
struct FuzzInput {
    explicit FuzzInput(QByteArrayView data)
    {
        const auto at = [&](qsizetype i) { return i < data.size() ? uint8_t(data[i]) : uint8_t(0); };
        slot.channelName = QStringLiteral("Fuzz");
        slot.slaveId = 1;
        slot.function = Functions[(at(0) & 3) | (at(0) >> 7) << 2];
        slot.ioType = Types[((at(0) >> 2) & 15) % std::size(Types)];
        slot.byteSwap = (at(0) >> 6) & 1;
        slot.quantity = registerCount(slot.ioType);
        slot.offset = int8_t(at(1)); // negative offsets too: the coil shift must stay defined
        slot.responseLength = at(2);
        slot.transactionId = at(3);
        answer = data.size() > 4 ? data.sliced(4).toByteArray() : QByteArray();
    }

    // The answer judged by the framing and taken as the worker takes it: a serial
    // framing's answer as found in the bytes (the answer alone) and the bytes as a
    // whole (what a time-out takes). The sample is made for every result, as the
    // worker does for a good one.
    void judge(FramingKind kind)
    {
        const Framing &framing = framingFor(kind);
        if (framing.findAnswer) {
            const AnswerSpan span = framing.findAnswer(framing.buildRequest(slot, 0), answer);
            if (span.isComplete())
                judgeBytes(framing, answer.mid(span.start, span.length));
        }
        judgeBytes(framing, answer);
    }

    void judgeBytes(const Framing &framing, const QByteArray &bytes)
    {
        const ParseResult result = framing.parseAnswer(slot, bytes);
        if (const std::optional<QString> text = tallyAnswer(slot, framing, result, errorCount))
            lastMessage = *text;
        for (int format = 0; format <= 6; ++format)
            (void)decodeSample(1, result.raw, result.type, format, QLatin1Char(','));
        judgeCombined(framing);
    }

    // The same bytes as the answer to a combined read of the slot's span and
    // three registers (or coils) behind it; a good one is shared out to the slot.
    void judgeCombined(const Framing &framing)
    {
        ChannelSlot request;
        request.slaveId = slot.slaveId;
        request.function = slot.function;
        request.offset = slot.offset;
        request.quantity = slot.quantity + 3;
        request.responseLength = slot.responseLength;
        request.transactionId = slot.transactionId;
        const CombinedAnswer combined = judgeCombinedAnswer(framing, request, answer);
        if (combined.status == ParseStatus::Good)
            (void)framing.parseAnswer(slot, channelAnswer(framing, slot, request, combined.data));
    }

    ChannelSlot slot;
    QByteArray answer;
    std::atomic<int> errorCount{0};
    QString lastMessage;
};

} // namespace

void fuzzRtuAnswer(QByteArrayView data)
{
    FuzzInput input(data);
    input.judge(FramingKind::Rtu);
}

void fuzzAsciiAnswer(QByteArrayView data)
{
    FuzzInput input(data);
    input.judge(FramingKind::Ascii);
}

void fuzzTcpAnswer(QByteArrayView data)
{
    FuzzInput input(data);
    // What the worker looks at while it waits: the announced length and the id.
    (void)tcpAnswerLength(input.answer.left(TcpHeaderLength));
    (void)isEarlierTcpAnswer(input.answer, uint16_t(input.slot.transactionId));
    input.judge(FramingKind::ModbusTcp);
}

void fuzzValueFile(QByteArrayView data)
{
    ValueFile file;
    file.parse(data);
    for (const QString &line : file.lines()) {
        const QString name = line.section(QLatin1Char('='), 0, 0);
        (void)parseListValue(file.value(name));
        file.setValue(name + QStringLiteral("x"), file.value(name));
    }
    file.setValue(QStringLiteral("DEVICES"), QStringLiteral("COM3;"));
    (void)file.toBytes();
}

void fuzzDataLog(QByteArrayView data)
{
    (void)parseDataLog(data, QLatin1Char('.'));
    (void)parseDataLog(data, QLatin1Char(','));
}

std::span<const FuzzTarget> fuzzTargets()
{
    static const FuzzTarget targets[] = {
        {"rtu_answer", fuzzRtuAnswer},   {"ascii_answer", fuzzAsciiAnswer}, {"tcp_answer", fuzzTcpAnswer},
        {"value_file", fuzzValueFile},   {"data_log", fuzzDataLog},
    };
    return targets;
}
