#pragma once

#include "tools/kestrova-logger/JournalReport.h"
#include "tools/kestrova-logger/ServiceNotifier.h"
#include "tools/kestrova-logger/SignalEvents.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/publish/MqttPublisher.h"
#include "config/PublishSettings.h"
#include "service/ChannelReload.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

// The logger as a service: loads the channels stored in the base folder and
// runs them as the desktop program does, writing what that one shows to the
// journal; SIGTERM and SIGINT stop every channel and write out what it holds,
// SIGHUP applies the changed configuration. Tells systemd when it is ready,
// reloading and stopping, and, while every port worker comes round its loop
// within the watchdog time, that it is alive.
class LoggerService : public QObject {
    Q_OBJECT

public:
    LoggerService();
    ~LoggerService() override;

    // The start-up: the stored channels loaded and started, then READY=1.
    // False when the signal handlers could not be set up.
    bool start();

private:
    void stop();
    void reload();
    void readConfigurationAgain();
    void tellWatchdog();
    // The ports whose worker has not come round within the watchdog time.
    QStringList hungPorts() const;
    void showPublishStatus(const PublishStatus &status);

    JournalReport report;
    // The publisher before the registry: every worker stops before it goes.
    MqttPublisher publisher;
    PortRegistry registry;
    ChannelReload channelReload;
    ServiceNotifier notifier;
    SignalEvents signalEvents;
    QTimer watchdogTimer;
    PublishSettings publishSettings;
    PublishStatus::State publishState = PublishStatus::State::Off;
    QStringList reportedHung;
    bool stopping = false;
    bool reloading = false;
    bool reloadAgain = false;
};
