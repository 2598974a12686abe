#include "app/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace Autostart {

#ifdef Q_OS_WIN

namespace {
const QString RunKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString RunValue = QStringLiteral("Kestrova");
} // namespace

std::optional<bool> isEnabled()
{
    const QSettings run(RunKey, QSettings::NativeFormat);
    if (run.status() != QSettings::NoError)
        return std::nullopt;
    return run.contains(RunValue);
}

bool enable(const QString &programPath)
{
    QSettings run(RunKey, QSettings::NativeFormat);
    if (run.status() != QSettings::NoError || !run.isWritable())
        return false;
    run.setValue(RunValue, QDir::toNativeSeparators(programPath));
    run.sync();
    return run.status() == QSettings::NoError;
}

bool disable()
{
    QSettings run(RunKey, QSettings::NativeFormat);
    if (run.status() != QSettings::NoError || !run.contains(RunValue))
        return true;
    run.remove(RunValue);
    run.sync();
    return run.status() == QSettings::NoError;
}

#else

namespace {

// Characters that need a backslash inside a quoted argument of Exec.
bool needsArgumentEscape(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\');
}

// The general escapes of a desktop-entry string value, applied after quoting.
QString escapeStringValue(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

QString entryPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    return QDir(config).filePath(QStringLiteral("autostart/Kestrova.desktop"));
}

QString execValue(const QString &programPath)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : programPath) {
        if (needsArgumentEscape(c))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%')) // a lone % would start a field code
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return escapeStringValue(quoted);
}

std::optional<bool> isEnabled()
{
    return QFileInfo::exists(entryPath());
}

bool enable(const QString &programPath)
{
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Kestrova\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n")
                              .arg(execValue(programPath));
    file.write(entry.toUtf8());
    return file.commit();
}

bool disable()
{
    const QString path = entryPath();
    return !QFileInfo::exists(path) || QFile::remove(path);
}

#endif

} // namespace Autostart
