#pragma once

#include <QString>

/// The frame's Save dialog, one for all document windows ("Save as...", the settings' save
/// filter): it keeps its folder and file name from one use to the next.
class SaveDialog
{
public:
    /// Asks for a file to save to; a `folder` that exists, with `fileName`, replaces what the
    /// dialog kept first. Returns the chosen path, or empty for Cancel.
    QString ask(const QString &folder, const QString &fileName);

private:
    QString m_folder;
    QString m_fileName;
};
