#include "bench/BenchBaseFolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>

void writeBenchBaseFolder(const QString &home, int port, int count, const QString &interval)
{
    QDir().mkpath(home + "/Channels");
    QDir().mkpath(home + "/Log");
    const QString node = QStringLiteral("127.0.0.1:%1").arg(port);
    QString names;
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("Ch%1").arg(i);
        names += name + ';';
        QFile file(home + "/Channels/" + name + ".chn");
        file.open(QIODevice::WriteOnly);
        const QStringList lines{
            "ChannelName=" + name, QStringLiteral("GroupName=G%1").arg((i - 1) / 20), "ReadInterval=" + interval,
            "ResponseTime=20", "TimeOut=500", "CommType=2", "ComPort=" + node, "SlaveId=1", "Function=1",
            QStringLiteral("Offset=%1").arg((i - 1) % 10), "IOType=0", "Directory=" + home + "/Log",
            "PointColor=clRed", "BackgroundColor=clBlack", "GridColor=0x00404040", "AxisColor=clSilver",
            "FormatFloat=1", "NewFileInterval=60", "NewFolderInterval=24", "TitleName=" + name,
            "LogOnlyChanges=0", "LeftMin=0", "LeftMax=0", "BottomMin=0", "BottomMax=0"};
        file.write((lines.join("\r\n") + "\r\n").toLocal8Bit());
    }
    QFile conf(home + "/conf.ini");
    conf.open(QIODevice::WriteOnly);
    conf.write(QStringLiteral("DEVICES=%1;\r\nSet%1=2;0;\r\n%1=%2\r\n").arg(node, names).toLocal8Bit());
}

QString tenMillisecondsText()
{
    return QStringLiteral("0") + QLocale().decimalPoint() + "010";
}
