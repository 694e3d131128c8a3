#pragma once

#include "document/RecoveryJournal.h"

#include <QStringList>

#include <optional>
#include <vector>

/// A journal that a run which ended without saving left, as the scan found it. Nothing of it
/// is held, so that any number of them costs no descriptor; claim() takes it once the user
/// has chosen what to do with it.
class FoundJournal
{
public:
    FoundJournal(std::shared_ptr<const RecoveryFolder> folder, const QString &name, int fd,
                 const JournalContent &content);

    QString fileName() const { return m_folder->filePath(m_name); }
    /// What its edits were made to.
    const JournalBase &base() const { return m_base; }
    /// The beginning of what was typed, as a document never saved would show it.
    const QByteArray &typed() const { return m_typed; }
    qint64 modifiedNs() const { return m_modifiedNs; }

    /// The journal for this run, locked and read again: nothing when another run took it
    /// meanwhile, or the file is no longer the one found.
    std::optional<OrphanJournal> claim() const;

private:
    std::shared_ptr<const RecoveryFolder> m_folder;
    QString m_name;
    JournalBase m_base;
    QByteArray m_typed;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_modifiedNs = 0;
};

/// What a look into the recovery folder found.
struct JournalScan
{
    /// The journals no running program holds that hold at least one edit, oldest first.
    std::vector<FoundJournal> journals;
    /// What was set aside on the way, and why: one sentence for the user each.
    QStringList notices;
};

/// Looks through the recovery folder. Journals left without any edit, and journals half made
/// by a run that died meanwhile, go. A journal of another user, or one others may read or
/// change, is set aside unread; a damaged one, or one of a later format, is kept whole under
/// a new name, and what could be read of a damaged one is offered as a journal of its own.
JournalScan scanJournals();
