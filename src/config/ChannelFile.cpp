#include "config/ChannelFile.h"

#include "config/ColourText.h"
#include "config/KestrovaPaths.h"
#include "config/NumberText.h"
#include "config/SaveNotice.h"
#include "config/ValueFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString indexText(int index)
{
    return QString::number(index < 0 ? -1 : index);
}

int integerOr(const QString &text, int fallback)
{
    return integerFromText(text).value_or(fallback);
}

} // namespace

bool saveChannelFile(const QString &path, const ChannelFileFields &f)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && !QDir().mkdir(folder)) {
        noteSaveResult(path, false,
                       QStringLiteral("The folder %1 could not be made, so the channel file was not written.")
                           .arg(QDir::toNativeSeparators(folder)));
        return false;
    }

    ValueFile file;
    if (!file.load(path) && QFileInfo::exists(path)) {
        noteSaveResult(path, false, file.errorText() + QStringLiteral(" The channel was not written into it."));
        return false;
    }

    file.setValue(QStringLiteral("ChannelName"), f.channelName);
    file.setValue(QStringLiteral("GroupName"), f.groupName);
    file.setValue(QStringLiteral("ReadInterval"), f.readInterval);
    file.setValue(QStringLiteral("ResponseTime"), f.responseTime);
    file.setValue(QStringLiteral("TimeOut"), f.timeOut);
    file.setValue(QStringLiteral("CommType"), QString::number(f.commType));
    file.setValue(QStringLiteral("ComPort"), f.comPort);
    file.setValue(QStringLiteral("SlaveId"), f.slaveId);
    file.setValue(QStringLiteral("Function"), indexText(f.function));
    file.setValue(QStringLiteral("Offset"), f.offset);
    file.setValue(QStringLiteral("IOType"), indexText(f.ioType));
    // Only where it is set, so a file that never had it stays as it was.
    file.setValue(QStringLiteral("ByteSwap"), f.byteSwap ? QStringLiteral("1") : QString());
    file.setValue(QStringLiteral("Directory"), f.directory);
    file.setValue(QStringLiteral("PointColor"), colourToText(f.pointColor));
    file.setValue(QStringLiteral("BackgroundColor"), colourToText(f.backgroundColor));
    file.setValue(QStringLiteral("GridColor"), colourToText(f.gridColor));
    file.setValue(QStringLiteral("AxisColor"), colourToText(f.axisColor));
    file.setValue(QStringLiteral("FormatFloat"), indexText(f.decimalsIndex));
    file.setValue(QStringLiteral("NewFileInterval"), f.newFileInterval);
    file.setValue(QStringLiteral("NewFolderInterval"), f.newFolderInterval);
    file.setValue(QStringLiteral("TitleName"), f.titleName);
    file.setValue(QStringLiteral("LogOnlyChanges"), f.logOnlyChanges ? QStringLiteral("1") : QStringLiteral("0"));
    // Left out while they hold their defaults, so an unscaled channel's file stays as it was.
    file.setValue(QStringLiteral("Scale"), f.scale);
    file.setValue(QStringLiteral("ScaleOffset"), f.scaleOffset);
    file.setValue(QStringLiteral("Unit"), f.unit);
    return file.save(path);
}

ChannelFileLoad loadChannelFile(const QString &path)
{
    ChannelFileLoad result;
    ValueFile file;
    if (!file.load(path)) {
        result.error = QStringLiteral("The channel file \"%1\" cannot be read.").arg(QDir::toNativeSeparators(path));
        return result;
    }
    result.loaded = true;

    ChannelFileFields &f = result.fields;
    f.channelName = file.value(QStringLiteral("ChannelName"));
    f.groupName = file.value(QStringLiteral("GroupName"));
    f.readInterval = file.value(QStringLiteral("ReadInterval"));
    f.responseTime = file.value(QStringLiteral("ResponseTime"));
    f.timeOut = file.value(QStringLiteral("TimeOut"));
    f.commType = integerOr(file.value(QStringLiteral("CommType")), 0);
    f.comPort = file.value(QStringLiteral("ComPort"));
    f.slaveId = file.value(QStringLiteral("SlaveId"));
    f.function = integerOr(file.value(QStringLiteral("Function")), 0);
    f.offset = file.value(QStringLiteral("Offset"));
    f.ioType = integerOr(file.value(QStringLiteral("IOType")), 0);
    f.byteSwap = integerOr(file.value(QStringLiteral("ByteSwap")), 0) != 0;
    f.decimalsIndex = integerOr(file.value(QStringLiteral("FormatFloat")), 0);
    f.directory = file.value(QStringLiteral("Directory"));
    // A relative folder lies below the base folder, never below whatever the
    // working folder happens to be.
    if (!f.directory.trimmed().isEmpty() && QDir::isRelativePath(QDir::fromNativeSeparators(f.directory)))
        f.directory = QDir::toNativeSeparators(QDir::cleanPath(KestrovaPaths::baseFolder() + f.directory));

    const std::pair<const char *, uint32_t *> colours[] = {
        {"PointColor", &f.pointColor},
        {"BackgroundColor", &f.backgroundColor},
        {"GridColor", &f.gridColor},
        {"AxisColor", &f.axisColor},
    };
    QStringList problems;
    for (const auto &[key, colour] : colours) {
        const QString text = file.value(QLatin1String(key));
        if (const std::optional<uint32_t> value = colourFromText(text))
            *colour = *value;
        else if (text.isEmpty())
            problems << QStringLiteral("%1 is missing").arg(QLatin1String(key));
        else
            problems << QStringLiteral("\"%1\" is not a valid colour value for %2").arg(text, QLatin1String(key));
    }
    if (!problems.isEmpty())
        result.error = QStringLiteral("Channel file \"%1\": %2.")
                           .arg(QDir::toNativeSeparators(path), problems.join(QStringLiteral("; ")));

    f.newFileInterval = QString::number(integerOr(file.value(QStringLiteral("NewFileInterval")), 60));
    f.newFolderInterval = QString::number(integerOr(file.value(QStringLiteral("NewFolderInterval")), 24));
    f.titleName = file.value(QStringLiteral("TitleName"));
    f.logOnlyChanges = integerOr(file.value(QStringLiteral("LogOnlyChanges")), 0) != 0;
    f.scale = file.value(QStringLiteral("Scale"));
    f.scaleOffset = file.value(QStringLiteral("ScaleOffset"));
    f.unit = file.value(QStringLiteral("Unit"));
    return result;
}
