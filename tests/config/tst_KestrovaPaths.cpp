#include "config/KestrovaPaths.h"

#include <QDir>
#include <QTest>

class tst_KestrovaPaths : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { qunsetenv("KESTROVA_HOME"); }

    void layoutBelowOverriddenBase_data();
    void layoutBelowOverriddenBase();
    void defaultBaseInHome();
    void channelNames_data();
    void channelNames();
};

void tst_KestrovaPaths::layoutBelowOverriddenBase_data()
{
    QTest::addColumn<QString>("home");
    QTest::newRow("without separator") << "/srv/kestrova";
    QTest::newRow("with separator") << "/srv/kestrova/";
}

void tst_KestrovaPaths::layoutBelowOverriddenBase()
{
    QFETCH(QString, home);
    qputenv("KESTROVA_HOME", home.toLocal8Bit());
    const QString base = QDir::toNativeSeparators(QStringLiteral("/srv/kestrova/"));
    QCOMPARE(KestrovaPaths::baseFolder(), base);
    QCOMPARE(KestrovaPaths::channelsFolder(), base + QStringLiteral("Channels") + QDir::separator());
    QCOMPARE(KestrovaPaths::confFile(), base + QStringLiteral("conf.ini"));
    QCOMPARE(KestrovaPaths::logFolder(), base + QStringLiteral("Log") + QDir::separator());
    QCOMPARE(KestrovaPaths::channelFilePath(QStringLiteral("Flow 1")),
             std::optional<QString>(base + QStringLiteral("Channels") + QDir::separator() + QStringLiteral("Flow 1.chn")));
}

void tst_KestrovaPaths::defaultBaseInHome()
{
    qunsetenv("KESTROVA_HOME");
#ifdef Q_OS_WIN
    QCOMPARE(KestrovaPaths::baseFolder(), QStringLiteral("C:\\Kestrova\\"));
#else
    QCOMPARE(KestrovaPaths::baseFolder(), QDir::homePath() + QStringLiteral("/Kestrova/"));
#endif
}

void tst_KestrovaPaths::channelNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "Flow" << true;
    QTest::newRow("spaces, dots, digits inside") << "Tank 2.level" << true;
    QTest::newRow("non-ASCII") << "Durchfluß" << true;
    QTest::newRow("48 characters") << QString(48, QLatin1Char('n')) << true;
    QTest::newRow("reserved name as part of a word") << "CONSOLE" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "../conf" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("colon") << "C:flow" << false;
    QTest::newRow("angle") << "a<b" << false;
    QTest::newRow("quote") << "a\"b" << false;
    QTest::newRow("pipe") << "a|b" << false;
    QTest::newRow("question mark") << "a?" << false;
    QTest::newRow("star") << "a*" << false;
    QTest::newRow("semicolon breaks the lists") << "a;b" << false;
    QTest::newRow("control character") << "a\tb" << false;
    QTest::newRow("line break") << "a\nb" << false;
    QTest::newRow("trailing dot") << "flow." << false;
    QTest::newRow("trailing space") << "flow " << false;
    QTest::newRow("49 characters") << QString(49, QLatin1Char('n')) << false;
    QTest::newRow("CON") << "CON" << false;
    QTest::newRow("nul lower case") << "nul" << false;
    QTest::newRow("COM1") << "COM1" << false;
    QTest::newRow("lpt9 with extension") << "lpt9.txt" << false;
    QTest::newRow("AUX with extension") << "Aux.log" << false;
}

void tst_KestrovaPaths::channelNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    const QString problem = KestrovaPaths::channelNameProblem(name);
    QVERIFY2(problem.isEmpty() == accepted, qPrintable(problem));
    QCOMPARE(KestrovaPaths::channelFilePath(name).has_value(), accepted);
}

QTEST_GUILESS_MAIN(tst_KestrovaPaths)
#include "tst_KestrovaPaths.moc"
