#include "config/ChannelSettings.h"
#include "tests/config/support/FlowChannelFields.h"

#include <QTest>

namespace {

QString &textField(ChannelFileFields &f, const QString &key)
{
    const std::pair<const char *, QString ChannelFileFields::*> fields[] = {
        {"ChannelName", &ChannelFileFields::channelName},     {"GroupName", &ChannelFileFields::groupName},
        {"ComPort", &ChannelFileFields::comPort},             {"ResponseTime", &ChannelFileFields::responseTime},
        {"ReadInterval", &ChannelFileFields::readInterval},   {"TimeOut", &ChannelFileFields::timeOut},
        {"SlaveId", &ChannelFileFields::slaveId},             {"Offset", &ChannelFileFields::offset},
        {"NewFileInterval", &ChannelFileFields::newFileInterval},
        {"NewFolderInterval", &ChannelFileFields::newFolderInterval},
        {"Scale", &ChannelFileFields::scale},                 {"ScaleOffset", &ChannelFileFields::scaleOffset},
    };
    for (const auto &[name, member] : fields) {
        if (key == QLatin1String(name))
            return f.*member;
    }
    qFatal("unknown field %s", qPrintable(key));
}

} // namespace

class tst_ChannelSettings : public QObject {
    Q_OBJECT

private slots:
    void convertsTimes_data();
    void convertsTimes();
    void slaveId_data();
    void slaveId();
    void functionCode_data();
    void functionCode();
    void responseLength_data();
    void responseLength();
    void portId_data();
    void portId();
    void malformedNumbersAreReported_data();
    void malformedNumbersAreReported();
    void copiesTexts();
    void scaling_data();
    void scaling();
    void scalingProblems_data();
    void scalingProblems();
    void requiredFields_data();
    void requiredFields();
};

void tst_ChannelSettings::convertsTimes_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("readInterval");
    QTest::addColumn<QString>("responseTime");
    QTest::addColumn<quint64>("intervalMs");
    QTest::addColumn<uint>("responseMs");
    QTest::newRow("comma 0,070") << QChar(',') << "0,070" << "50" << quint64(70) << 50u;
    QTest::newRow("dot 0.070") << QChar('.') << "0.070" << "50" << quint64(70) << 50u;
    QTest::newRow("comma 0,0099 below 10 ms") << QChar(',') << "0,0099" << "50" << quint64(9) << 50u;
    QTest::newRow("real response time truncated") << QChar(',') << "2,5" << "49,9" << quint64(2500) << 49u;
    // Beyond the 49.7 days of 32-bit milliseconds.
    QTest::newRow("9999999 seconds") << QChar('.') << "9999999" << "50" << quint64(9'999'999'000) << 50u;
}

void tst_ChannelSettings::convertsTimes()
{
    QFETCH(QChar, separator);
    QFETCH(QString, readInterval);
    QFETCH(QString, responseTime);
    QFETCH(quint64, intervalMs);
    QFETCH(uint, responseMs);
    ChannelFileFields f = flowChannelFields();
    f.readInterval = readInterval;
    f.responseTime = responseTime;
    QString error = QStringLiteral("stale");
    const ChannelSettings s = readChannelSettings(f, SerialProtocol::Rtu, separator, ModbusFunction::ReadCoils, &error);
    QCOMPARE(error, QString());
    QCOMPARE(s.readInterval, intervalMs);
    QCOMPARE(s.responseTime, responseMs);
    QCOMPARE(s.timeOut, 500u);
    QCOMPARE(s.newFileInterval, 60);
    QCOMPARE(s.newFolderInterval, 24);
    QCOMPARE(s.offset, 10);
}

void tst_ChannelSettings::slaveId_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("slave");
    QTest::newRow("plain") << "17" << 17;
    QTest::newRow("300 keeps low 8 bits") << "300" << 44;
    QTest::newRow("non-numeric gives 1") << "abc" << 1;
    QTest::newRow("empty gives 1") << "" << 1;
}

void tst_ChannelSettings::slaveId()
{
    QFETCH(QString, text);
    QFETCH(int, slave);
    ChannelFileFields f = flowChannelFields();
    f.slaveId = text;
    QString error;
    QCOMPARE(int(readChannelSettings(f, SerialProtocol::Rtu, QChar('.'), ModbusFunction::ReadCoils, &error).slaveId), slave);
    QCOMPARE(error, QString());
}

void tst_ChannelSettings::functionCode_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("code");
    QTest::newRow("coils") << 0 << 1;
    QTest::newRow("holding registers") << 1 << 3;
    QTest::newRow("input registers") << 2 << 4;
    QTest::newRow("no selection keeps previous") << -1 << 4;
}

void tst_ChannelSettings::functionCode()
{
    QFETCH(int, index);
    QFETCH(int, code);
    ChannelFileFields f = flowChannelFields();
    f.function = index;
    QCOMPARE(int(::functionCode(readChannelSettings(f, SerialProtocol::Rtu, QChar('.'), ModbusFunction::ReadInputRegisters).function)), code);
}

void tst_ChannelSettings::responseLength_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("commType");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("ioType");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("length");
    QTest::newRow("ASCII coils") << 1 << 0 << 0 << 0 << 1 << 13;
    QTest::newRow("ASCII holding S16") << 1 << 1 << 1 << 0 << 1 << 15;
    QTest::newRow("ASCII input F32") << 1 << 0 << 2 << 4 << 2 << 19;
    QTest::newRow("RTU serial coils") << 0 << 0 << 0 << 0 << 1 << 6;
    QTest::newRow("RTU serial holding U16") << 0 << 0 << 1 << 1 << 1 << 7;
    QTest::newRow("RTU over TCP L32") << 0 << 1 << 1 << 2 << 2 << 9;
    QTest::newRow("Modbus TCP coils") << 0 << 2 << 0 << 0 << 1 << 10;
    QTest::newRow("Modbus TCP RL32") << 0 << 2 << 2 << 6 << 2 << 13;
    QTest::newRow("RTU serial holding L64") << 0 << 0 << 1 << 7 << 4 << 13;
    QTest::newRow("ASCII input RF64") << 1 << 0 << 2 << 13 << 4 << 27;
    QTest::newRow("Modbus TCP UL64") << 0 << 2 << 1 << 8 << 4 << 17;
    QTest::newRow("RTU serial RF32") << 0 << 0 << 1 << 10 << 2 << 9;
    QTest::newRow("RTU serial discrete inputs") << 0 << 0 << 3 << 0 << 1 << 6;
    QTest::newRow("ASCII discrete inputs") << 1 << 0 << 3 << 1 << 1 << 13;
    QTest::newRow("Modbus TCP discrete inputs") << 0 << 2 << 3 << 0 << 1 << 10;
    QTest::newRow("type above 13 reads one register") << 0 << 0 << 1 << 14 << 1 << 7;
}

void tst_ChannelSettings::responseLength()
{
    QFETCH(int, protocol);
    QFETCH(int, commType);
    QFETCH(int, function);
    QFETCH(int, ioType);
    QFETCH(int, quantity);
    QFETCH(int, length);
    ChannelFileFields f = flowChannelFields();
    f.commType = commType;
    f.comPort = commType == 0 ? QStringLiteral("COM3") : QStringLiteral("10.0.0.5:502");
    f.function = function;
    f.ioType = ioType;
    const ChannelSettings s = readChannelSettings(f, *serialProtocolFromNumber(protocol), QChar('.'), ModbusFunction::ReadCoils);
    QCOMPARE(serialProtocolNumber(s.protocol), protocol);
    QCOMPARE(s.quantity, quantity);
    QCOMPARE(s.responseLength, length);
}

void tst_ChannelSettings::portId_data()
{
    QTest::addColumn<int>("commType");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("portId");
    QTest::newRow("serial kept as listed") << 0 << "COM3" << "COM3";
    QTest::newRow("serial path kept") << 0 << "/dev/ttyUSB0" << "/dev/ttyUSB0";
    QTest::newRow("RTU over TCP normalised") << 1 << "192.168.001.010:0502" << "192.168.1.10:502";
    QTest::newRow("Modbus TCP normalised") << 2 << "010.000.000.005:502" << "10.0.0.5:502";
}

void tst_ChannelSettings::portId()
{
    QFETCH(int, commType);
    QFETCH(QString, port);
    QFETCH(QString, portId);
    ChannelFileFields f = flowChannelFields();
    f.commType = commType;
    f.comPort = port;
    QCOMPARE(readChannelSettings(f, SerialProtocol::Rtu, QChar('.'), ModbusFunction::ReadCoils).portId, portId);
}

void tst_ChannelSettings::malformedNumbersAreReported_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mentioned");
    QTest::newRow("read interval with wrong separator") << "ReadInterval" << "0.070" << "read interval";
    QTest::newRow("response time letters") << "ResponseTime" << "fast" << "response time";
    QTest::newRow("negative timeout") << "TimeOut" << "-5" << "timeout";
    QTest::newRow("empty offset") << "Offset" << "" << "offset";
    QTest::newRow("offset beyond 32 bits") << "Offset" << "9999999999" << "offset";
    QTest::newRow("read interval beyond 9999999 s") << "ReadInterval" << "10000000" << "(0 to 9999999000)";
    QTest::newRow("timeout beyond 32 bits") << "TimeOut" << "4294967296" << "(0 to 4294967295)";
    QTest::newRow("real file interval") << "NewFileInterval" << "1,5" << "new file interval";
    QTest::newRow("empty folder interval") << "NewFolderInterval" << "" << "new folder interval";
    QTest::newRow("scale with a comma") << "Scale" << "0,5" << "scale";
    QTest::newRow("scale offset letters") << "ScaleOffset" << "low" << "scale offset";
}

void tst_ChannelSettings::malformedNumbersAreReported()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, mentioned);
    ChannelFileFields f = flowChannelFields();
    textField(f, field) = text;
    QString error;
    readChannelSettings(f, SerialProtocol::Rtu, QChar(','), ModbusFunction::ReadCoils, &error);
    QVERIFY2(error.contains(mentioned), qPrintable(error));
    QVERIFY2(error.contains(QLatin1Char('"') + text + QLatin1Char('"')), qPrintable(error));
}

void tst_ChannelSettings::copiesTexts()
{
    ChannelFileFields f = flowChannelFields();
    f.titleName = QStringLiteral("m³/h");
    f.directory = QStringLiteral("/data/flow");
    f.logOnlyChanges = true;
    f.ioType = 3;
    const ChannelSettings s = readChannelSettings(f, SerialProtocol::Rtu, QChar('.'), ModbusFunction::ReadCoils);
    QCOMPARE(s.channelName, QStringLiteral("Flow"));
    QCOMPARE(s.groupName, QStringLiteral("Plant"));
    QCOMPARE(s.titleName, QStringLiteral("m³/h"));
    QCOMPARE(s.directory, QStringLiteral("/data/flow"));
    QCOMPARE(int(s.ioType), 3);
    QVERIFY(s.logOnlyChanges);
}

void tst_ChannelSettings::scaling_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<double>("expectedScale");
    QTest::addColumn<double>("expectedOffset");
    QTest::addColumn<bool>("changesValue");
    QTest::newRow("a file without the keys") << "" << "" << 1.0 << 0.0 << false;
    QTest::newRow("the defaults written out") << "1" << "0" << 1.0 << 0.0 << false;
    QTest::newRow("counts to bar") << "0.0006103515625" << "" << 0.0006103515625 << 0.0 << true;
    QTest::newRow("exponent and negative offset") << "2.5e-3" << "-12.5" << 0.0025 << -12.5 << true;
}

void tst_ChannelSettings::scaling()
{
    QFETCH(QString, scale);
    QFETCH(QString, offset);
    QFETCH(double, expectedScale);
    QFETCH(double, expectedOffset);
    QFETCH(bool, changesValue);
    ChannelFileFields f = flowChannelFields();
    f.scale = scale;
    f.scaleOffset = offset;
    f.unit = QStringLiteral("bar");
    QString error;
    // The channel file's '.' whatever the separator of the intervals.
    const ChannelSettings s = readChannelSettings(f, SerialProtocol::Rtu, QChar(','), ModbusFunction::ReadCoils, &error);
    QCOMPARE(error, QString());
    QCOMPARE(s.scaling.scale, expectedScale);
    QCOMPARE(s.scaling.offset, expectedOffset);
    QCOMPARE(s.scaling.unit, QStringLiteral("bar"));
    QCOMPARE(s.scaling.changesValue(), changesValue);
    f.directory = QStringLiteral("/data/flow");
    QCOMPARE(channelValueProblem(f, QChar(',')), QString());
}

void tst_ChannelSettings::scalingProblems_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("problem");
    QTest::newRow("scale 0") << "0" << "" << "The Scale must not be 0: every value would read as the offset.";
    QTest::newRow("scale -0") << "-0.0" << "" << "The Scale must not be 0: every value would read as the offset.";
    QTest::newRow("scale no number") << "x2" << "" << "The Scale \"x2\" is not a number.";
    QTest::newRow("scale beyond a double") << "1e999" << "" << "The Scale \"1e999\" is not a number.";
    QTest::newRow("offset no number") << "2" << "1.2.3" << "The Scale Offset \"1.2.3\" is not a number.";
}

void tst_ChannelSettings::scalingProblems()
{
    QFETCH(QString, scale);
    QFETCH(QString, offset);
    QFETCH(QString, problem);
    ChannelFileFields f = flowChannelFields();
    f.scale = scale;
    f.scaleOffset = offset;
    QCOMPARE(channelValueProblem(f, QChar('.')), problem);
}

void tst_ChannelSettings::requiredFields_data()
{
    QTest::addColumn<QString>("cleared");
    QTest::addColumn<bool>("complete");
    QTest::newRow("all filled") << "" << true;
    for (const char *name : {"ChannelName", "GroupName", "ComPort", "ResponseTime", "ReadInterval", "TimeOut",
                             "SlaveId", "Function", "Offset"})
        QTest::newRow(name) << name << false;
}

void tst_ChannelSettings::requiredFields()
{
    QFETCH(QString, cleared);
    QFETCH(bool, complete);
    ChannelFileFields f = flowChannelFields();
    if (cleared == QLatin1String("Function"))
        f.function = -1;
    else if (!cleared.isEmpty())
        textField(f, cleared).clear();
    QCOMPARE(hasAllRequiredFields(f), complete);
}

QTEST_GUILESS_MAIN(tst_ChannelSettings)
#include "tst_ChannelSettings.moc"
