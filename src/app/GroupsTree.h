#pragma once

#include "app/ChannelNodeInfo.h"

#include <QIcon>
#include <QMultiHash>
#include <QTreeWidget>

#include <array>
#include <optional>

class QMenu;

// The groups tree: the root "Groups", one node per group, one node per
// started channel below its group.
class GroupsTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit GroupsTree(QWidget *parent = nullptr);
    ~GroupsTree() override;

    static inline const QString RootText = QStringLiteral("Groups");

    // Adds the channel below the last node whose text equals groupName exactly,
    // or below a new group node under the root; returns the new node's id.
    int addChannelNode(ChannelPosition position, const QString &groupName, const QString &channelName);
    // Deletes the channel node with this id; its group node stays.
    void removeChannelNode(int nodeId);
    QTreeWidgetItem *nodeById(int nodeId) const;

    static std::optional<ChannelNodeInfo> nodeInfoOf(const QTreeWidgetItem *node);
    static int levelOf(const QTreeWidgetItem *node);

    // The right-click menu; its one item is the "Add New Channel" command.
    void setPopupAction(QAction *addNewChannel);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &text);
    QIcon levelIcon(int level);
    QTreeWidgetItem *lastNodeWithText(const QString &text);
    void forgetNodeTexts() { nodesByTextValid = false; }

    QMenu *popupMenu = nullptr;
    int nextNodeId = 1;
    std::array<QIcon, 3> levelIcons;
    // Every node by its text, so that adding a channel need not walk the whole
    // tree; made again after any change to the tree that addChannelNode did not make.
    QMultiHash<QString, QTreeWidgetItem *> nodesByText;
    bool nodesByTextValid = false;
    bool addingNodes = false;
};
