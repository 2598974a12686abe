// Makes the Debian package from the build, unpacks it into a temporary root and
// checks what an installation gets: the files, the package's dependencies, the
// desktop entry and metainfo, and that the installed programs start.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QHash>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Names the metainfo file only. The desktop entry is called Kestrova.desktop, so its path must not
// be built from this id.
const QString AppId = QStringLiteral("example.kestrova.Kestrova");

// exitCode is -1 unless the program ended by itself. No normal exit on Linux gives that value
// (they run from 0 to 255), so comparing with 0 also catches crashes and timeouts.
struct Run {
    int exitCode = -1;
    QString output;
};

// Blocks until the program ends and hands the result back, because QVERIFY only returns from the
// function it stands in and here the calling slot has to stop. Standard error is merged into
// output, so a failing check can show the program's own message.
Run run(const QString &program, const QStringList &arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false for a program that could not be started, so a missing tool gives the same -1 and
    // message as a timeout.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {-1, QStringLiteral("%1 did not finish").arg(program)};
    }
    // The exit code means nothing after a crash, so that case becomes -1 too.
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, QString::fromLocal8Bit(process.readAll())};
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void holdsFile_data();
    void holdsFile();
    void control_data();
    void control();
    void dependsOnTheLibrariesItLinks_data();
    void dependsOnTheLibrariesItLinks();
    void desktopEntry();
    void metainfoIsValid();
    void iconIsScalable();
    void installedProgramStarts();
    void installedSimulatorRuns();
    void installedLoggerChecks();
    void unitVerifies_data();
    void unitVerifies();
    void maintainerScriptsMakeTheServiceUser();

private:
    // Takes paths without a leading slash: QDir::filePath() returns an absolute path unchanged,
    // which would name the machine's own file and not the unpacked one. Usable only after
    // initTestCase() has set root.
    QString installed(const QString &path) const { return root.filePath(path); }

    QTemporaryDir work;
    QDir root;
    QString deb;
};

// Qt Test calls this slot first and skips the others if it fails, so they can rely on deb and
// root.
void TestPackage::initTestCase()
{
    QVERIFY(work.isValid());
    const QString out = work.filePath(QStringLiteral("out"));
    // The macros must be string literals, or they could not be joined with /CPackConfig.cmake. -B
    // sends the package to a folder inside work that no earlier build has filled, which is why
    // exactly one .deb is expected. Packing gets 240 s where run() normally allows 60.
    const Run pack = run(QStringLiteral(KESTROVA_CPACK_COMMAND),
                         {QStringLiteral("--config"), QStringLiteral(KESTROVA_BINARY_DIR "/CPackConfig.cmake"),
                          QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out},
                         240000);
    QVERIFY2(pack.exitCode == 0, qPrintable(pack.output));
    const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    deb = QDir(out).filePath(debs.first());

    root.setPath(work.filePath(QStringLiteral("root")));
    // -x only unpacks the file tree: no maintainer script runs and dpkg does not register the
    // package, so the test needs no root rights.
    const Run unpack = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root.path()});
    QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.output));
}

void TestPackage::holdsFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("program") << "usr/bin/kestrova";
    QTest::newRow("simulator") << "usr/bin/kestrova-sim";
    QTest::newRow("exporter") << "usr/bin/kestrova-export";
    QTest::newRow("logger") << "usr/bin/kestrova-logger";
    QTest::newRow("system unit") << "usr/lib/systemd/system/kestrova-logger.service";
    QTest::newRow("user unit") << "usr/lib/systemd/user/kestrova-logger.service";
    QTest::newRow("desktop entry") << "usr/share/applications/Kestrova.desktop";
    QTest::newRow("icon") << "usr/share/icons/hicolor/scalable/apps/kestrova.svg";
    QTest::newRow("metainfo") << "usr/share/metainfo/" + AppId + ".metainfo.xml";
    QTest::newRow("quick guide") << "usr/share/kestrova/QuickGuide.pdf";
}

void TestPackage::holdsFile()
{
    QFETCH(QString, path);
    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile(), qPrintable(path));
    QVERIFY(file.size() > 0);
    if (path.startsWith(QLatin1String("usr/bin/")))
        QVERIFY(file.isExecutable());
}

void TestPackage::control_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("name") << "Package" << "kestrova";
    // Compared to the letter: if KESTROVA_VERSION were 1.2.0, a package version of 1.2.0-1 would
    // fail.
    QTest::newRow("version") << "Version" << KESTROVA_VERSION;
    QTest::newRow("section") << "Section" << "electronics";
}

void TestPackage::control()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    // Asked for a single field, dpkg-deb prints the value without the field's name; trimmed()
    // drops the line end.
    const Run fieldRun = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, field});
    QCOMPARE(fieldRun.exitCode, 0);
    QCOMPARE(fieldRun.output.trimmed(), value);
}

void TestPackage::dependsOnTheLibrariesItLinks_data()
{
    QTest::addColumn<QString>("package");
    for (const char *name : {"libqt6widgets6", "libqt6serialport6", "libqt6network6", "libmodbus5", "libqcustomplot2.1-qt6"})
        QTest::newRow(name) << name;
}

void TestPackage::dependsOnTheLibrariesItLinks()
{
    QFETCH(QString, package);
    const Run depends = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    QCOMPARE(depends.exitCode, 0);
    // Finds whole package names only: libmodbus5 matches in "libc6, libmodbus5, adduser" through
    // the space before and the comma after it, but libmodbus5-dev does not match. The $ also
    // matches before a final line end, so the last package in the list counts.
    QVERIFY2(depends.output.contains(QRegularExpression(QStringLiteral("(^|[ ,])%1( |,|$)").arg(package))),
             qPrintable(depends.output));
}

void TestPackage::desktopEntry()
{
    const QString path = installed(QStringLiteral("usr/share/applications/Kestrova.desktop"));
    const Run validate = run(QStringLiteral("desktop-file-validate"), {path});
    // The validator can print hints and still exit with 0, so its output has to be empty as well.
    QVERIFY2(validate.exitCode == 0 && validate.output.trimmed().isEmpty(), qPrintable(validate.output));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> entry;
    // equals > 0 leaves out lines without = (-1), such as group headers, and lines with an empty
    // key (0). In Exec=kestrova it is 4, which gives the key Exec and the value from position 5
    // on. All groups share the hash, and a repeated key keeps its last value.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0)
            entry.insert(line.left(equals), line.mid(equals + 1));
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("kestrova"));
    QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral("kestrova"));
    const QStringList categories = entry.value(QStringLiteral("Categories")).split(QLatin1Char(';'));
    QVERIFY(categories.contains(QStringLiteral("Utility")));
    QVERIFY(categories.contains(QStringLiteral("Engineering")));
}

void TestPackage::metainfoIsValid()
{
    const QString path = installed(QStringLiteral("usr/share/metainfo/") + AppId + QStringLiteral(".metainfo.xml"));
    // --no-net keeps the result independent of whether links in the file can be reached.
    const Run validate = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), path});
    QVERIFY2(validate.exitCode == 0, qPrintable(validate.output));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Raising KESTROVA_VERSION needs a matching release entry in the metainfo. The text is
    // searched, not parsed, so version has to be the first attribute of the tag.
    QVERIFY(text.contains("<release version=\"" KESTROVA_VERSION "\""));
    QVERIFY(text.contains("<launchable type=\"desktop-id\">Kestrova.desktop</launchable>"));
}

void TestPackage::iconIsScalable()
{
    QSvgRenderer icon(installed(QStringLiteral("usr/share/icons/hicolor/scalable/apps/kestrova.svg")));
    QVERIFY(icon.isValid());
    QCOMPARE(icon.defaultSize(), QSize(256, 256));
}

void TestPackage::installedProgramStarts()
{
    // Everything the program keeps goes into the temporary folder.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    // A runtime folder must be open to its owner only, and mkpath() leaves the mode to the umask.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Starts from the system environment so that PATH and the like stay, then redirects the
    // folders. The offscreen platform lets a window open without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KESTROVA_HOME"), home.filePath(QStringLiteral("base")));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));

    // Declared after home, so on an early return the QProcess destructor kills the program before
    // the folder is deleted.
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(installed(QStringLiteral("usr/bin/kestrova")), {});
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    // Still running after a few seconds: it found its libraries and plugins and opened its window.
    QVERIFY2(!program.waitForFinished(3000), qPrintable(QString::fromLocal8Bit(program.readAll())));

    // A termination signal ends it the regular way.
    program.terminate();
    QVERIFY(program.waitForFinished(15000));
    // Dying from an unhandled SIGTERM would be reported as CrashExit, so a normal exit shows that
    // the program handles the signal.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void TestPackage::installedSimulatorRuns()
{
    const Run help = run(installed(QStringLiteral("usr/bin/kestrova-sim")), {QStringLiteral("--help")});
    QVERIFY2(help.exitCode == 0, qPrintable(help.output));
    QVERIFY(help.output.contains(QLatin1String("holding")));
}

void TestPackage::installedLoggerChecks()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess logger;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTROVA_HOME"), home.filePath(QStringLiteral("base")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    logger.setProcessEnvironment(environment);
    logger.setProcessChannelMode(QProcess::MergedChannels);
    logger.start(installed(QStringLiteral("usr/bin/kestrova-logger")), {QStringLiteral("--check")});
    QVERIFY(logger.waitForFinished(30000));
    // An empty base folder has nothing that would not load.
    QCOMPARE(logger.exitCode(), 0);
    // The channels are merged, so a warning on standard error fails this even with exit code 0.
    QCOMPARE(logger.readAll(), QByteArray());
}

void TestPackage::unitVerifies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("system") << "system";
    QTest::newRow("user") << "user";
}

// Checks the unit as packaged first, then lets systemd verify a copy that starts the unpacked
// program. The order matters: after the replacement the text no longer holds the ExecStart line
// that is checked.
void TestPackage::unitVerifies()
{
    QFETCH(QString, kind);
    QFile unit(installed(QStringLiteral("usr/lib/systemd/%1/kestrova-logger.service").arg(kind)));
    QVERIFY(unit.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(unit.readAll());
    const QString program = QStringLiteral("/usr/bin/kestrova-logger");
    // The line ends belong to the searched text, so extra arguments after the program or a longer
    // type such as notify-reload fail. WatchdogSec may have any value.
    QVERIFY(text.contains(QStringLiteral("ExecStart=") + program + '\n'));
    QVERIFY(text.contains(QStringLiteral("Type=notify\n")));
    QVERIFY(text.contains(QStringLiteral("WatchdogSec=")));
    // The account and folder are the ones postinst sets up; a user unit already runs as its own
    // user.
    if (kind == QLatin1String("system")) {
        QVERIFY(text.contains(QStringLiteral("User=kestrova\n")));
        QVERIFY(text.contains(QStringLiteral("KESTROVA_HOME=/var/lib/kestrova")));
    }
    // The unit as it would run here: its program is the one the package installs.
    text.replace(QStringLiteral("ExecStart=") + program, QStringLiteral("ExecStart=") + installed(program.mid(1)));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QDir(folder.path()).mkpath(QStringLiteral("units"));
    QDir(folder.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The copy keeps its file name because systemd takes the unit's name and type from it.
    const QString copy = folder.filePath(QStringLiteral("units/kestrova-logger.service"));
    QFile out(copy);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    // Writes out the buffered text before systemd-analyze reads the file.
    out.close();

    QProcess analyze;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
    analyze.setProcessEnvironment(environment);
    analyze.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("verify"), copy};
    if (kind == QLatin1String("user"))
        arguments.prepend(QStringLiteral("--user"));
    analyze.start(QStringLiteral("systemd-analyze"), arguments);
    QVERIFY2(analyze.waitForFinished(60000), "systemd-analyze did not finish");
    const QString said = QString::fromLocal8Bit(analyze.readAll());
    QVERIFY2(analyze.exitStatus() == QProcess::NormalExit && analyze.exitCode() == 0, qPrintable(said));
    // verify can print warnings and still exit with 0, so silence is required too.
    QVERIFY2(said.trimmed().isEmpty(), qPrintable(said));
}

void TestPackage::maintainerScriptsMakeTheServiceUser()
{
    QTemporaryDir control;
    QVERIFY(control.isValid());
    const Run extract = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), deb, control.path()});
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.output));
    for (const char *script : {"postinst", "prerm", "postrm"}) {
        const QFileInfo info(control.filePath(QLatin1String(script)));
        QVERIFY2(info.isExecutable(), script);
        // sh -n only parses the script. Running postinst here would try to create an account on
        // this machine.
        const Run syntax = run(QStringLiteral("sh"), {QStringLiteral("-n"), info.filePath()});
        QVERIFY2(syntax.exitCode == 0, qPrintable(syntax.output));
    }
    QFile postinst(control.filePath(QStringLiteral("postinst")));
    QVERIFY(postinst.open(QIODevice::ReadOnly));
    const QByteArray text = postinst.readAll();
    // Compared as text, so even a changed order of options in postinst needs the same change here.
    QVERIFY(text.contains("adduser --system --group --home /var/lib/kestrova"));
    QVERIFY(text.contains("chown kestrova:kestrova /var/lib/kestrova"));
    const Run depends = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    // dpkg configures dependencies before the package itself, so this entry makes sure that
    // postinst finds the adduser command.
    QVERIFY2(depends.output.contains(QRegularExpression(QStringLiteral("(^|[ ,])adduser( |,|$)"))),
             qPrintable(depends.output));
}

// A QCoreApplication is enough: the test opens no window itself, and the installed program runs as
// a process of its own.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
