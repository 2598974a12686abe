#include "config/KestrovaPaths.h"

#include "config/ListKey.h"

#include <QDir>
#include <QRegularExpression>

namespace KestrovaPaths {

namespace {

QString withTrailingSeparator(const QString &folder)
{
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}

// Windows refuses these as file names, with or without an extension.
bool isReservedDeviceName(const QString &name)
{
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9]|CONIN\\$|CONOUT\\$)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString stem = name.section(QLatin1Char('.'), 0, 0);
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    return reserved.match(stem).hasMatch();
}

} // namespace

QString baseFolder()
{
    const QString overridden = qEnvironmentVariable("KESTROVA_HOME");
    if (!overridden.isEmpty())
        return withTrailingSeparator(overridden);
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Kestrova\\");
#else
    return withTrailingSeparator(QDir::homePath() + QStringLiteral("/Kestrova"));
#endif
}

QString channelsFolder()
{
    return baseFolder() + QStringLiteral("Channels") + QDir::separator();
}

QString confFile()
{
    return baseFolder() + QStringLiteral("conf.ini");
}

QString logFolder()
{
    return baseFolder() + QStringLiteral("Log") + QDir::separator();
}

QString channelNameProblem(const QString &name)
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
    if (isReservedDeviceName(name))
        return QStringLiteral("\"%1\" is a reserved device name and cannot be a channel name.").arg(name);
    return QString();
}

std::optional<QString> channelFilePath(const QString &name)
{
    if (!channelNameProblem(name).isEmpty())
        return std::nullopt;
    return channelsFolder() + name + QStringLiteral(".chn");
}

} // namespace KestrovaPaths
