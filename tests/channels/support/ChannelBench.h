#pragma once

#include "tests/channels/support/AnsweringSeam.h"
#include "tests/channels/support/FakeChannelViews.h"

#include "acquisition/polling/EngineReport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ChannelDialog;
class ChannelController;
struct ChannelSlot;
class ModbusPeer;
class PortRegistry;
class PortWorker;

// Carries the workers' chart points over to the test's graph windows.
class ViewsReport final : public EngineReport {
public:
    explicit ViewsReport(FakeChannelViews &views) : views(views) {}
    void showChannelValue(const QString &, const QString &) override {}
    void showCommMessage(const QString &) override {}
    void feedChartPoint(const QString &title, ChannelPosition window, const Sample &sample) override;

private:
    FakeChannelViews &views;
};

// One test's world: a fresh base folder, a Modbus TCP slave on 127.0.0.1, the
// port registry, the real channel dialog, recorded views and the controller.
class ChannelBench {
public:
    ChannelBench();
    ~ChannelBench();

    bool peerReady() const;
    QString node() const; // 127.0.0.1:<peer port>
    QString logDir() const;

    // Prepares the dialog for a new Modbus TCP channel on the peer, every field filled.
    void fillChannel(const QString &name, const QString &readInterval = QString());
    // "Open From File" with the channel file of that name, in a dialog prepared anew.
    void openFromFile(const QString &name);
    void pressStart();
    void pressStop();
    void pressRemove();

    PortWorker &thread(int port) const;
    ChannelSlot &slot(ChannelPosition position) const;
    QString channelFile(const QString &name) const;
    // Waits (bounded) until the channel's own curve has a point.
    bool waitForValue(ChannelPosition position, int timeoutMs = 10000) const;

    // The key names of a value file in line order, and one value.
    static QStringList keys(const QString &path);
    static QString value(const QString &path, const QString &key);
    static QByteArray contents(const QString &path);

    QTemporaryDir home;
    AnsweringSeam seam;
    FakeChannelViews views;
    ViewsReport report{views};
    std::unique_ptr<ModbusPeer> peer;
    std::unique_ptr<PortRegistry> registry;
    std::unique_ptr<ChannelDialog> dialog;
    std::unique_ptr<ChannelController> controller;

private:
    QByteArray previousHome;
};
