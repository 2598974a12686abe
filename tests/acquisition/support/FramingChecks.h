#pragma once

#include "tests/acquisition/support/FramingSlot.h"
#include "tests/acquisition/support/ParseRecorder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class ModbusPeer;

// Every status a parser may give.
inline const QList<ParseStatus> AllStatuses = {
    ParseStatus::Good,      ParseStatus::NoAnswer,       ParseStatus::ChecksumError,         ParseStatus::InvalidAnswer,
    ParseStatus::Exception, ParseStatus::OtherException, ParseStatus::ExceptionChecksumError,
};

// Checks of a judged answer. Like QCOMPARE they return at the first mismatch.

// Good with the raw value and the slot's type; the counter counted down
// from 0 and the panel left alone.
void checkGoodResult(const ParseResult &result, const ParseRecorder &report, ValueType ioType, quint64 raw);
// Refused with `status` and without a value; one error counted and exactly `message` shown.
void checkRefusedResult(const ParseResult &result, const ParseRecorder &report, ParseStatus status,
                        const QString &message);
// The exception status; one error counted and `message` shown (nothing when it is null).
void checkExceptionResult(const ParseResult &result, const ParseRecorder &report, ParseStatus status,
                          const QString &message);

// Table-driven cases shared by the framings: Add*Columns() declares the
// columns in a _data() function, the matching Check*Row() runs the current row.
// Functions are given by their Modbus codes, value types by their stored numbers.

// slave, function, offset, quantity (int), expected (QByteArray): the request bytes.
void addRequestColumns();
void checkRequestRow(FramingKind framing);

// Serial framings. function, ioType, offset (int), answer (QByteArray),
// withEcho (bool: the adapter hands the request back first), raw (uint).
void addGoodAnswerColumns();
void checkGoodAnswerRow(FramingKind framing);

// Serial framings, on a read slot. answer (QByteArray), withEcho (bool),
// status (ParseStatus), message (QString, null for no panel text).
void addExceptionColumns();
void checkExceptionRow(FramingKind framing);
// The exception rows both serial framings judge alike, each answer made by
// `frame` from its hex bytes (slave, function, code) without the check.
void addSerialExceptionRows(const std::function<QByteArray(const QByteArray &hex)> &frame);

// Serial framings: refused answers, no write confirmed.
// function, ioType (int), answer (QByteArray), status (ParseStatus), message (QString).
void addRefusedColumns();
void checkRefusedRow(FramingKind framing);
// The answers of each length whose check fails, each made by `badCheck` from
// its hex bytes.
void addSerialBadCheckRows(const std::function<QByteArray(const QByteArray &hex)> &badCheck);

// Serial framings: answers of no usable length leave the counter as it is.
// channel (QString), rx (QByteArray), messages (QStringList).
void addUnusableLengthColumns();
void checkUnusableLengthRow(FramingKind framing);

// Serial framings, on the write slot (value 100). answer (QByteArray),
// withEcho, doneBefore (bool), status (ParseStatus), done (bool: writeDone afterwards).
void addWriteColumns();
void checkWriteRow(FramingKind framing);

// Every framing, on the write slot at offset 20: a write of each kind built in
// the framing's form and its answer judged, the answer given as its PDU after
// the slave id in hex (function, address, value or count; or an exception).
// function (int), data (QByteArray hex: the value of a single write, the
// registers of a multiple one), answer (QByteArray hex), withEcho (bool),
// status (ParseStatus), done (bool: writeDone afterwards).
void addWriteKindColumns();
void addWriteKindRows();
void checkWriteKindRow(FramingKind framing);

// function, ioType, offset (int), status (ParseStatus), raw (uint): one request to `peer`,
// read up to the good answer's length or `exceptionLength`. `adjust` may change
// the filled slot before the request is built; `slot` is left as parsed.
void addPeerColumns();
void checkPeerRow(FramingKind framing, const ModbusPeer &peer, int exceptionLength, ChannelSlot &slot,
                  const std::function<void(ChannelSlot &)> &adjust = {});

// Every length up to maxLength of every fill character on every kind of slot:
// the parser may only judge (one of `statuses`, no value unless good), never
// read past what arrived. makeRx turns a length and fill into what is
// received; without it that is the fill repeated.
void checkAnyLengthStaysInsideFrame(FramingKind framing, int maxLength, const QByteArray &fills,
                                    const QList<ParseStatus> &statuses,
                                    const std::function<QByteArray(ChannelSlot &, int, char)> &makeRx = {});
