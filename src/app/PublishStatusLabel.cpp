#include "app/PublishStatusLabel.h"

PublishStatusLabel::PublishStatusLabel(QWidget *parent) : QLabel(parent)
{
    setObjectName("publishStatusLabel");
    setContentsMargins(6, 0, 6, 0);
    hide();
}

void PublishStatusLabel::showStatus(const PublishStatus &status)
{
    setVisible(status.state != PublishStatus::State::Off);
    // The bar is narrow: the reason and the next try are in the tooltip.
    setText(status.shortText());
    setToolTip(status.text());
    const bool trouble = status.state == PublishStatus::State::Waiting || status.state == PublishStatus::State::Refused;
    setStyleSheet(trouble || status.dropped > 0 ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
}
