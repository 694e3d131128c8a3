#pragma once

#include "text/JournalFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <vector>

/// Where journals are kept: $XDG_STATE_HOME/quillnote, else ~/.local/state/quillnote.
QString recoveryFolder();

class OrphanJournal;

/// The journal of one document's unsaved edits. Each edit is appended to the file as it
/// happens, so that a program that is killed loses nothing, and synced to the disk within a
/// second, beside the typing. While it is open the file is locked, which tells another run
/// of the program that its owner is alive.
class RecoveryJournal
{
public:
    RecoveryJournal();
    ~RecoveryJournal();
    RecoveryJournal(const RecoveryJournal &) = delete;
    RecoveryJournal &operator=(const RecoveryJournal &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    QString fileName() const { return m_path; }

    /// A new journal file for edits to `base`. False when no file can be made there; the
    /// document then goes without one until it is saved.
    bool start(const JournalBase &base);
    /// Goes on with a journal a killed run left behind, whose edits the document now holds.
    void adopt(OrphanJournal &&orphan);
    /// Appends the edit. A write that fails leaves the journal as it was before it and ends
    /// the journaling until the next start: what it holds is still a text the user had.
    void record(const TextEdit &edit);
    /// Removes the journal: the text is saved, or its changes are given up.
    void discard();
    /// Puts what was recorded on the disk now, waiting for it.
    void sync();

private:
    void close();

    int m_fd = -1;
    QString m_path;
    qint64 m_size = 0;
    qint64 m_cursor = 0;
    bool m_failed = false;
    // When the last sync was asked for.
    std::chrono::steady_clock::time_point m_syncAsked;
};

/// A journal whose run ended without saving or giving up the changes. Held locked from the
/// moment it is found, so that no other run offers it as well.
class OrphanJournal
{
public:
    OrphanJournal(const QString &path, int fd, JournalContent content);
    OrphanJournal(OrphanJournal &&other) noexcept;
    OrphanJournal &operator=(OrphanJournal &&other) noexcept;
    ~OrphanJournal();

    QString fileName() const { return m_path; }
    const JournalContent &content() const { return m_content; }
    /// Removes the file: the user gave its changes up.
    void discard();

private:
    friend class RecoveryJournal;

    QString m_path;
    int m_fd = -1;
    JournalContent m_content;
};

/// The journals in `folder` that no running program holds and that hold at least one edit,
/// oldest first. Files left without any edit, or unreadable, are removed on the way.
std::vector<OrphanJournal> findOrphanJournals(const QString &folder);
