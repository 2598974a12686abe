#pragma once

class QButtonGroup;
class QGroupBox;
class QWidget;

// The "Comm Protocol" box of the port dialogs: a radio button per framing,
// each in `group` with the framing's Protocol value as its id (0 Modbus RTU,
// 1 Modbus ASCII). No button is checked yet.
QGroupBox *newProtocolBox(QButtonGroup *group, QWidget *parent);
