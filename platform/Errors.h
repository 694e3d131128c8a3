#pragma once

#include <QString>
#include <stdexcept>

/// An error meant for the user: its text is shown as it stands by the general error report.
class QuillnoteError : public std::runtime_error
{
public:
    explicit QuillnoteError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString &message() const { return m_message; }

private:
    QString m_message;
};
