/*
 * Asks for a save path through the prompter, offering the folder and name kept from the last
 * answer unless the caller brings an existing folder.
 */
#include "SaveDialog.h"

#include "platform/FileName.h"
#include "platform/Globals.h"
#include "platform/Prompt.h"
#include "platform/Settings.h"


QString SaveDialog::ask(const QString &folder, const QString &fileName)
{
    if (isFolder(folder)) {
        m_folder = folder;
        m_fileName = fileName;
    }
    const QString chosen = prompter().saveFileName(
        {QStringLiteral("Save as..."), appSettings().SaveFilter, m_folder, m_fileName});
    // Cancel leaves the kept folder and name alone.
    if (!chosen.isEmpty()) {
        m_folder = folderPart(chosen);
        m_fileName = namePart(chosen);
    }
    return chosen;
}
