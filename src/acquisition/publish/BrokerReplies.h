#pragma once

#include <QString>

// What the broker and the client library answer, in the operator's words. The
// codes of a connection refusal depend on the protocol spoken: MQTT 3.1.1's
// return codes (1 to 5) or MQTT 5's reason codes (128 and up).

// Why the broker refused the connection.
QString connectRefusalText(int code, bool mqtt5);
// A refusal that another try cannot mend before the operator changes something.
bool isLastingConnectRefusal(int code, bool mqtt5);
// The broker answered the CONNECT of MQTT 5 as a broker of an older protocol.
bool isOlderProtocolBroker(int code);

// A PUBACK or PUBREC reason code of MQTT 5 that refuses the message.
bool isPublishRefusal(int reasonCode);
QString publishRefusalText(int reasonCode);

// Why the client library will not send a message at all (a topic that is no
// valid UTF-8, a message too large); empty for a code that only says the
// connection is not there to send it now.
QString messageRefusalText(int libraryCode);
