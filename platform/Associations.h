#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// An open command, and what a desktop entry's field codes in it stand for besides the
/// file: the entry's name (%c) and icon (%i). A command from elsewhere has neither.
struct OpenCommand
{
    OpenCommand(const QString &command = QString(), const QString &name = QString(),
                const QString &icon = QString())
        : command(command), name(name), icon(icon)
    {
    }

    QString command;
    QString name; ///< in the user's language
    QString icon; ///< empty when the entry has none
};

/// The system's file-type associations, read the way a registry of file types is read:
/// an extension names a file type, and a file type (or an extension itself) may carry an
/// open command. Tests install their own store.
class AssociationStore
{
public:
    virtual ~AssociationStore() = default;
    /// The file type registered for a file name extension such as ".HTM". Empty when the
    /// extension is registered without a type; nothing when it is not registered at all.
    virtual std::optional<QString> fileType(const QString &extension) const = 0;
    /// The open command registered under `key` (a file type or an extension), empty when
    /// there is none.
    virtual OpenCommand openCommand(const QString &key) const = 0;
};

/// The freedesktop store: an extension's type is its MIME type in the shared MIME database;
/// a MIME type's open command is the Exec key of its default application's desktop entry
/// (mimeapps.list in the XDG order, [Default Applications] before [Added Associations],
/// then the mimeinfo.cache of the application folders), with the escapes of a string value
/// undone; its quoting and field codes are left for the caller, with the entry's Name (in
/// the language of LC_ALL, LC_MESSAGES or LANG, as the desktop-entry rules choose it) and
/// Icon. Extensions carry no commands of their own. Everything is read anew on every lookup.
class XdgAssociations : public AssociationStore
{
public:
    std::optional<QString> fileType(const QString &extension) const override;
    OpenCommand openCommand(const QString &key) const override;
};

/// The store in use: the one installed by setAssociationStore, else the freedesktop one.
AssociationStore &associationStore();
/// Installs a store (not owned); nullptr goes back to the freedesktop one.
void setAssociationStore(AssociationStore *replacement);

/// A word of an open command, and for each of its characters whether it stood inside
/// double quotes.
struct CommandWord
{
    QString text;
    QList<bool> quoted;
};

/// The words of an open command as a desktop entry's Exec key quotes them: split at blanks;
/// inside double quotes a blank is part of the word and a backslash keeps the next '"',
/// '`', '$' or '\' literal.
QList<CommandWord> splitCommand(const QString &command);
/// The texts of splitCommand's words.
QStringList commandWords(const QString &command);
