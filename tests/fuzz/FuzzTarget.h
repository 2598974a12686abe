#pragma once

#include <QByteArrayView>

// One libFuzzer target: a function fed with arbitrary bytes.
struct FuzzTarget {
    const char *name; // also the folder of its seeds and crashers below tests/fuzz
    void (*run)(QByteArrayView data);
};
