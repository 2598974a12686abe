#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <optional>

// Names of the stored program options; each holds 0 or 1.
namespace OptionValue {
inline const QString ShowSplash = QStringLiteral("ShowSplash");
inline const QString HideIconTray = QStringLiteral("HideIconTray"); // 1 shows the tray icon
inline const QString AutoSaveSettings = QStringLiteral("AutoSaveSettings");
inline const QString OpenFile = QStringLiteral("OpenFile");
inline const QString OpenFolder = QStringLiteral("OpenFolder");
inline const QString GraphStartup = QStringLiteral("GraphStartup");
} // namespace OptionValue

// The key of the program options (the registry on Windows, the native settings
// file elsewhere), opened for reading and writing. When it cannot be opened
// that way nothing is read from it or written to it.
class OptionsKey {
public:
    OptionsKey();

    bool isOpen() const;
    // The stored flag: a whole number (any but 0 is true), or true/false as a
    // boolean is stored by the settings themselves and by set-up scripts;
    // nothing when the value is absent, the key is not open, or the value is
    // no flag.
    std::optional<bool> flag(const QString &name) const;
    // Of the names, those stored with a value that is no flag, as name="value".
    QStringList unreadableFlags(const QStringList &names) const;
    void setFlag(const QString &name, bool on);
    // Writes what was set; true when it reached the store.
    bool close();

private:
    QSettings settings;
    bool open = false;
};

// The options the start-up steps need; each is false when its value is absent.
struct StartupOptions {
    bool showSplash = false;
    bool hideIconTray = false;
    bool graphStartup = false;
};

// Reads the options afresh from the options key.
StartupOptions readStartupOptions();

// What to tell the operator about stored options that cannot be read; empty
// when every stored option is readable.
QString unreadableOptionsMessage();
