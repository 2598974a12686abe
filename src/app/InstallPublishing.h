#pragma once

class MainWindow;
class MqttPublisher;
class OptionsDialog;
class PortRegistry;

// Connects publishing to the broker: every worker hands its logged values and
// errors to the publisher, the stored settings are applied now and again after
// each "OK" that changes them, and the status bar shows where it stands.
void installPublishing(MainWindow &mainWindow, OptionsDialog &formOptions, PortRegistry &registry,
                       MqttPublisher &publisher);
