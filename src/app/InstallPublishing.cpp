#include "app/InstallPublishing.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/publish/MqttPublisher.h"
#include "app/CommStatusBar.h"
#include "app/MainWindow.h"
#include "app/OptionsDialog.h"
#include "app/PublishOptionsPage.h"
#include "app/PublishStatusLabel.h"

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
