#include "SaveDialog.h"

#include "platform/Globals.h"
#include "platform/Prompt.h"
#include "platform/Settings.h"

#include <QFileInfo>

QString SaveDialog::ask(const QString &folder, const QString &fileName)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        m_folder = folder;
        m_fileName = fileName;
    }
    const QString chosen = prompter().saveFileName(
        {QStringLiteral("Save as..."), appSettings().SaveFilter, m_folder, m_fileName});
    if (!chosen.isEmpty()) {
        m_folder = folderPart(chosen);
        m_fileName = namePart(chosen);
    }
    return chosen;
}
