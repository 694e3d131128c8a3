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

/// The user cancelled the work under way: it stopped and left everything as it was, and
/// there is nothing to tell.
class OperationCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};
