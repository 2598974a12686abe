#include "KestrovaPaths.h"

#include "ListKey.h"

#include <QDir>
#include <QRegularExpression>

namespace KestrovaPaths {

namespace {

QString WithTrailingSeparator(const QString &folder)
{
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}

// Windows refuses these as file names, with or without an extension.
bool IsReservedDeviceName(const QString &name)
{
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9]|CONIN\\$|CONOUT\\$)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString stem = name.section(QLatin1Char('.'), 0, 0);
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    return reserved.match(stem).hasMatch();
}

} // namespace

QString BaseFolder()
{
    const QString overridden = qEnvironmentVariable("KESTROVA_HOME");
    if (!overridden.isEmpty())
        return WithTrailingSeparator(overridden);
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Kestrova\\");
#else
    return WithTrailingSeparator(QDir::homePath() + QStringLiteral("/Kestrova"));
#endif
}

QString ChannelsFolder()
{
    return BaseFolder() + QStringLiteral("Channels") + QDir::separator();
}

QString ConfFile()
{
    return BaseFolder() + QStringLiteral("conf.ini");
}

QString LogFolder()
{
    return BaseFolder() + QStringLiteral("Log") + QDir::separator();
}

QString ChannelNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("The channel name must not be empty.");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("The channel name must not be \"%1\".").arg(name);
    if (name.size() > MaxListItemLength)
        return QStringLiteral("The channel name must not be longer than %1 characters.").arg(MaxListItemLength);
    for (const QChar ch : name) {
        if (ch.category() == QChar::Other_Control)
            return QStringLiteral("The channel name must not contain control characters.");
        // ";" ends an item of the lists that keep channel names.
        if (QStringLiteral("<>:\"/\\|?*;").contains(ch))
            return QStringLiteral("The channel name must not contain \"%1\".").arg(ch);
    }
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return QStringLiteral("The channel name must not end with a dot or a space.");
    if (IsReservedDeviceName(name))
        return QStringLiteral("\"%1\" is a reserved device name and cannot be a channel name.").arg(name);
    return QString();
}

std::optional<QString> ChannelFilePath(const QString &name)
{
    if (!ChannelNameProblem(name).isEmpty())
        return std::nullopt;
    return ChannelsFolder() + name + QStringLiteral(".chn");
}

} // namespace KestrovaPaths
