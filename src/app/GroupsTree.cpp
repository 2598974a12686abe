#include "GroupsTree.h"

#include "AppIcons.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTreeWidgetItemIterator>

namespace {

constexpr int NodeInfoRole = Qt::UserRole;
constexpr int NodeIdRole = Qt::UserRole + 1;

} // namespace

GroupsTree::GroupsTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName("groupsTree");
    setAccessibleName(RootText);
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setIndentation(19);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true); // hot tracking
    setAttribute(Qt::WA_Hover);
    popupMenu = new QMenu(this);
}

QTreeWidgetItem *GroupsTree::addNode(QTreeWidgetItem *parent, const QString &text)
{
    auto *node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(this, {text});
    node->setIcon(0, AppIcons::treeLevelIcon(levelOf(node)));
    return node;
}

int GroupsTree::addChannelNode(int slotIndex, int portIndex, const QString &groupName, const QString &channelName)
{
    if (topLevelItemCount() == 0)
        addNode(nullptr, RootText);

    QTreeWidgetItem *parent = nullptr;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->text(0) == groupName)
            parent = *it;
    }
    if (!parent)
        parent = addNode(topLevelItem(0), groupName);

    QTreeWidgetItem *node = addNode(parent, channelName);
    node->setData(0, NodeInfoRole, QVariant::fromValue(ChannelNodeInfo{slotIndex, portIndex, channelName}));
    const int id = nextNodeId++;
    node->setData(0, NodeIdRole, id);
    // A channel started later shows at once instead of inside a closed group.
    for (QTreeWidgetItem *up = parent; up; up = up->parent())
        up->setExpanded(true);
    return id;
}

QTreeWidgetItem *GroupsTree::nodeById(int nodeId) const
{
    if (nodeId <= 0) // root and group nodes carry no id
        return nullptr;
    for (QTreeWidgetItemIterator it(const_cast<GroupsTree *>(this)); *it; ++it) {
        if ((*it)->data(0, NodeIdRole).toInt() == nodeId)
            return *it;
    }
    return nullptr;
}

void GroupsTree::removeChannelNode(int nodeId)
{
    delete nodeById(nodeId);
}

std::optional<ChannelNodeInfo> GroupsTree::nodeInfoOf(const QTreeWidgetItem *node)
{
    if (!node)
        return std::nullopt;
    const QVariant info = node->data(0, NodeInfoRole);
    if (!info.canConvert<ChannelNodeInfo>())
        return std::nullopt;
    return info.value<ChannelNodeInfo>();
}

int GroupsTree::levelOf(const QTreeWidgetItem *node)
{
    int level = 0;
    for (const QTreeWidgetItem *up = node ? node->parent() : nullptr; up; up = up->parent())
        ++level;
    return level;
}

void GroupsTree::setPopupAction(QAction *addNewChannel)
{
    popupMenu->clear();
    popupMenu->addAction(addNewChannel);
}

void GroupsTree::contextMenuEvent(QContextMenuEvent *event)
{
    if (QTreeWidgetItem *node = itemAt(event->pos()))
        setCurrentItem(node);
    bool anyVisible = false;
    for (QAction *action : popupMenu->actions())
        anyVisible = anyVisible || action->isVisible();
    if (anyVisible)
        popupMenu->popup(event->globalPos());
}
