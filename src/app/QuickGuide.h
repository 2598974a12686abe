#pragma once

#include <QString>

// Where the operators' guide "QuickGuide.pdf" lies for a program in the given
// folder: beside it (the build tree, a portable copy) or in the installed
// layout's share/kestrova folder. Empty when there is none.
QString quickGuidePath(const QString &programFolder);
