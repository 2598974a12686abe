#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// The channel names of one port in slot order ("" marks a freed slot). The
// port's worker reads only the count, which every change publishes.
class ChannelNameList {
public:
    int count() const { return names.size(); }
    bool isEmpty() const { return names.isEmpty(); }
    const QString &at(int slotIndex) const { return names.at(slotIndex); }
    int indexOf(const QString &name) const { return names.indexOf(name); }
    const QStringList &list() const { return names; }

    void append(const QString &name);
    void replace(int slotIndex, const QString &name);
    void assign(const QStringList &newNames);
    void clear();

    // What the worker reads; stays valid as long as the list.
    const std::atomic<int> *countSource() const { return &publishedCount; }

private:
    void publish();

    QStringList names;
    std::atomic<int> publishedCount{0};
};
