#include "FileDialog.h"

#include <QFileInfo>
#include <QMessageBox>

FileDialog::FileDialog(const QString &title, const QString &folder, const QString &filter,
                       AcceptMode mode)
    : QFileDialog(nullptr, title, folder, filter)
{
    setAcceptMode(mode);
    setFileMode(mode == AcceptOpen ? ExistingFile : AnyFile);
}

void FileDialog::accept()
{
    // A desktop's own dialog (no layout of Qt's) has closed by now, under its own rules.
    if (acceptMode() == AcceptSave && layout() && !folderExists())
        return;
    QFileDialog::accept();
}

bool FileDialog::folderExists()
{
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty())
        return true;
    const QFileInfo file(chosen.first());
    // A folder typed is entered by the dialog, not saved to.
    if (file.isDir() || QFileInfo(file.absolutePath()).isDir())
        return true;
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("The folder \"%1\" does not exist.").arg(file.absolutePath()));
    return false;
}
