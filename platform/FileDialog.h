#pragma once

#include <QFileDialog>

/// Qt's file dialog with the rules of ours: a name to save under must lie in a folder that
/// exists, which the dialog itself tells the user, staying open with the name as typed.
class FileDialog : public QFileDialog
{
public:
    FileDialog(const QString &title, const QString &folder, const QString &filter,
               AcceptMode mode);

    void accept() override;

private:
    /// False, having told the user, when the name chosen lies in no existing folder.
    bool folderExists();
};
