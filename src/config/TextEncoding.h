#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The encodings of the text files Kestrova keeps (conf.ini, channel files).
// Files written by Kestrova are UTF-8; files from older installations on
// Windows are in the Windows-1252 code page. Bytes that are valid UTF-8 are
// read as UTF-8, anything else as Windows-1252, which decodes every byte, so
// no text is ever replaced by U+FFFD.
enum class TextEncoding { Utf8, Windows1252 };

TextEncoding detectTextEncoding(QByteArrayView bytes);
QString decodeText(QByteArrayView bytes, TextEncoding encoding);
// nullopt when a character has no byte in the encoding.
std::optional<QByteArray> encodeText(QStringView text, TextEncoding encoding);
