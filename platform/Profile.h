#pragma once

#include "platform/IniText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

/// Reads and writes single values of an INI file, the way the settings file has always
/// been kept: no handle stays open between calls, every write reaches the disk at once, and
/// every line the program did not ask to change stays exactly as it was.
namespace Profile {

/// Values longer than this are cut when read back.
inline constexpr int MaxValueLength = 1023;

/// The file a settings file name refers to: a name with a folder stands for itself; a bare
/// name lives in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
QString resolvePath(const QString &fileName);

/// The trimmed value of [section] key (names compared without regard to case), cut at
/// MaxValueLength characters; defaultValue when the file, the section or the key is missing,
/// and when the name is that of something other than a regular file (never opened then).
QString readString(const QString &fileName, const QString &section, const QString &key,
                   const QString &defaultValue);
/// The same for a value that is a file name: its bytes are kept (see IniValue); empty when
/// missing.
QString readFileName(const QString &fileName, const QString &section, const QString &key);
/// An integer in decimal, or hexadecimal after "0x", "0X" or "$"; defaultValue when the
/// value is missing, empty or not a number.
int readInteger(const QString &fileName, const QString &section, const QString &key,
                int defaultValue);
/// An integer taken as true when it is not 0.
bool readBool(const QString &fileName, const QString &section, const QString &key,
              bool defaultValue);

/// Replaces the value in place, or adds the key at the end of its section, or adds the
/// section at the end of the file, or creates the file. Line breaks in the value become
/// blanks; a value that already reads so keeps its bytes (see IniText for the encodings).
/// Throws QuillnoteError "Unable to write to <fileName>" when the write is refused, or when
/// the name is that of something other than a regular file.
void writeString(const QString &fileName, const QString &section, const QString &key,
                 const QString &value);
void writeInteger(const QString &fileName, const QString &section, const QString &key,
                  int value);
void writeBool(const QString &fileName, const QString &section, const QString &key, bool value);

/// One key's new value.
struct Entry
{
    QString section;
    QString key;
    QString value;
    IniValue kind = IniValue::Text;
    bool operator==(const Entry &) const = default;
};

/// Writes every entry as writeString would, in order, but reads and replaces the file once,
/// under one lock: keys not among the entries keep what the file holds then. Nothing is
/// written for no entries. Throws like writeString, having written none of them.
void writeStrings(const QString &fileName, const QList<Entry> &entries);

/// The text rules on a file's bytes, without touching the disk.
std::optional<QString> lookupValue(const QByteArray &content, const QString &section,
                                   const QString &key, IniValue kind = IniValue::Text);
QByteArray replaceValue(const QByteArray &content, const QString &section, const QString &key,
                        const QString &value);
std::optional<int> parseInteger(QStringView text);

} // namespace Profile
