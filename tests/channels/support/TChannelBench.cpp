#include "TChannelBench.h"

#include "ChannelDialogPages.h"
#include "KestrovaPaths.h"
#include "PeerRegisterMap.h"
#include "TAddNewDeviceForm.h"
#include "TChannelController.h"
#include "TChartModel.h"
#include "TChartSeries.h"
#include "TGraphForm.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TValueFile.h"
#include "TestPeers.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

void TViewsReport::FeedChartPoint(const QString &title, int portIndex, int slotIndex, double x, double y,
                                  const QString &label, uint32_t colour)
{
    QMetaObject::invokeMethod(
        &views.Page,
        [=, this] {
            if (TGraphForm *window = views.GraphWindow(portIndex, slotIndex))
                window->FeedChartPoint(title, x, y, label, colour);
        },
        Qt::QueuedConnection);
}

TChannelBench::TChannelBench() : previousHome(qgetenv("KESTROVA_HOME"))
{
    qputenv("KESTROVA_HOME", Home.path().toLocal8Bit());
    QDir().mkpath(KestrovaPaths::ChannelsFolder());
    QDir().mkpath(LogDir());
    Peer = TModbusPeer::startLibmodbusTcp();
    Registry = std::make_unique<TPortRegistry>(&Report);
    Dialog = std::make_unique<TAddNewDeviceForm>(*Registry);
    Controller = std::make_unique<TChannelController>(*Registry, *Dialog, Views);
}

TChannelBench::~TChannelBench()
{
    Controller.reset();
    Dialog.reset();
    Registry.reset();
    Peer.reset();
    qputenv("KESTROVA_HOME", previousHome);
}

bool TChannelBench::PeerReady() const
{
    return Peer && Peer->isReady();
}

QString TChannelBench::Node() const
{
    return QStringLiteral("127.0.0.1:%1").arg(Peer ? Peer->port() : 0);
}

QString TChannelBench::LogDir() const
{
    return QDir::toNativeSeparators(Home.path() + QStringLiteral("/data"));
}

void TChannelBench::FillChannel(const QString &name, const QString &readInterval)
{
    const QString decimalPoint = QLocale().decimalPoint();
    Dialog->PrepareNewChannel();
    TChannelPage *channel = Dialog->ChannelPage();
    channel->ChannelName_Edit->setText(name);
    channel->GroupNamesCombo->setText(QStringLiteral("Plant"));
    channel->ReadInterval_Edit->setText(readInterval.isEmpty() ? QStringLiteral("0") + decimalPoint + QStringLiteral("100")
                                                               : readInterval);
    channel->ResponseTime_Edit->setText(QStringLiteral("50"));
    channel->TimeOut_Edit->setText(QStringLiteral("500"));
    TModbusPage *modbus = Dialog->ModbusPage();
    modbus->SetCommType(2);
    modbus->ComboBox1->setText(Node());
    modbus->SlaveID_Edit->setText(QStringLiteral("1"));
    modbus->Function_Edit->setCurrentIndex(1);
    modbus->Offset_Edit->setText(QString::number(PeerRegisterMap::kHoldingS16));
    modbus->IOType_ComboBox->setCurrentIndex(0);
    TLoggingPage *logging = Dialog->LoggingPage();
    logging->ComboValueFormat->setCurrentIndex(1);
    logging->EditFileInterval->setText(QStringLiteral("60"));
    logging->EditFolderInterval->setText(QStringLiteral("24"));
    logging->EditTitleName->setText(QStringLiteral("Level"));
    logging->ShowFolder(LogDir());
}

void TChannelBench::PressStart()
{
    Dialog->StartLogging_Action->setEnabled(true);
    Dialog->StartLogging_Action->trigger();
}

void TChannelBench::PressStop()
{
    Dialog->StopLogging_Action->setEnabled(true);
    Dialog->StopLogging_Action->trigger();
}

void TChannelBench::PressRemove()
{
    Dialog->RemoveChannel_Action->trigger();
}

TSeriThread &TChannelBench::Thread(int q) const
{
    return *Registry->ThreadTable[q];
}

TChannelSlot &TChannelBench::Slot(int q, int r) const
{
    return Registry->ThreadTable[q]->Slots[r];
}

QString TChannelBench::ChannelFile(const QString &name) const
{
    return KestrovaPaths::ChannelFilePath(name).value_or(QString());
}

bool TChannelBench::WaitForValue(int q, int r, int timeoutMs) const
{
    const auto fed = [&] {
        const TGraphForm *window = Views.GraphWindow(q, r);
        const TChartSeries *own = window ? window->ChartModel()->FindSeriesByTitle(Slot(q, r).ChannelName) : nullptr;
        return own && own->Count() > 0;
    };
    const QDeadlineTimer deadline(timeoutMs);
    while (!fed() && !deadline.hasExpired())
        QTest::qWait(20);
    return fed();
}

QStringList TChannelBench::Keys(const QString &path)
{
    TValueFile file;
    file.Load(path);
    QStringList keys;
    for (const QString &line : file.Lines())
        keys << line.section(QLatin1Char('='), 0, 0);
    return keys;
}

QString TChannelBench::Value(const QString &path, const QString &key)
{
    return TValueFile::ReadKey(path, key);
}

QByteArray TChannelBench::Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
