/*
 * Checks the TLS files of the settings, hands them to the MQTT client and explains a refused
 * broker certificate. tlsFilesProblem() reads the files beforehand, so that a fault is told by
 * file name rather than as a library error. BrokerTls::apply() then installs verifyChain() in the
 * client's TLS context; during the handshake it records the outcome in the object's fields, and
 * refusal() turns these into text. forget() has to run before each connection attempt, or a later
 * failure could be blamed on an earlier check.
 */
#include "acquisition/publish/BrokerTls.h"

#include <QDir>
#include <QFileInfo>

#include <mosquitto.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// The free function is a template argument, so the pointers need not store a deleter. It must
// return void: BIO_free_all fits, while BIO_free with its int result would not.
template <typename T, void (*Free)(T *)>
struct Freer {
    void operator()(T *item) const { Free(item); }
};
using Bio = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString existing(const char *fromEnvironment, const char *builtIn, bool folder)
{
    // A variable that is set but empty counts as unset. One that names a missing place gives an
    // empty result and does not fall back to the built-in path.
    const QByteArray set = qgetenv(fromEnvironment);
    const QString path = QFile::decodeName(set.isEmpty() ? QByteArray(builtIn) : set);
    const QFileInfo info(path);
    return (folder ? info.isDir() : info.isFile()) ? path : QString();
}

Bio openFile(const QString &path)
{
    return Bio(BIO_new_file(QFile::encodeName(path).constData(), "r"));
}

Certificate firstCertificate(const QString &path)
{
    // PEM blocks of other kinds are skipped, and in a bundle only the first certificate is read.
    // Null when the file does not open or holds none.
    Bio file = openFile(path);
    return Certificate(file ? PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

// Never asks for a pass phrase (OpenSSL's own prompt would wait on a terminal); notes that one was wanted.
int refusePassPhrase(char *, int, int, void *wanted)
{
    // The flag lets keyProblem() tell a protected key from a file without a key; both leave the
    // key null.
    if (wanted)
        *static_cast<bool *>(wanted) = true;
    return -1;
}

int noPassPhrase(char *, int, int, void *)
{
    // A length of zero answers OpenSSL at once, so that loading a protected key does not wait for
    // input on a terminal.
    return 0;
}

QString keyProblem(const PublishSettings &settings)
{
    bool passPhraseWanted = false;
    Bio file = openFile(settings.keyFile);
    const Key key(file ? PEM_read_bio_PrivateKey(file.get(), nullptr, refusePassPhrase, &passPhraseWanted) : nullptr);
    if (!key && passPhraseWanted)
        return QStringLiteral("The key file \"%1\" is protected by a pass phrase, which Kestrova cannot enter: "
                              "use a key without one.")
            .arg(shown(settings.keyFile));
    if (!key)
        return QStringLiteral("The key file \"%1\" holds no private key (PEM).").arg(shown(settings.keyFile));
    // tlsFilesProblem() has found a certificate in this file before it calls keyProblem().
    const Certificate certificate = firstCertificate(settings.certFile);
    if (X509_check_private_key(certificate.get(), key.get()) != 1)
        return QStringLiteral("The key file \"%1\" is not the key of the certificate \"%2\".")
            .arg(shown(settings.keyFile), shown(settings.certFile));
    return {};
}

QString dateText(const ASN1_TIME *time)
{
    tm parts{};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return QStringLiteral("?");
    // tm counts years from 1900 and months from 0: a tm_year of 99 and a tm_mon of 0 give 1999-01.
    return QStringLiteral("%1-%2-%3")
        .arg(parts.tm_year + 1900)
        .arg(parts.tm_mon + 1, 2, 10, QLatin1Char('0'))
        .arg(parts.tm_mday, 2, 10, QLatin1Char('0'));
}

} // namespace

SystemCaStore systemCaStore()
{
    return {existing(X509_get_default_cert_file_env(), X509_get_default_cert_file(), false),
            existing(X509_get_default_cert_dir_env(), X509_get_default_cert_dir(), true)};
}

QString tlsFilesProblem(const PublishSettings &settings)
{
    if (!settings.tls)
        return {};
    // An empty path means not set and passes. Readability is tested before content, so that a file
    // without access rights is not reported as holding no certificate.
    const auto unreadable = [](const QString &path) { return !path.isEmpty() && !QFileInfo(path).isReadable(); };
    if (unreadable(settings.caFile))
        return QStringLiteral("The CA file \"%1\" cannot be read.").arg(shown(settings.caFile));
    if (unreadable(settings.certFile))
        return QStringLiteral("The certificate file \"%1\" cannot be read.").arg(shown(settings.certFile));
    if (unreadable(settings.keyFile))
        return QStringLiteral("The key file \"%1\" cannot be read.").arg(shown(settings.keyFile));
    if (settings.caFile.isEmpty()) {
        const SystemCaStore system = systemCaStore();
        if (system.file.isEmpty() && system.folder.isEmpty())
            return QStringLiteral("No CA file is set and the system has no CA certificates: choose the CA file "
                                  "that signed the broker's certificate.");
    } else if (!firstCertificate(settings.caFile)) {
        return QStringLiteral("The CA file \"%1\" holds no certificate (PEM).").arg(shown(settings.caFile));
    }
    if (!settings.certFile.isEmpty() && !firstCertificate(settings.certFile))
        return QStringLiteral("The certificate file \"%1\" holds no certificate (PEM).").arg(shown(settings.certFile));
    if (!settings.keyFile.isEmpty() && !settings.certFile.isEmpty())
        return keyProblem(settings);
    return {};
}

QString BrokerTls::apply(mosquitto *client, const PublishSettings &settings)
{
    host = settings.host;
    forget();
    QByteArray caFile = QFile::encodeName(settings.caFile);
    QByteArray caFolder;
    if (settings.caFile.isEmpty()) {
        const SystemCaStore system = systemCaStore();
        caFile = QFile::encodeName(system.file);
        caFolder = QFile::encodeName(system.folder);
        trusted = QStringLiteral("the system's CAs");
    } else {
        trusted = QStringLiteral("the CA file \"%1\"").arg(shown(settings.caFile));
    }
    // The context is ours so that the chain check can be watched; the library
    // fills it from the files (again at each connection) and keeps a reference.
    SSL_CTX *context = SSL_CTX_new(TLS_client_method());
    if (!context)
        return QStringLiteral("TLS cannot be set up.");
    // This replaces OpenSSL's own chain check, so verifyChain() has to run it itself. The context
    // keeps the pointer to this object.
    SSL_CTX_set_cert_verify_callback(context, &BrokerTls::verifyChain, this);
    // Without this option the library would take the context as it is and not load the files into
    // it.
    mosquitto_int_option(client, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 1);
    mosquitto_void_option(client, MOSQ_OPT_SSL_CTX, context);
    // Drops only the reference made here; the library's own keeps the context alive.
    SSL_CTX_free(context);

    const QByteArray cert = QFile::encodeName(settings.certFile);
    const QByteArray key = QFile::encodeName(settings.keyFile);
    // The pointers reach into the byte arrays above, which must live until the call returns. Null
    // tells the library that a file is not given.
    const auto orNull = [](const QByteArray &text) { return text.isEmpty() ? nullptr : text.constData(); };
    const int rc = mosquitto_tls_set(client, orNull(caFile), orNull(caFolder), orNull(cert), orNull(key), noPassPhrase);
    if (rc != MOSQ_ERR_SUCCESS)
        return QStringLiteral("The TLS files were refused: %1.").arg(QString::fromUtf8(mosquitto_strerror(rc)));
    return {};
}

void BrokerTls::forget()
{
    checked = false;
    passed = false;
    errorCode = X509_V_OK;
    certificateDates.clear();
}

int BrokerTls::verifyChain(X509_STORE_CTX *store, void *self)
{
    auto *me = static_cast<BrokerTls *>(self);
    // The result goes back unchanged, so watching the check does not alter whether the handshake
    // goes on.
    const int result = X509_verify_cert(store);
    me->checked = true;
    me->passed = result == 1;
    me->errorCode = X509_STORE_CTX_get_error(store);
    if (const X509 *certificate = X509_STORE_CTX_get_current_cert(store))
        me->certificateDates = QStringLiteral("valid from %1 to %2")
                                   .arg(dateText(X509_get0_notBefore(certificate)),
                                        dateText(X509_get0_notAfter(certificate)));
    return result;
}

QString BrokerTls::refusal(bool hostNameRefused) const
{
    // Empty also when the connection failed before any certificate was checked, so that
    // failureText() goes on to look for another cause.
    if (!checked || passed)
        return {};
    // The library checks the name itself and then leaves no code of its own.
    if (hostNameRefused)
        return QStringLiteral("the broker's certificate is not made out for %1").arg(host);
    switch (errorCode) {
    // A failed check without an error code comes from the library's name check, so this case
    // catches it even for certificateRefused(), which passes false.
    case X509_V_OK:
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return QStringLiteral("the broker's certificate is not made out for %1").arg(host);
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QStringLiteral("the broker's certificate has expired (%1)").arg(certificateDates);
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QStringLiteral("the broker's certificate is not valid yet (%1)").arg(certificateDates);
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return QStringLiteral("the broker's certificate is self-signed, not signed by %1").arg(trusted);
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return QStringLiteral("the broker's certificate is not signed by %1").arg(trusted);
    default:
        break;
    }
    return QStringLiteral("the broker's certificate was refused: %1")
        .arg(QString::fromUtf8(X509_verify_cert_error_string(errorCode)));
}
