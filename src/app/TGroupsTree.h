#pragma once

#include "TFormInfo.h"

#include <QTreeWidget>

#include <optional>

class QMenu;

// The groups tree: the root "Groups", one node per group, one node per
// started channel below its group.
class TGroupsTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit TGroupsTree(QWidget *parent = nullptr);

    static inline const QString RootText = QStringLiteral("Groups");

    // Adds the channel below the last node whose text equals groupName exactly,
    // or below a new group node under the root; returns the new node's id.
    int AddChannelNode(int slotIndex, int portIndex, const QString &groupName, const QString &channelName);
    // Deletes the channel node with this id; its group node stays.
    void RemoveChannelNode(int nodeId);
    QTreeWidgetItem *NodeById(int nodeId) const;

    static std::optional<TFormInfo> FormInfoOf(const QTreeWidgetItem *node);
    static int LevelOf(const QTreeWidgetItem *node);

    // The right-click menu; its one item is the "Add New Channel" command.
    void SetPopupAction(QAction *addNewChannel);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const QString &text);

    QMenu *popupMenu = nullptr;
    int nextNodeId = 1;
};
