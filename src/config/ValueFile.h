#pragma once

#include "config/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// A text file of Name=Value lines without sections (channel files, conf.ini).
// Names match without regard to letter case and the first match wins; lines
// the program does not know stay untouched, so keys of other writers survive.
class ValueFile {
public:
    // False when the file is missing, unreadable, not a file or not text (it
    // holds NUL or other control bytes); the lines are then empty and
    // errorText() says what was wrong (empty for a missing file).
    // CR, LF and CR LF all end a line. Valid UTF-8 is read as UTF-8, any
    // other bytes as Windows-1252.
    bool load(const QString &path);
    // The same from bytes already read; false for bytes that are not text.
    bool parse(QByteArrayView bytes);
    // Writes every line with CR LF: a line that was not changed with exactly
    // the bytes it was read with, a changed one in the file's encoding (the
    // whole file turns UTF-8 when a new character has no Windows-1252 byte).
    // Every write and the flush are checked; on any failure the old file
    // stays as it was, the result is false and errorText() says why.
    bool save(const QString &path) const;
    QByteArray toBytes() const;

    QString errorText() const { return m_errorText; }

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
    struct Line {
        QString text;
        QByteArray bytes; // as read; empty for a line made or changed here
        bool changed = false;
    };

    int indexOf(const QString &name) const;

    QList<Line> m_lines;
    TextEncoding m_encoding = TextEncoding::Utf8;
    mutable QString m_errorText;
};

// Writes bytes to path through a temporary file that replaces it only when
// every byte reached the disk; false (the old file untouched) otherwise, with
// the reason in *error.
bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);
