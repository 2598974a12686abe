#include "tests/channels/support/ChannelBench.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "channels/ChannelController.h"
#include "channels/ChannelDialog.h"
#include "channels/ChannelDialogPages.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartSeries.h"
#include "charts/windows/GraphWindow.h"
#include "config/KestrovaPaths.h"
#include "config/ValueFile.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

void ViewsReport::feedChartPoint(const QString &title, ChannelPosition position, const Sample &sample)
{
    QMetaObject::invokeMethod(
        &views.page,
        [=, this] {
            if (GraphWindow *window = views.graphWindow(position))
                window->feedChartPoint(title, sample, views.chartColoursOf(title).point);
        },
        Qt::QueuedConnection);
}

namespace {

// "Open From File" picks the file the test names.
class BenchDialog final : public ChannelDialog {
public:
    using ChannelDialog::ChannelDialog;
    QString fileToOpen;

protected:
    QString chooseChannelFile() override { return fileToOpen; }
};

} // namespace

ChannelBench::ChannelBench() : previousHome(qgetenv("KESTROVA_HOME"))
{
    qputenv("KESTROVA_HOME", home.path().toLocal8Bit());
    QDir().mkpath(KestrovaPaths::channelsFolder());
    QDir().mkpath(logDir());
    peer = ModbusPeer::startLibmodbusTcp();
    registry = std::make_unique<PortRegistry>(&report);
    dialog = std::make_unique<BenchDialog>(*registry);
    controller = std::make_unique<ChannelController>(*registry, *dialog, views);
}

ChannelBench::~ChannelBench()
{
    controller.reset();
    dialog.reset();
    registry.reset();
    peer.reset();
    qputenv("KESTROVA_HOME", previousHome);
}

bool ChannelBench::peerReady() const
{
    return peer && peer->isReady();
}

QString ChannelBench::node() const
{
    return QStringLiteral("127.0.0.1:%1").arg(peer ? peer->port() : 0);
}

QString ChannelBench::logDir() const
{
    return QDir::toNativeSeparators(home.path() + QStringLiteral("/data"));
}

void ChannelBench::fillChannel(const QString &name, const QString &readInterval)
{
    const QString decimalPoint = QLocale().decimalPoint();
    dialog->prepareNewChannel();
    ChannelPage *channel = dialog->channelPage();
    channel->channelNameEdit->setText(name);
    channel->groupNameEdit->setText(QStringLiteral("Plant"));
    channel->readIntervalEdit->setText(readInterval.isEmpty() ? QStringLiteral("0") + decimalPoint + QStringLiteral("100")
                                                               : readInterval);
    channel->responseTimeEdit->setText(QStringLiteral("50"));
    channel->timeOutEdit->setText(QStringLiteral("500"));
    ModbusPage *modbus = dialog->modbusPage();
    modbus->setCommType(CommType::ModbusTcp);
    modbus->nodeEdit->setText(node());
    modbus->slaveIdEdit->setText(QStringLiteral("1"));
    modbus->functionCombo->setCurrentIndex(1);
    modbus->offsetEdit->setText(QString::number(PeerRegisterMap::HoldingS16));
    modbus->ioTypeCombo->setCurrentIndex(0);
    LoggingPage *logging = dialog->loggingPage();
    logging->valueFormatCombo->setCurrentIndex(1);
    logging->fileIntervalEdit->setText(QStringLiteral("60"));
    logging->folderIntervalEdit->setText(QStringLiteral("24"));
    logging->titleNameEdit->setText(QStringLiteral("Level"));
    logging->showFolder(logDir());
}

void ChannelBench::openFromFile(const QString &name)
{
    dialog->prepareNewChannel();
    static_cast<BenchDialog &>(*dialog).fileToOpen = channelFile(name);
    dialog->openFromFileAction->trigger();
}

void ChannelBench::pressStart()
{
    dialog->startLoggingAction->setEnabled(true);
    dialog->startLoggingAction->trigger();
}

void ChannelBench::pressStop()
{
    dialog->stopLoggingAction->setEnabled(true);
    dialog->stopLoggingAction->trigger();
}

void ChannelBench::pressRemove()
{
    dialog->removeChannelAction->trigger();
}

PortWorker &ChannelBench::thread(int port) const
{
    return *registry->worker(port);
}

ChannelSlot &ChannelBench::slot(ChannelPosition position) const
{
    return registry->slot(position);
}

QString ChannelBench::channelFile(const QString &name) const
{
    return KestrovaPaths::channelFilePath(name).value_or(QString());
}

bool ChannelBench::waitForValue(ChannelPosition position, int timeoutMs) const
{
    const auto fed = [&] {
        const GraphWindow *window = views.graphWindow(position);
        const ChartSeries *own = window ? window->chartModel()->findSeriesByTitle(slot(position).channelName) : nullptr;
        return own && own->count() > 0;
    };
    const QDeadlineTimer deadline(timeoutMs);
    while (!fed() && !deadline.hasExpired())
        QTest::qWait(20);
    return fed();
}

QStringList ChannelBench::keys(const QString &path)
{
    ValueFile file;
    file.load(path);
    QStringList keys;
    for (const QString &line : file.lines())
        keys << line.section(QLatin1Char('='), 0, 0);
    return keys;
}

QString ChannelBench::value(const QString &path, const QString &key)
{
    return ValueFile::readKey(path, key);
}

QByteArray ChannelBench::contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
