#pragma once

#include <QString>

class QLabel;
class QWidget;

// Screen readers name a field after its caption, without the colon and the
// padding that line the captions up on screen ("Slave ID  :" is "Slave ID").
QString accessibleCaption(const QString &caption);
// Makes the label the field's buddy and names the field after it.
void nameAfterLabel(QWidget *field, QLabel *label);
