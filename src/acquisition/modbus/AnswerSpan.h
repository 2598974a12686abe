#pragma once

#include <QByteArray>

// Where a serial framing's answer lies in the bytes received so far: the
// framings find it in what has arrived after their request (an adapter's echo
// of the request and stray bytes before the frame are passed over), so that a
// complete answer is taken the moment its last byte is in.
struct AnswerSpan {
    qsizetype start = 0;
    qsizetype length = 0; // 0 while the answer is not complete
    // The answer is the request byte for byte, as the answer of a single write
    // is; an adapter's echo of the request looks the same, and the slave's own
    // answer may still follow it.
    bool repeatsRequest = false;

    bool isComplete() const { return length > 0; }
};

// Where the answer may start: after an adapter's echo of the request. Bytes that
// may still become that echo leave `unsure` set, and the caller waits for more.
// A write's answer repeats its request, so exactly the request is taken as the
// answer when `answerMayRepeat` (the echo is passed over only when more follows).
qsizetype answerStartAfterEcho(const QByteArray &request, const QByteArray &rx, bool answerMayRepeat, bool &unsure);
