#include "config/StartupOptions.h"

OptionsKey::OptionsKey() : settings(QStringLiteral("Orvi"), QStringLiteral("Kestrova"))
{
    // A store that cannot be written counts as not opened, as the key is opened
    // for reading and writing together.
    open = settings.status() == QSettings::NoError && settings.isWritable();
}

bool OptionsKey::isOpen() const
{
    return open;
}

std::optional<bool> OptionsKey::flag(const QString &name) const
{
    if (!open || !settings.contains(name))
        return std::nullopt;
    bool isNumber = false;
    const int value = settings.value(name).toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return value != 0;
}

void OptionsKey::setFlag(const QString &name, bool on)
{
    if (open)
        settings.setValue(name, on ? 1 : 0);
}

bool OptionsKey::close()
{
    if (!open)
        return false;
    settings.sync();
    return settings.status() == QSettings::NoError;
}

StartupOptions readStartupOptions()
{
    const OptionsKey key;
    StartupOptions options;
    options.showSplash = key.flag(OptionValue::ShowSplash).value_or(false);
    options.hideIconTray = key.flag(OptionValue::HideIconTray).value_or(false);
    options.graphStartup = key.flag(OptionValue::GraphStartup).value_or(false);
    return options;
}
