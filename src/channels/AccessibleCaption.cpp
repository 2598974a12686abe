#include "channels/AccessibleCaption.h"

#include <QLabel>

QString accessibleCaption(const QString &caption)
{
    QString name = caption;
    name.remove(QLatin1Char('&'));
    name = name.trimmed();
    while (name.endsWith(QLatin1Char(':')))
        name = name.chopped(1).trimmed();
    return name.simplified();
}

void nameAfterLabel(QWidget *field, QLabel *label)
{
    label->setBuddy(field);
    field->setAccessibleName(accessibleCaption(label->text()));
}
