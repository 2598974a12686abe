#include "StartupOptions.h"

TOptionsKey::TOptionsKey() : settings(QStringLiteral("Orvi"), QStringLiteral("Kestrova"))
{
    // A store that cannot be written counts as not opened, as the key is opened
    // for reading and writing together.
    open = settings.status() == QSettings::NoError && settings.isWritable();
}

bool TOptionsKey::IsOpen() const
{
    return open;
}

std::optional<bool> TOptionsKey::Flag(const QString &name) const
{
    if (!open || !settings.contains(name))
        return std::nullopt;
    bool isNumber = false;
    const int value = settings.value(name).toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return value != 0;
}

void TOptionsKey::SetFlag(const QString &name, bool on)
{
    if (open)
        settings.setValue(name, on ? 1 : 0);
}

bool TOptionsKey::Close()
{
    if (!open)
        return false;
    settings.sync();
    return settings.status() == QSettings::NoError;
}

StartupOptions ReadStartupOptions()
{
    const TOptionsKey key;
    StartupOptions options;
    options.ShowSplash = key.Flag(OptionValue::ShowSplash).value_or(false);
    options.HideIconTray = key.Flag(OptionValue::HideIconTray).value_or(false);
    options.GraphStartup = key.Flag(OptionValue::GraphStartup).value_or(false);
    return options;
}
