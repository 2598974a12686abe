#pragma once

#include <QString>
#include <QStringList>

// A text file of Name=Value lines without sections (channel files, conf.ini).
// Names match without regard to letter case and the first match wins; lines
// the program does not know stay untouched, so keys of other writers survive.
class ValueFile {
public:
    // False when the file is missing or unreadable; the lines are then empty.
    // CR, LF and CR LF all end a line; text is in the local 8-bit encoding.
    bool load(const QString &path);
    // Writes every line with CR LF. The old file stays intact until the new
    // one is complete, so a crash or a full disk cannot leave half a file.
    bool save(const QString &path) const;

    // Value of the first line whose name matches; empty when there is none.
    QString value(const QString &name) const;
    bool contains(const QString &name) const;
    // Replaces the first matching line in place (its name becomes the name as
    // given), appends a new line when none matches, and deletes the first
    // matching line when the value is empty. Line breaks inside name or value
    // become spaces, so one key can never turn into several lines.
    void setValue(const QString &name, const QString &value);

    QStringList lines() const;

    static QString readKey(const QString &path, const QString &name);
    // Loads, changes and saves the whole file; creates it when missing. An
    // existing file that cannot be read is left alone (false).
    static bool writeKey(const QString &path, const QString &name, const QString &value);

private:
    int indexOf(const QString &name) const;

    QStringList m_lines;
};
