/*
 * Edits one PortCombining value through a check box and a register limit: setCombining loads both
 * widgets, combining reads them back, and a change after the load raises the edited flag.
 */
#include "channels/CombineFields.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QVBoxLayout>

CombineFields::CombineFields(QWidget *parent) : QWidget(parent)
{
    combineCheck = new QCheckBox(QStringLiteral("Combine neighbouring reads"), this);
    combineCheck->setObjectName(QStringLiteral("combineCheck"));
    combineCheck->setToolTip(QStringLiteral("Channels of one slave and function that fall due together are read "
                                            "with one request."));
    limitSpin = new QSpinBox(this);
    limitSpin->setObjectName(QStringLiteral("combineLimitSpin"));
    limitSpin->setRange(1, MaxRegistersPerRead);
    limitSpin->setPrefix(QStringLiteral("at most "));
    limitSpin->setSuffix(QStringLiteral(" registers per request"));
    limitSpin->setAccessibleName(QStringLiteral("Registers per request"));
    limitSpin->setToolTip(QStringLiteral("A coil read carries 16 coils per register, at most %1.").arg(MaxCoilsPerRead));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(combineCheck);
    layout->addWidget(limitSpin);
    connect(combineCheck, &QCheckBox::toggled, limitSpin, &QWidget::setEnabled);
    connect(combineCheck, &QCheckBox::toggled, this, [this] { edited = true; });
    connect(limitSpin, &QSpinBox::valueChanged, this, [this] { edited = true; });
    setCombining(PortCombining{});
}

void CombineFields::setCombining(const PortCombining &combining)
{
    combineCheck->setChecked(combining.on);
    limitSpin->setValue(combining.limit);
    // toggled is sent only when the check state changes. A load that leaves the box as it was must
    // therefore set this itself, or the limit would stay usable beside a new, unchecked box.
    limitSpin->setEnabled(combining.on);
    // The setters above send the same signals as the operator's input, so the flag is cleared
    // last; cleared first, a load could pass for an edit.
    edited = false;
}

PortCombining CombineFields::combining() const
{
    return PortCombining{combineCheck->isChecked(), limitSpin->value()};
}
