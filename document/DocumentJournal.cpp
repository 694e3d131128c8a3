#include "DocumentJournal.h"

#include "document/TextDocument.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "platform/Prompt.h"

#include <QCoreApplication>
#include <QSet>
#include <QTimer>

namespace {

// Said after the edit, which must not wait on a question; said also when the document has
// gone meanwhile.
void tellLater(const QString &text)
{
    if (text.isEmpty())
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [text] {
        showMessage(QStringLiteral("Warning:"), text, PromptIcon::Warning);
    });
}

// Once a run for each folder, when it is first found: the user is typing, believing in
// recovery.
void warnNoJournal(const QString &why)
{
    static QSet<QString> warned;
    const QString folder = recoveryFolder();
    if (warned.contains(folder))
        return;
    warned.insert(folder);
    tellLater(QStringLiteral("Unsaved changes cannot be kept for recovery: %1. If Quillnote "
                             "ends before they are saved, they are lost.")
                  .arg(why));
}

} // namespace

DocumentJournal::DocumentJournal(TextDocument &document, TRichEdit98 &edit, QObject *parent)
    : QObject(parent), m_document(document), m_edit(edit)
{
    connect(&edit.buffer(), &EditorBuffer::textEdited, this, &DocumentJournal::record);
    connect(&document, &TextDocument::modifiedChanged, this, [this](bool modified) {
        if (!modified)
            restart();
    });
}

void DocumentJournal::restart()
{
    m_paused = true;
    m_edit.buffer().flushEdits();
    m_paused = false;
    m_journal.discard();
    m_unavailable = false;
}

void DocumentJournal::record(const TextEdit &edit)
{
    if (m_paused)
        return;
    if (!m_journal.isOpen()) {
        if (m_unavailable)
            return;
        // The first edit since the text was the file's: the text it was made to is the
        // file, of the length the text had before it.
        const JournalBase base{m_document.path(), m_document.diskStamp(), m_document.diskHash(),
                               m_edit.buffer().byteLength() - edit.inserted.size()};
        const bool started = m_journal.start(base);
        tellLater(RecoveryFolder::takeNotice());
        if (!started) {
            m_unavailable = true;
            warnNoJournal(m_journal.failure());
            return;
        }
    }
    m_journal.record(edit);
}

bool DocumentJournal::recover(OrphanJournal &&journal)
{
    const JournalContent &content = journal.content();
    if (m_edit.buffer().byteLength() != content.base.length
        || !m_edit.applyEdits(content.edits))
        return false;
    m_journal.adopt(std::move(journal));
    return true;
}

void DocumentJournal::takeRecoveredText(const QByteArray &text)
{
    m_edit.setSelText(QString::fromUtf8(text));
    m_edit.buffer().flushEdits();
    m_journal.sync();
    m_document.setModified(true);
}

bool fitsItsFile(const OrphanJournal &journal)
{
    const JournalBase &base = journal.content().base;
    return !base.path.isEmpty() && FileStamp::of(base.path) == base.stamp
           && fileSampleHash(base.path) == base.hash;
}

QByteArray survivingText(const OrphanJournal &journal)
{
    const JournalContent &content = journal.content();
    return survivingInsertions(content.base.length, content.edits);
}
