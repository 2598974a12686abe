#include "acquisition/modbus/AnswerSpan.h"

qsizetype answerStartAfterEcho(const QByteArray &request, const QByteArray &rx, bool answerMayRepeat, bool &unsure)
{
    unsure = false;
    if (rx.size() > request.size() && rx.startsWith(request))
        return request.size();
    if (answerMayRepeat)
        return 0;
    if (request.startsWith(rx)) {
        unsure = true; // the echo so far, or the first bytes of an answer that looks like it
        return request.size();
    }
    return 0;
}
