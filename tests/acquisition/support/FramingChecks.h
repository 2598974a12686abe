#pragma once

#include "FramingSlot.h"
#include "ParseRecorder.h"

#include <QByteArray>
#include <QString>

#include <functional>

class ModbusPeer;

// Checks of a judged answer. Like QCOMPARE they return at the first mismatch.

// Status 0 with the raw value and the slot's type; the counter counted down
// from 0 and the panel left alone.
void checkGoodResult(const ParseResult &result, const ParseRecorder &report, int ioType, uint raw);
// Status 1 without a value; one error counted and exactly `message` shown.
void checkRefusedResult(const ParseResult &result, const ParseRecorder &report, const QString &message);
// The exception status; one error counted and `message` shown (nothing when it is null).
void checkExceptionResult(const ParseResult &result, const ParseRecorder &report, int status,
                          const QString &message);

// Table-driven cases shared by the framings: Add*Columns() declares the
// columns in a _data() function, the matching Check*Row() runs the current row.

// slave, function, offset, quantity (int), expected (QByteArray): the request bytes.
void addRequestColumns();
void checkRequestRow(Framing framing);

// Serial framings. function, ioType, offset (int), answer (QByteArray),
// withEcho (bool: the adapter hands the request back first), raw (uint).
void addGoodAnswerColumns();
void checkGoodAnswerRow(Framing framing);

// Serial framings, on a read slot. answer (QByteArray), withEcho (bool),
// status (int), message (QString, null for no panel text).
void addExceptionColumns();
void checkExceptionRow(Framing framing);
// The exception rows both serial framings judge alike, each answer made by
// `frame` from its hex bytes (slave, function, code) without the check.
void addSerialExceptionRows(const std::function<QByteArray(const QByteArray &hex)> &frame);

// Serial framings: answers refused with Status 1 and no write confirmed.
// function, ioType (int), answer (QByteArray), message (QString).
void addRefusedColumns();
void checkRefusedRow(Framing framing);
// The answers of each length whose check fails, each made by `badCheck` from
// its hex bytes.
void addSerialBadCheckRows(const std::function<QByteArray(const QByteArray &hex)> &badCheck);

// Serial framings: answers of no usable length leave the counter as it is.
// channel (QString), rx (QByteArray), messages (QStringList).
void addUnusableLengthColumns();
void checkUnusableLengthRow(Framing framing);

// Serial framings, on the write slot (value 100). answer (QByteArray),
// withEcho, doneBefore (bool), status (int), done (bool: writeDone afterwards).
void addWriteColumns();
void checkWriteRow(Framing framing);

// function, ioType, offset, status (int), raw (uint): one request to `peer`,
// read up to the good answer's length or `exceptionLength`. `adjust` may change
// the filled slot before the request is built; `slot` is left as parsed.
void addPeerColumns();
void checkPeerRow(Framing framing, const ModbusPeer &peer, int exceptionLength, ChannelSlot &slot,
                  const std::function<void(ChannelSlot &)> &adjust = {});

// Every length up to maxLength of every fill character on every kind of slot:
// the parser may only judge (Status 0 to highestStatus, no value unless good),
// never read past what arrived. makeRx turns a length and fill into what is
// received; without it that is the fill repeated.
void checkAnyLengthStaysInsideFrame(Framing framing, int maxLength, const QByteArray &fills, int highestStatus,
                                    const std::function<QByteArray(ChannelSlot &, int, char)> &makeRx = {});
