#pragma once

#include "tests/fuzz/FuzzTarget.h"

#include <span>

// What the fuzz targets feed with arbitrary bytes: everything a slave, a line
// or a file can hand to Kestrova. None of them may crash, hang or trip a
// sanitizer, whatever the bytes. The libFuzzer programs call them, and the
// normal tests replay every input a fuzzer once found harmful.

// The first bytes choose the slot (function, value type, offset, expected
// length); the rest is the answer.
void fuzzRtuAnswer(QByteArrayView data);
void fuzzAsciiAnswer(QByteArrayView data);
void fuzzTcpAnswer(QByteArrayView data);
// A conf.ini or channel file: loaded, read, changed and written back, and its
// values read as semicolon lists.
void fuzzValueFile(QByteArrayView data);
// A data log file, read with either decimal separator.
void fuzzDataLog(QByteArrayView data);

std::span<const FuzzTarget> fuzzTargets();
