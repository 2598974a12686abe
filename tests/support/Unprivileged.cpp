#include "tests/support/Unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

namespace Unprivileged {

namespace {

constexpr uid_t Nobody = 65534;
constexpr int RunTimeoutMs = 120000;

// A folder that belongs to nobody and to no one else.
bool makeOwnedFolder(const QString &path)
{
    return QDir().mkpath(path) && ::chown(QFile::encodeName(path).constData(), Nobody, Nobody) == 0 &&
           ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

Run impossible(const QString &why)
{
    Run run;
    run.output = why;
    return run;
}

} // namespace

bool fileModesBind()
{
    QTemporaryFile probe;
    if (!probe.open())
        return true;
    probe.close();
    if (!probe.setPermissions(QFileDevice::Permissions()))
        return true;
    QFile forbidden(probe.fileName());
    const bool opened = forbidden.open(QIODevice::ReadOnly);
    probe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return !opened;
}

Run runCurrentTestAsNobody()
{
    if (::geteuid() != 0)
        return impossible(QStringLiteral("file modes do not bind this user, and only root can become another"));
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return impossible(QStringLiteral("setpriv (util-linux) is not installed"));

    // The build folder may be closed to other users: the child runs a copy of its own.
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString program = home + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (!root.isValid() || ::chmod(QFile::encodeName(root.path()).constData(), 0755) != 0 || !makeOwnedFolder(home) ||
        !makeOwnedFolder(home + QStringLiteral("/runtime")) ||
        !QFile::copy(QCoreApplication::applicationFilePath(), program) ||
        ::chown(QFile::encodeName(program).constData(), Nobody, Nobody) != 0)
        return impossible(QStringLiteral("no folder for the unprivileged run could be prepared"));

    QString test = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *row = QTest::currentDataTag())
        test += QLatin1Char(':') + QString::fromLocal8Bit(row);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("TMPDIR"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QString::fromLatin1(ChildMarker), QStringLiteral("1"));
    environment.remove(QStringLiteral("KESTROVA_HOME"));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(home);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=%1").arg(Nobody), QStringLiteral("--regid=%1").arg(Nobody),
                          QStringLiteral("--clear-groups"), QStringLiteral("--"), program, test});
    if (!child.waitForStarted())
        return impossible(QStringLiteral("setpriv could not be started: %1").arg(child.errorString()));
    Run run;
    const bool ended = child.waitForFinished(RunTimeoutMs);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    // setpriv itself failed to start the copy (a temporary folder mounted noexec, say).
    if (ended && (child.exitCode() == 126 || child.exitCode() == 127) && output.startsWith(QStringLiteral("setpriv:")))
        return impossible(output.trimmed());
    const bool clean = ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (clean && output.contains(QStringLiteral("SKIP   : ")))
        run.outcome = Run::Outcome::Skipped;
    else if (clean && output.contains(QStringLiteral("PASS   : ")))
        run.outcome = Run::Outcome::Passed;
    else
        run.outcome = Run::Outcome::Failed;
    run.output = QStringLiteral("as nobody: %1 %2%3\n%4")
                     .arg(program, test,
                          ended ? QString() : QStringLiteral(" (did not end within %1 s)").arg(RunTimeoutMs / 1000),
                          output);
    return run;
}

} // namespace Unprivileged
