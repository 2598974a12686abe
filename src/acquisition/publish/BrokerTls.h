#pragma once

#include "config/PublishSettings.h"

#include <QString>

struct mosquitto;
typedef struct x509_store_ctx_st X509_STORE_CTX;

// TLS towards the broker. Which CAs are trusted: the CA file of the settings, or
// the system's as OpenSSL finds them (SSL_CERT_FILE and SSL_CERT_DIR, else its
// built-in places), handed to the client library as a file and a folder so that
// every reconnect loads them again. The certificate and key files are checked
// before they are used, and a broker certificate that is refused is told by its
// fault: the name, the dates or the CA.

// The system's CA file and folder; each empty when it does not exist.
struct SystemCaStore {
    QString file;
    QString folder;
};
SystemCaStore systemCaStore();

// Why the TLS files of the settings cannot be used (not readable, not a
// certificate, not a key, a key of another certificate, a key behind a pass
// phrase, no CA at all), or an empty text. Empty without TLS.
QString tlsFilesProblem(const PublishSettings &settings);

// The TLS of one client. Its checks keep what they found: the object must
// outlive the client it was applied to.
class BrokerTls {
public:
    // Sets up TLS on the client as the settings ask; an empty text, or why not.
    QString apply(mosquitto *client, const PublishSettings &settings);
    // Before a connection attempt: forgets the last check.
    void forget();
    // Why the broker's certificate was refused in the last handshake, or empty.
    // hostNameRefused: the client library refused the name itself (its log says so).
    QString refusal(bool hostNameRefused) const;

private:
    static int verifyChain(X509_STORE_CTX *store, void *self);

    QString host;
    QString trusted;
    bool checked = false;
    bool passed = false;
    int errorCode = 0;
    QString certificateDates;
};
