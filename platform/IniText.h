#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

/// How a value's bytes are read in a file of bytes: as text (UTF-8, else Latin-1), or as a
/// file name, whose bytes are kept as they are (see FileName.h).
enum class IniValue { Text, FileName };

/// A settings file's content, held as its lines and read once: values are looked up and
/// changed by the rules of the profile functions, and every byte that no change touches stays
/// as it was, however many keys are changed. A file that begins with a UTF-16 byte-order mark
/// is read and written in UTF-16 of its byte order; any other is read a byte at a time, a
/// value or name that is not UTF-8 as Latin-1, and what is written into it is UTF-8, the
/// bytes of a file name as they are.
class IniText
{
public:
    explicit IniText(const QByteArray &bytes);
    ~IniText();
    IniText(const IniText &) = delete;
    IniText &operator=(const IniText &) = delete;

    /// The value of [section] key, blanks around it taken off; the first section of that name
    /// (compared without regard to case) counts, and within it the first key of that name.
    std::optional<QString> value(const QString &section, const QString &key,
                                 IniValue kind = IniValue::Text) const;
    /// Replaces the value in place, or adds the key at the end of its section, or adds the
    /// section at the end. Line breaks in the value become blanks. A value that already reads
    /// so keeps its bytes.
    void setValue(const QString &section, const QString &key, const QString &value,
                  IniValue kind = IniValue::Text);
    /// The content with every change made.
    QByteArray bytes() const;

    class Content;

private:
    std::unique_ptr<Content> m_content;
};
