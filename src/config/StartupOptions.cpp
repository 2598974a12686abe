#include "config/StartupOptions.h"

#include "config/FlagText.h"

#include <QVariant>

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
    return flagFromText(settings.value(name).toString());
}

QStringList OptionsKey::unreadableFlags(const QStringList &names) const
{
    QStringList unreadable;
    for (const QString &name : names) {
        if (open && settings.contains(name) && !flag(name))
            unreadable << QStringLiteral("%1=\"%2\"").arg(name, settings.value(name).toString());
    }
    return unreadable;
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

QString unreadableOptionsMessage()
{
    const QStringList unreadable = OptionsKey().unreadableFlags(
        {OptionValue::ShowSplash, OptionValue::HideIconTray, OptionValue::AutoSaveSettings, OptionValue::OpenFile,
         OptionValue::OpenFolder, OptionValue::GraphStartup});
    if (unreadable.isEmpty())
        return QString();
    return QStringLiteral("These stored options cannot be read and are taken as not set (1 or 0, true or false "
                          "is expected; \"OK\" in the options stores them again):\n")
        + unreadable.join(QLatin1Char('\n'));
}
