#pragma once

#include "TAnsweringSeam.h"
#include "TFakeChannelViews.h"

#include "TEngineReport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TAddNewDeviceForm;
class TChannelController;
class TChannelSlot;
class TModbusPeer;
class TPortRegistry;
class TSeriThread;

// Carries the workers' chart points over to the test's graph windows.
class TViewsReport final : public TEngineReport {
public:
    explicit TViewsReport(TFakeChannelViews &views) : views(views) {}
    void ShowChannelValue(const QString &, const QString &) override {}
    void ShowCommMessage(const QString &) override {}
    void FeedChartPoint(const QString &title, int portIndex, int slotIndex, double x, double y, const QString &label,
                        uint32_t colour) override;

private:
    TFakeChannelViews &views;
};

// One test's world: a fresh base folder, a Modbus TCP slave on 127.0.0.1, the
// port registry, the real channel dialog, recorded views and the controller.
class TChannelBench {
public:
    TChannelBench();
    ~TChannelBench();

    bool PeerReady() const;
    QString Node() const; // 127.0.0.1:<peer port>
    QString LogDir() const;

    // Prepares the dialog for a new Modbus TCP channel on the peer, every field filled.
    void FillChannel(const QString &name, const QString &readInterval = QString());
    void PressStart();
    void PressStop();
    void PressRemove();

    TSeriThread &Thread(int q) const;
    TChannelSlot &Slot(int q, int r) const;
    QString ChannelFile(const QString &name) const;
    // Waits (bounded) until the channel's own curve has a point.
    bool WaitForValue(int q, int r, int timeoutMs = 10000) const;

    // The key names of a value file in line order, and one value.
    static QStringList Keys(const QString &path);
    static QString Value(const QString &path, const QString &key);
    static QByteArray Contents(const QString &path);

    QTemporaryDir Home;
    TAnsweringSeam Seam;
    TFakeChannelViews Views;
    TViewsReport Report{Views};
    std::unique_ptr<TModbusPeer> Peer;
    std::unique_ptr<TPortRegistry> Registry;
    std::unique_ptr<TAddNewDeviceForm> Dialog;
    std::unique_ptr<TChannelController> Controller;

private:
    QByteArray previousHome;
};
