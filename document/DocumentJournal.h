#pragma once

#include "document/RecoveryJournal.h"

#include <QObject>

class TextDocument;
class TRichEdit98;
struct TextEdit;

/// The recovery journal of one document, kept as a swap file is: it records every edit of
/// the buffer while the document has unsaved changes, and starts again whenever the text and
/// the file are alike (loaded, saved, or undone back to the file).
class DocumentJournal : public QObject
{
    Q_OBJECT

public:
    DocumentJournal(TextDocument &document, TRichEdit98 &edit, QObject *parent = nullptr);

    /// The journal's file; empty while there are no unsaved edits.
    QString fileName() const { return m_journal.fileName(); }
    /// Makes the edits of a journal a killed run left behind on the freshly loaded file they
    /// were made to, and goes on in that journal; the document is then modified. False, with
    /// nothing changed, when the text is not the one they were made to.
    bool recover(OrphanJournal &&journal);
    /// Puts recovered text into this (new) document as an edit of its own, journaled anew and
    /// put on the disk at once; the document is then modified.
    void takeRecoveredText(const QByteArray &text);
    /// The text is saved or given up: the journal goes.
    void discard() { m_journal.discard(); }

private:
    void record(const TextEdit &edit);
    /// The file is as the text now holds it: a new journal starts with the next edit.
    void restart();

    TextDocument &m_document;
    TRichEdit98 &m_edit;
    RecoveryJournal m_journal;
    // No journal could be made; tried again once the file and text are alike.
    bool m_unavailable = false;
    // Edits made before the journal started again, reported late, belong to no journal.
    bool m_paused = false;
};

/// True while the journal's file is the one its edits were made to.
bool fitsItsFile(const OrphanJournal &journal);
/// What was typed, for a new document, when the file is not the one it was typed into.
QByteArray survivingText(const OrphanJournal &journal);
