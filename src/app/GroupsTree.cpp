#include "app/GroupsTree.h"

#include "app/AppIcons.h"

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

    QAbstractItemModel *nodes = model();
    connect(nodes, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!addingNodes)
            forgetNodeTexts();
    });
    connect(nodes, &QAbstractItemModel::rowsAboutToBeRemoved, this, &GroupsTree::forgetNodeTexts);
    connect(nodes, &QAbstractItemModel::rowsMoved, this, &GroupsTree::forgetNodeTexts);
    connect(nodes, &QAbstractItemModel::modelAboutToBeReset, this, &GroupsTree::forgetNodeTexts);
    connect(nodes, &QAbstractItemModel::layoutChanged, this, &GroupsTree::forgetNodeTexts);
    connect(nodes, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole))
                    forgetNodeTexts();
            });
}

// The tree widget empties its model after this destructor has run: its signals must
// no longer reach the connections above, which touch members that are gone by then.
GroupsTree::~GroupsTree()
{
    disconnect(model(), nullptr, this, nullptr);
}

QIcon GroupsTree::levelIcon(int level)
{
    // Drawn once: every node of a level shows the same picture.
    if (level < 0 || level >= int(levelIcons.size()))
        return AppIcons::treeLevelIcon(level);
    QIcon &icon = levelIcons[size_t(level)];
    if (icon.isNull())
        icon = AppIcons::treeLevelIcon(level);
    return icon;
}

QTreeWidgetItem *GroupsTree::addNode(QTreeWidgetItem *parent, const QString &text)
{
    auto *node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(this, {text});
    node->setIcon(0, levelIcon(levelOf(node)));
    return node;
}

namespace {

// The child positions from the top of the tree down to the node.
QList<int> positionOf(const QTreeWidgetItem *node)
{
    QList<int> path;
    for (; node; node = node->parent())
        path.prepend(node->parent() ? node->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(node))
                                    : node->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(node)));
    return path;
}

} // namespace

// The last node, in the tree's order from the top, whose text equals `text`.
QTreeWidgetItem *GroupsTree::lastNodeWithText(const QString &text)
{
    if (!nodesByTextValid) {
        nodesByText.clear();
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            nodesByText.insert((*it)->text(0), *it);
        nodesByTextValid = true;
    }
    QTreeWidgetItem *last = nullptr;
    QList<int> lastPosition;
    for (auto it = nodesByText.constFind(text); it != nodesByText.cend() && it.key() == text; ++it) {
        if (!last) {
            last = it.value();
            continue;
        }
        if (lastPosition.isEmpty())
            lastPosition = positionOf(last);
        const QList<int> position = positionOf(it.value());
        if (lastPosition < position) {
            last = it.value();
            lastPosition = position;
        }
    }
    return last;
}

int GroupsTree::addChannelNode(ChannelPosition position, const QString &groupName, const QString &channelName)
{
    if (topLevelItemCount() == 0)
        addNode(nullptr, RootText);

    QTreeWidgetItem *parent = lastNodeWithText(groupName);
    addingNodes = true;
    if (!parent) {
        parent = addNode(topLevelItem(0), groupName);
        nodesByText.insert(groupName, parent);
    }
    QTreeWidgetItem *node = addNode(parent, channelName);
    nodesByText.insert(channelName, node);
    addingNodes = false;

    node->setData(0, NodeInfoRole, QVariant::fromValue(ChannelNodeInfo{position, channelName}));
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
    QTreeWidgetItem *node = nodeById(nodeId);
    if (!node)
        return;
    QTreeWidgetItem *group = node->parent();
    delete node;
    // A group goes with its last channel; the root and the nodes of channels stay.
    while (group && group->parent() && group->childCount() == 0 && !nodeInfoOf(group)) {
        QTreeWidgetItem *up = group->parent();
        delete group;
        group = up;
    }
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
