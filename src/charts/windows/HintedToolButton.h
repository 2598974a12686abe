#pragma once

#include <QString>

class QToolButton;
class QWidget;

// A flat tool button named `name` for tests and style sheets, whose hint is
// both its tool tip and its accessible name (a "-" or "+" says little to a
// screen reader). The caller places it.
QToolButton *newHintedToolButton(QWidget *parent, const QString &name, const QString &text, const QString &hint);
