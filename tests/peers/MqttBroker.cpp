#include "tests/peers/MqttBroker.h"

#include "tests/peers/TestPeers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

bool run(const QString &program, const QStringList &arguments, const QString &folder, QString &error)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

QString currentUser()
{
    const passwd *entry = getpwuid(getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

} // namespace

std::unique_ptr<MqttBroker> MqttBroker::start(const BrokerOptions &options)
{
    std::unique_ptr<MqttBroker> broker(new MqttBroker);
    broker->tcpPort = ModbusPeer::freeTcpPort();
    if (!broker->folder.isValid()) {
        broker->error = QStringLiteral("no temporary folder");
        return broker;
    }
    if ((options.tls && !broker->makeCertificates(options.certificate)) || !broker->writeConfig(options))
        return broker;
    broker->ready = broker->startProcess();
    return broker;
}

MqttBroker::~MqttBroker()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(3000);
    }
}

QString MqttBroker::caFile() const
{
    return folder.filePath(QStringLiteral("ca.crt"));
}

QString MqttBroker::foreignCaFile() const
{
    return folder.filePath(QStringLiteral("foreign-ca.crt"));
}

QString MqttBroker::clientCertificateFile() const
{
    return folder.filePath(QStringLiteral("client.crt"));
}

QString MqttBroker::clientKeyFile() const
{
    return folder.filePath(QStringLiteral("client.key"));
}

QString MqttBroker::lockedClientKeyFile() const
{
    return folder.filePath(QStringLiteral("client-locked.key"));
}

QString MqttBroker::foreignKeyFile() const
{
    return folder.filePath(QStringLiteral("foreign-ca.key"));
}

bool MqttBroker::makeCertificates(BrokerOptions::Certificate certificate)
{
    using Certificate = BrokerOptions::Certificate;
    const QString dir = folder.path();
    const QStringList ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    QFile extensions(folder.filePath("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    const bool wrongName = certificate == Certificate::WrongName;
    extensions.write(wrongName ? "subjectAltName=DNS:broker.elsewhere.example\n" : "subjectAltName=IP:127.0.0.1\n");
    extensions.close();
    const QString serverName = wrongName ? QStringLiteral("/CN=broker.elsewhere.example") : QStringLiteral("/CN=127.0.0.1");
    // A negative number of days makes a certificate that expired before it was made.
    const QString days = certificate == Certificate::Expired ? QStringLiteral("-1") : QStringLiteral("2");
    const bool authorities =
        run("openssl", QStringList{"req", "-x509"} + ecKey + QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj", "/CN=Kestrova Test CA"}, dir, error)
        && run("openssl", QStringList{"req", "-x509"} + ecKey + QStringList{"-keyout", "foreign-ca.key", "-out", "foreign-ca.crt", "-days", "2", "-subj", "/CN=Someone Else"}, dir, error);
    if (!authorities)
        return false;
    const bool server = certificate == Certificate::SelfSigned
        ? run("openssl", QStringList{"req", "-x509"} + ecKey + QStringList{"-keyout", "server.key", "-out", "server.crt", "-days", "2", "-subj", serverName, "-addext", "subjectAltName=IP:127.0.0.1"}, dir, error)
        : run("openssl", QStringList{"req"} + ecKey + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", serverName}, dir, error)
            && run("openssl", {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                               "-out", "server.crt", "-days", days, "-extfile", "server.ext"}, dir, error);
    return server
        && run("openssl", QStringList{"req"} + ecKey + QStringList{"-keyout", "client.key", "-out", "client.csr", "-subj", "/CN=kestrova-test"}, dir, error)
        && run("openssl", {"x509", "-req", "-in", "client.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                           "-out", "client.crt", "-days", "2"}, dir, error)
        && run("openssl", {"pkey", "-in", "client.key", "-out", "client-locked.key", "-aes256", "-passout", "pass:plant"},
               dir, error);
}

bool MqttBroker::writeConfig(const BrokerOptions &options)
{
    QStringList lines = {
        QStringLiteral("listener %1 127.0.0.1").arg(tcpPort),
        QStringLiteral("persistence true"),
        QStringLiteral("persistence_location %1/").arg(folder.path()),
        QStringLiteral("max_queued_messages 1000000"),
        QStringLiteral("log_dest file %1").arg(folder.filePath("broker.log")),
        QStringLiteral("log_type all"),
        QStringLiteral("connection_messages true"),
    };
    const QString user = currentUser();
    if (!user.isEmpty())
        lines << QStringLiteral("user %1").arg(user);
    if (options.tls) {
        lines << QStringLiteral("cafile %1").arg(caFile()) << QStringLiteral("certfile %1").arg(folder.filePath("server.crt"))
              << QStringLiteral("keyfile %1").arg(folder.filePath("server.key"));
        if (options.clientCertificates)
            lines << QStringLiteral("require_certificate true");
    }
    if (!options.acl.isEmpty()) {
        QFile acl(folder.filePath("acl"));
        if (!acl.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("cannot write the access control list");
            return false;
        }
        acl.write(options.acl.join(QLatin1Char('\n')).toUtf8() + '\n');
        lines << QStringLiteral("acl_file %1").arg(acl.fileName());
    }
    if (options.user.isEmpty()) {
        lines << QStringLiteral("allow_anonymous true");
    } else {
        const QString passwords = folder.filePath("passwords");
        if (!run("mosquitto_passwd", {"-b", "-c", passwords, options.user, options.password}, folder.path(), error))
            return false;
        lines << QStringLiteral("allow_anonymous false") << QStringLiteral("password_file %1").arg(passwords);
    }
    lines << options.config;
    QFile config(folder.filePath("mosquitto.conf"));
    if (!config.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write the broker configuration");
        return false;
    }
    config.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    return true;
}

bool MqttBroker::startProcess()
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    endWithTestProgram(process);
    process.start(QStringLiteral("mosquitto"), {"-c", folder.filePath("mosquitto.conf")});
    if (!process.waitForStarted(5000)) {
        error = QStringLiteral("mosquitto does not start: ") + process.errorString();
        return false;
    }
    QFile::remove(folder.filePath("broker.log"));
    probePorts.clear();
    // Busy machines start slowly: wait until the port takes a connection.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (process.state() == QProcess::NotRunning) {
            error = QStringLiteral("mosquitto ended: ") + logText();
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(tcpPort));
        if (probe.waitForConnected(200)) {
            probePorts.insert(probe.localPort());
            probe.abort();
            return true;
        }
        QThread::msleep(50);
    }
    error = QStringLiteral("mosquitto does not listen on %1: %2").arg(tcpPort).arg(logText());
    return false;
}

void MqttBroker::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(3000);
    }
    ready = false;
}

bool MqttBroker::restart()
{
    stop();
    ready = startProcess();
    return ready;
}

int MqttBroker::connectionCount()
{
    // The probes of startProcess do not count, whether the broker logged them or not.
    static const QRegularExpression newConnection(QStringLiteral("New connection from [0-9.]+:(\\d+) "));
    int count = 0;
    for (const QRegularExpressionMatch &match : newConnection.globalMatch(logText())) {
        if (!probePorts.contains(quint16(match.captured(1).toUInt())))
            ++count;
    }
    return count;
}

QString MqttBroker::logText()
{
    QFile file(folder.filePath("broker.log"));
    if (file.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(file.readAll() + process.readAll());
    return QString::fromLocal8Bit(process.readAll());
}
