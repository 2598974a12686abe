#include "ChannelFile.h"

#include "ColourText.h"
#include "NumberText.h"
#include "TValueFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString IndexText(int index)
{
    return QString::number(index < 0 ? -1 : index);
}

int IntegerOr(const QString &text, int fallback)
{
    return IntegerFromText(text).value_or(fallback);
}

} // namespace

bool SaveChannelFile(const QString &path, const ChannelFileFields &f)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && !QDir().mkdir(folder))
        return false;

    TValueFile file;
    if (!file.Load(path) && QFileInfo::exists(path))
        return false;

    file.SetValue(QStringLiteral("ChannelName"), f.ChannelName);
    file.SetValue(QStringLiteral("GroupName"), f.GroupName);
    file.SetValue(QStringLiteral("ReadInterval"), f.ReadInterval);
    file.SetValue(QStringLiteral("ResponseTime"), f.ResponseTime);
    file.SetValue(QStringLiteral("TimeOut"), f.TimeOut);
    file.SetValue(QStringLiteral("CommType"), QString::number(f.CommType));
    file.SetValue(QStringLiteral("ComPort"), f.ComPort);
    file.SetValue(QStringLiteral("SlaveId"), f.SlaveId);
    file.SetValue(QStringLiteral("Function"), IndexText(f.Function));
    file.SetValue(QStringLiteral("Offset"), f.Offset);
    file.SetValue(QStringLiteral("IOType"), IndexText(f.IOType));
    file.SetValue(QStringLiteral("Directory"), f.Directory);
    file.SetValue(QStringLiteral("PointColor"), ColourToText(f.PointColor));
    file.SetValue(QStringLiteral("BackgroundColor"), ColourToText(f.BackgroundColor));
    file.SetValue(QStringLiteral("GridColor"), ColourToText(f.GridColor));
    file.SetValue(QStringLiteral("AxisColor"), ColourToText(f.AxisColor));
    file.SetValue(QStringLiteral("FormatFloat"), IndexText(f.FormatFloat));
    file.SetValue(QStringLiteral("NewFileInterval"), f.NewFileInterval);
    file.SetValue(QStringLiteral("NewFolderInterval"), f.NewFolderInterval);
    file.SetValue(QStringLiteral("TitleName"), f.TitleName);
    file.SetValue(QStringLiteral("LogOnlyChanges"), f.LogOnlyChanges ? QStringLiteral("1") : QStringLiteral("0"));
    return file.Save(path);
}

ChannelFileLoad LoadChannelFile(const QString &path)
{
    ChannelFileLoad result;
    TValueFile file;
    if (!file.Load(path)) {
        result.Error = QStringLiteral("The channel file \"%1\" cannot be read.").arg(QDir::toNativeSeparators(path));
        return result;
    }
    result.Loaded = true;

    ChannelFileFields &f = result.Fields;
    f.ChannelName = file.Value(QStringLiteral("ChannelName"));
    f.GroupName = file.Value(QStringLiteral("GroupName"));
    f.ReadInterval = file.Value(QStringLiteral("ReadInterval"));
    f.ResponseTime = file.Value(QStringLiteral("ResponseTime"));
    f.TimeOut = file.Value(QStringLiteral("TimeOut"));
    f.CommType = IntegerOr(file.Value(QStringLiteral("CommType")), 0);
    f.ComPort = file.Value(QStringLiteral("ComPort"));
    f.SlaveId = file.Value(QStringLiteral("SlaveId"));
    f.Function = IntegerOr(file.Value(QStringLiteral("Function")), 0);
    f.Offset = file.Value(QStringLiteral("Offset"));
    f.IOType = IntegerOr(file.Value(QStringLiteral("IOType")), 0);
    f.FormatFloat = IntegerOr(file.Value(QStringLiteral("FormatFloat")), 0);
    f.Directory = file.Value(QStringLiteral("Directory"));

    const std::pair<const char *, uint32_t *> colours[] = {
        {"PointColor", &f.PointColor},
        {"BackgroundColor", &f.BackgroundColor},
        {"GridColor", &f.GridColor},
        {"AxisColor", &f.AxisColor},
    };
    QStringList problems;
    for (const auto &[key, colour] : colours) {
        const QString text = file.Value(QLatin1String(key));
        if (const std::optional<uint32_t> value = ColourFromText(text))
            *colour = *value;
        else if (text.isEmpty())
            problems << QStringLiteral("%1 is missing").arg(QLatin1String(key));
        else
            problems << QStringLiteral("\"%1\" is not a valid colour value for %2").arg(text, QLatin1String(key));
    }
    if (!problems.isEmpty())
        result.Error = QStringLiteral("Channel file \"%1\": %2.")
                           .arg(QDir::toNativeSeparators(path), problems.join(QStringLiteral("; ")));

    f.NewFileInterval = QString::number(IntegerOr(file.Value(QStringLiteral("NewFileInterval")), 60));
    f.NewFolderInterval = QString::number(IntegerOr(file.Value(QStringLiteral("NewFolderInterval")), 24));
    f.TitleName = file.Value(QStringLiteral("TitleName"));
    f.LogOnlyChanges = IntegerOr(file.Value(QStringLiteral("LogOnlyChanges")), 0) != 0;
    return result;
}
