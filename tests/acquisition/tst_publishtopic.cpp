// Topics made of group and channel names: ordinary names as they stand, every
// name a topic the client library takes, and no two names on one topic.
#include "acquisition/publish/PublishTopic.h"

#include <QTest>

#include <mosquitto.h>

namespace {

// Both checks are needed: the first refuses wildcards, the second malformed UTF-8 and control
// characters. Each gets the length, so a zero byte cannot hide what follows it.
bool libraryTakes(const QByteArray &topic)
{
    return mosquitto_pub_topic_check2(topic.constData(), size_t(topic.size())) == MOSQ_ERR_SUCCESS
        && mosquitto_validate_utf8(topic.constData(), int(topic.size())) == MOSQ_ERR_SUCCESS;
}

} // namespace

class TestPublishTopic : public QObject {
    Q_OBJECT

private slots:
    void namesBecomeTopicLevels_data();
    void namesBecomeTopicLevels();
    void namesThatLookAlikeKeepTopicsApart_data();
    void namesThatLookAlikeKeepTopicsApart();
};

void TestPublishTopic::namesBecomeTopicLevels_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QByteArray>("topic");

    QTest::newRow("plain") << "kestrova/host1" << "Boiler" << "Flow" << QByteArray("kestrova/host1/Boiler/Flow");
    QTest::newRow("underscore, dot, dash, space")
        << "k" << "Line_1 - A.2" << "Flow_" << QByteArray("k/Line_1 - A.2/Flow_");
    // A slash inside a name is escaped, or it would split the name into two levels.
    QTest::newRow("slash in a name") << "k/h" << "Line 1/2" << "In/Out" << QByteArray("k/h/Line 1%2F2/In%2FOut");
    QTest::newRow("wildcards in names") << "k/h" << "A+B" << "#1" << QByteArray("k/h/A%2BB/%231");
    // In the prefix a slash separates levels and stays, except at the two ends, where it would add
    // an empty level.
    QTest::newRow("wildcards in the prefix, slashes kept") << "/k+/h#/" << "G" << "C" << QByteArray("k%2B/h%23/G/C");
    // No two hex digits follow either percent sign, so neither can be mistaken for an escape.
    QTest::newRow("a percent sign alone stays") << "k" << "Level %" << "50% open" << QByteArray("k/Level %/50% open");
    // Here 2B follows, so the percent sign itself becomes %25. Left alone, this name would share a
    // topic with "Flow+".
    QTest::newRow("a percent sign that reads as an escape")
        << "k" << "G" << "Flow%2B" << QByteArray("k/G/Flow%252B");
    QTest::newRow("tab") << "k" << "Boiler\tHall" << "C" << QByteArray("k/Boiler%09Hall/C");
    QTest::newRow("line end and DEL") << "k" << "G" << "a\r\n\x7f" << QByteArray("k/G/a%0D%0A%7F");
    // Escapes are made per UTF-8 byte, so this one character gives two.
    QTest::newRow("C1 control") << "k" << QString(QChar(0x85)) << "C" << QByteArray("k/%C2%85/C");
    QTest::newRow("non-character U+FFFF") << "k" << QString(QChar(0xFFFF)) << "C" << QByteArray("k/%EF%BF%BF/C");
    // The surrogate is encoded as if it were a character of its own, giving ED A0 80.
    QTest::newRow("lone surrogate") << "k" << QString(QChar(0xD800)) << "C" << QByteArray("k/%ED%A0%80/C");
    QTest::newRow("empty group keeps its level") << "k" << "" << "C" << QByteArray("k//C");
    QTest::newRow("non-ASCII as UTF-8") << "k" << "Kessel" << "Temperatur °C" << QString("k/Kessel/Temperatur °C").toUtf8();
    // A complete surrogate pair is an ordinary character and passes unescaped.
    QTest::newRow("character beyond the BMP")
        << "k" << "G" << QString::fromUtf8("\xF0\x9F\x94\xA5") << QByteArray("k/G/\xF0\x9F\x94\xA5");
}

void TestPublishTopic::namesBecomeTopicLevels()
{
    QFETCH(QString, prefix);
    QFETCH(QString, group);
    QFETCH(QString, channel);
    QFETCH(QByteArray, topic);
    QCOMPARE(valueTopic(prefix, group, channel), topic);
    // The error topic is the value topic plus one level, so the same escapes are expected in both.
    QCOMPARE(errorTopic(prefix, group, channel), topic + "/error");
    QVERIFY(libraryTakes(valueTopic(prefix, group, channel)));
    QVERIFY(libraryTakes(errorTopic(prefix, group, channel)));
}

// Pairs that would meet if odd characters were simply replaced by an underscore, or if escapes
// were not escaped in turn.
void TestPublishTopic::namesThatLookAlikeKeepTopicsApart_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("plus and underscore") << "Flow+" << "Flow_";
    QTest::newRow("hash and underscore") << "Flow#" << "Flow_";
    QTest::newRow("slash and underscore") << "In/Out" << "In_Out";
    QTest::newRow("a character and its escape") << "Flow+" << "Flow%2B";
    // A plain conversion to UTF-8 would put the same replacement character for both.
    QTest::newRow("two lone surrogates") << QString(QChar(0xD800)) << QString(QChar(0xDBFF));
    QTest::newRow("non-character and replacement") << QString(QChar(0xFFFF)) << QString(QChar(0xFFFD));
    // The first name becomes %2541, exactly the second as typed; the second must therefore change
    // too, to %252541.
    QTest::newRow("percent before hex and escaped percent") << "%41" << "%2541";
}

void TestPublishTopic::namesThatLookAlikeKeepTopicsApart()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Each pair is tried as channel and then as group, since either level could make two topics
    // meet.
    QVERIFY(valueTopic("k", "G", first) != valueTopic("k", "G", second));
    QVERIFY(valueTopic("k", first, "C") != valueTopic("k", second, "C"));
}

QTEST_GUILESS_MAIN(TestPublishTopic)
#include "tst_publishtopic.moc"
