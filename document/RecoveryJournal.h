#pragma once

#include "document/RecoveryFolder.h"
#include "text/JournalFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

class OrphanJournal;

/// A journal's name: a stem of its own and this; while it is made, this prefix and a stem.
constexpr char JournalSuffix[] = ".journal";
constexpr char NewJournalPrefix[] = ".new-";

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
    QString fileName() const { return m_folder ? m_folder->filePath(m_name) : QString(); }

    /// A new journal file for edits to `base`. False when no file can be made there; the
    /// document then goes without one until it is saved, and failure() says why.
    bool start(const JournalBase &base);
    /// Why the last start() made no journal, as words for the user.
    QString failure() const { return m_failure; }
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
    std::shared_ptr<const RecoveryFolder> m_folder;
    QString m_name;
    QString m_failure;
    qint64 m_size = 0;
    qint64 m_cursor = 0;
    bool m_failed = false;
    // When the last sync was asked for.
    std::chrono::steady_clock::time_point m_syncAsked;
};

/// A journal whose run ended without saving or giving up the changes, taken by this run: held
/// locked, so that no other run takes it as well.
class OrphanJournal
{
public:
    OrphanJournal(std::shared_ptr<const RecoveryFolder> folder, const QString &name, int fd,
                  JournalContent content);
    OrphanJournal(OrphanJournal &&other) noexcept;
    OrphanJournal &operator=(OrphanJournal &&other) noexcept;
    ~OrphanJournal();

    QString fileName() const { return m_folder->filePath(m_name); }
    const JournalContent &content() const { return m_content; }
    /// Removes the file: the user gave its changes up.
    void discard();

private:
    friend class RecoveryJournal;

    std::shared_ptr<const RecoveryFolder> m_folder;
    QString m_name;
    int m_fd = -1;
    JournalContent m_content;
};

/// A new journal file in `folder` holding `bytes`, written whole under a name no other run
/// looks at and then given its own, so that a journal is never found half made; it is
/// locked and open for reading and writing. Returns its descriptor and sets `name`; -1 with
/// errno set when it cannot be made.
int makeJournalFile(const RecoveryFolder &folder, const QByteArray &bytes, QString *name);
