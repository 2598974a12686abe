#pragma once

#include <QIcon>
#include <QPixmap>

// The program's artwork, drawn in code so no binary assets have to be kept.
namespace AppIcons {

// Image of a groups-tree node at the given level (0 root, 1 group, 2 channel);
// deeper levels have no image, like a missing entry of an image list.
QIcon treeLevelIcon(int level);
// Status-bar image of a panel: 0 the information panel, 1 the message panel.
QPixmap statusImage(int panel);
QIcon openLogFileGlyph();
QIcon channelListGlyph();
QIcon addChannelGlyph();
QIcon applicationIcon();

} // namespace AppIcons
