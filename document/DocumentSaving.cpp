/*
 * Turns Save, Save As and the question before closing into one write of the text. Every way of
 * saving ends in saveTo(), which goes back to saveAs() when the text has to go elsewhere, until it
 * is saved, fails or no name is chosen. The result travels back as a bool, which askBeforeClose()
 * passes on as leave to close.
 */
#include "DocumentSaving.h"

#include "document/DocumentCommandState.h"
#include "document/DocumentFile.h"
#include "document/DocumentHost.h"
#include "document/MainChildForm.h"
#include "document/TextDocument.h"
#include "platform/FileName.h"
#include "platform/Globals.h"
#include "platform/Prompt.h"

DocumentSaving::DocumentSaving(TextDocument &document, DocumentFile &file, DocumentHost &host,
                               DocumentCommandState &commandState)
    : m_document(document), m_file(file), m_host(host), m_commandState(commandState)
{
}

bool DocumentSaving::save()
{
    return m_file.exists() ? saveTo(m_document.path()) : saveAs(m_document.fileName());
}

bool DocumentSaving::saveAs(const QString &name, std::optional<TextEncoding> encoding)
{
    const QString chosen = m_host.askSaveFileName(folderPart(name), namePart(name));
    if (chosen.isEmpty())
        return false;
    return saveTo(absoluteFileName(chosen), encoding);
}

bool DocumentSaving::saveTo(const QString &name, std::optional<TextEncoding> encoding)
{
    switch (m_file.save(name, encoding)) {
    case DocumentFile::SaveResult::SaveElsewhere:
        // The encoding goes along, so that a choice made in Save As also holds for the next name.
        return saveAs(name, encoding);
    case DocumentFile::SaveResult::NotSaved:
        return false;
    case DocumentFile::SaveResult::Saved:
        break;
    }
    // Reached only after a successful write: a failed one leaves the state, the path and the list
    // of files as they were.
    m_commandState.show(StateUnchanged);
    m_document.setPath(name);
    m_host.rememberFile(name);
    return true;
}

bool DocumentSaving::askBeforeClose(const QString &caption)
{
    if (!m_document.isModified())
        return true;
    const PromptButton answer = showMessage(
        QStringLiteral("Quillnote 1.0"),
        QStringLiteral("The text in the \"%1\" file has changed.\rDo you want to save the "
                       "changes?")
            .arg(caption),
        PromptIcon::Question, PromptButton::Yes | PromptButton::No | PromptButton::Cancel);
    if (answer == PromptButton::Cancel)
        return false;
    // No closes without writing; after Yes the window may close only if save() returned true.
    return answer == PromptButton::No || save();
}
