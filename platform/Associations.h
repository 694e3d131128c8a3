#pragma once

#include <QString>

#include <optional>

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
    virtual QString openCommand(const QString &key) const = 0;
};

/// The freedesktop store: an extension's type is its MIME type in the shared MIME database;
/// a MIME type's open command is the Exec key of its default application's desktop entry
/// (mimeapps.list in the XDG order, [Default Applications] before [Added Associations],
/// then the mimeinfo.cache of the application folders), with the escapes of a string value
/// undone; its quoting and field codes are left for the caller. Extensions carry no
/// commands of their own. Everything is read anew on every lookup.
class XdgAssociations : public AssociationStore
{
public:
    std::optional<QString> fileType(const QString &extension) const override;
    QString openCommand(const QString &key) const override;
};

/// The store in use: the one installed by setAssociationStore, else the freedesktop one.
AssociationStore &associationStore();
/// Installs a store (not owned); nullptr goes back to the freedesktop one.
void setAssociationStore(AssociationStore *replacement);

/// The words of an open command as a desktop entry's Exec key quotes them: split at blanks;
/// inside double quotes a blank is part of the word and a backslash keeps the next '"',
/// '`', '$' or '\' literal.
QStringList commandWords(const QString &command);
