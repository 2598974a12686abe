#include "InstallPublishing.h"

#include "CommStatusBar.h"
#include "MainWindow.h"
#include "MqttPublisher.h"
#include "OptionsDialog.h"
#include "PortRegistry.h"
#include "PublishOptionsPage.h"
#include "PublishStatusLabel.h"

void installPublishing(MainWindow &mainWindow, OptionsDialog &formOptions, PortRegistry &registry,
                       MqttPublisher &publisher)
{
    registry.setValueSink(&publisher);
    auto *label = new PublishStatusLabel(mainWindow.commStatusBar());
    mainWindow.commStatusBar()->addPermanentWidget(label);
    QObject::connect(&publisher, &MqttPublisher::statusChanged, label, &PublishStatusLabel::showStatus,
                     Qt::QueuedConnection);
    QObject::connect(formOptions.publishPage(), &PublishOptionsPage::settingsApplied, &publisher,
                     [&publisher](const PublishSettings &settings) { publisher.apply(settings); });
    publisher.apply(readPublishSettings());
}
