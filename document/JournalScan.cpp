/*
 * Looks through the recovery folder for journals that no running program holds, and sorts them
 * into those to offer, those to delete and those to set aside with a notice. A lock on the file
 * tells whether its run is still going, so each journal is locked before its content is read. The
 * scan gives up its locks again and keeps only a description in FoundJournal; claim() must
 * therefore open, check, lock and read the journal anew before its edits can be used.
 */
#include "JournalScan.h"

#include "document/TextDocument.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A journal being made is locked within microseconds; an older unlocked one was left by a
// run that died while making it.
constexpr qint64 abandonedAfterSeconds = 60;
// Enough of what was typed to tell documents never saved apart.
constexpr qsizetype typedShown = 200;

const QString DamagedSuffix = QStringLiteral(".damaged");
const QString NewerSuffix = QStringLiteral(".newer");
const QString UnsafeSuffix = QStringLiteral(".unsafe");

QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[64 * 1024];
    for (qint64 offset = 0;;) {
        // Reading by offset leaves the descriptor's own position alone. An interrupted read is
        // repeated; any other error ends the loop as the end of the file does, with the bytes read
        // so far.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
        offset += n;
    }
    return bytes;
}

qint64 modificationNs(const struct stat &facts)
{
    return qint64(facts.st_mtim.tv_sec) * 1000000000 + facts.st_mtim.tv_nsec;
}

// The names of the folder's entries, read through its descriptor, in order.
QStringList entryNames(const RecoveryFolder &folder)
{
    QStringList names;
    // closedir() also closes the descriptor that the listing was opened on, so it gets a copy and
    // the folder's own stays open.
    const int fd = ::dup(folder.fd());
    DIR *listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!listing) {
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    // The copy shares its place with the folder's own descriptor: an earlier listing left
    // it at the end.
    ::rewinddir(listing);
    while (const dirent *entry = ::readdir(listing))
        names.append(QFile::decodeName(entry->d_name));
    ::closedir(listing);
    // Sorted names give journals with the same modification time a fixed order, which the stable
    // sort in scan() keeps. As the list is complete before the first journal is handled, files
    // renamed or made during the scan do not turn up in it.
    names.sort();
    return names;
}

class Scanner
{
public:
    explicit Scanner(std::shared_ptr<const RecoveryFolder> folder) : m_folder(std::move(folder)) {}

    JournalScan scan()
    {
        for (const QString &name : entryNames(*m_folder)) {
            if (name.startsWith(QLatin1String(NewJournalPrefix)))
                removeAbandoned(name);
            else if (name.endsWith(QLatin1String(JournalSuffix)))
                look(name);
        }
        std::stable_sort(m_result.journals.begin(), m_result.journals.end(),
                         [](const FoundJournal &a, const FoundJournal &b) {
                             return a.modifiedNs() < b.modifiedNs();
                         });
        // The result is moved out, so a Scanner is good for one scan.
        return std::move(m_result);
    }

private:
    int openEntry(const QString &name) const
    {
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a pipe under a journal's name
        // from holding up the start. Opening relative to the folder's descriptor stays with that
        // folder even if its path is renamed.
        return ::openat(m_folder->fd(), QFile::encodeName(name).constData(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }

    void removeAbandoned(const QString &name)
    {
        const int fd = openEntry(name);
        if (fd < 0)
            return;
        struct stat facts = {};
        const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
        // The lock is tried last, and only on a private file at least 60 seconds old: taking it
        // earlier could get in the way of a run that is just making its journal.
        if (::fstat(fd, &facts) == 0 && isPrivateJournal(facts, ::geteuid())
            && now - facts.st_mtim.tv_sec >= abandonedAfterSeconds
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(m_folder->fd(), QFile::encodeName(name).constData(), 0);
        ::close(fd);
    }

    void look(const QString &name)
    {
        const int fd = openEntry(name);
        struct stat facts = {};
        const bool opened = fd >= 0 && ::fstat(fd, &facts) == 0;
        // One that cannot even be opened is looked at by its name alone: a symbolic link,
        // or a file of another user's.
        if (!opened && ::fstatat(m_folder->fd(), QFile::encodeName(name).constData(), &facts,
                                 AT_SYMLINK_NOFOLLOW) != 0) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        // This comes before the lock and before any reading, so nothing from such a file is ever
        // decoded.
        if (!isPrivateJournal(facts, ::geteuid())) {
            if (fd >= 0)
                ::close(fd);
            keepAside(name, UnsafeSuffix,
                      QStringLiteral("The recovery journal \"%1\" belonged to another user or "
                                     "could be read or changed by others. It was set aside "
                                     "unread as \"%2\"."));
            return;
        }
        // A lock that cannot be had belongs to a run that is still going.
        if (opened && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            take(name, fd);
        // Closing gives up the lock as well, so a journal on offer is free again until it is
        // claimed.
        if (fd >= 0)
            ::close(fd);
    }

    void take(const QString &name, int fd)
    {
        const QByteArray bytes = readAll(fd);
        const JournalContent content = decodeJournal(bytes);
        // A journal is whole only if decoding reached its last byte. With 500 bytes of which 480
        // are valid, the edits in those 480 are salvaged and the journal counts as damaged.
        if (content.valid && content.validSize == bytes.size()) {
            // Without edits there is nothing to give back, so the file is deleted while the lock
            // is still held.
            if (content.edits.isEmpty())
                ::unlinkat(m_folder->fd(), QFile::encodeName(name).constData(), 0);
            else
                m_result.journals.emplace_back(m_folder, name, fd, content);
        } else if (content.newer) {
            // Asked before the test for damage, so that a journal in a newer format is not
            // reported as damaged.
            keepAside(name, NewerSuffix,
                      QStringLiteral("The recovery journal \"%1\" was written by a newer "
                                     "version of Quillnote, which this one cannot read. It was "
                                     "kept as \"%2\"."));
        } else if (!content.valid || content.edits.isEmpty()) {
            keepAside(name, DamagedSuffix,
                      QStringLiteral("The recovery journal \"%1\" is damaged, and nothing could "
                                     "be read from it. It was kept as \"%2\"."));
        } else {
            salvage(name, bytes.first(content.validSize), content);
        }
    }

    // What could be read goes into a journal of its own, offered as any other; the damaged
    // one is kept as it is.
    void salvage(const QString &name, const QByteArray &readable, const JournalContent &content)
    {
        const QString document =
            content.base.path.isEmpty() ? TextDocument::UntitledName : content.base.path;
        // The damaged journal is renamed before the new one is made; if that fails, everything is
        // still there under the new name.
        const QString keptAs = setAside(m_folder->fd(), name, DamagedSuffix);
        if (keptAs.isEmpty()) {
            cannotSetAside(name);
            return;
        }
        m_result.notices.append(
            QStringLiteral("The recovery journal of \"%1\" is damaged. The changes that could "
                           "be read from it are offered back; the whole journal was kept as "
                           "\"%2\".")
                .arg(document, m_folder->filePath(keptAs)));
        QString salvaged;
        const int fd = makeJournalFile(*m_folder, readable, &salvaged);
        if (fd < 0)
            return;
        // Offered in its place among the others: as old as the damaged one.
        struct stat facts = {};
        if (::fstatat(m_folder->fd(), QFile::encodeName(keptAs).constData(), &facts,
                      AT_SYMLINK_NOFOLLOW) == 0) {
            const timespec times[2] = {facts.st_atim, facts.st_mtim};
            ::futimens(fd, times);
        }
        // Made after the times are set, because the constructor reads the modification time that
        // scan() sorts by from this descriptor.
        m_result.journals.emplace_back(m_folder, salvaged, fd, content);
        ::close(fd);
    }

    // Renames the journal and says so: `notice` with "%1" for the journal and "%2" for the
    // name it was kept under.
    void keepAside(const QString &name, const QString &suffix, const QString &notice)
    {
        const QString keptAs = setAside(m_folder->fd(), name, suffix);
        if (keptAs.isEmpty())
            cannotSetAside(name);
        else
            m_result.notices.append(notice.arg(m_folder->filePath(name), m_folder->filePath(keptAs)));
    }

    void cannotSetAside(const QString &name)
    {
        m_result.notices.append(QStringLiteral("The recovery journal \"%1\" cannot be read, and "
                                               "it cannot be set aside (%2).")
                                    .arg(m_folder->filePath(name), systemError(errno)));
    }

    std::shared_ptr<const RecoveryFolder> m_folder;
    JournalScan m_result;
};

} // namespace

FoundJournal::FoundJournal(std::shared_ptr<const RecoveryFolder> folder, const QString &name,
                           int fd, const JournalContent &content)
    : m_folder(std::move(folder)), m_name(name), m_base(content.base),
      m_typed(survivingInsertions(content.base.length, content.edits).left(typedShown))
{
    // The device and inode identify the file itself, so that claim() can notice another one under
    // the same name. The descriptor is only read here; the caller still closes it.
    struct stat facts = {};
    if (::fstat(fd, &facts) == 0) {
        m_device = facts.st_dev;
        m_inode = facts.st_ino;
        m_modifiedNs = modificationNs(facts);
    }
}

std::optional<OrphanJournal> FoundJournal::claim() const
{
    // Opened for writing too, unlike in the scan.
    const int fd = ::openat(m_folder->fd(), QFile::encodeName(m_name).constData(),
                            O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat facts = {};
    JournalContent content;
    // Since the scan the file may have been replaced, changed or locked by another run. If one
    // check fails, content stays without edits and nothing is claimed; the lock comes last, so
    // only the right file is locked.
    if (::fstat(fd, &facts) == 0 && facts.st_dev == m_device && facts.st_ino == m_inode
        && isPrivateJournal(facts, ::geteuid()) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        content = decodeJournal(readAll(fd));
    if (!content.valid || content.edits.isEmpty()) {
        ::close(fd);
        return std::nullopt;
    }
    // The descriptor is handed over open and the lock with it, so it is not closed here.
    return OrphanJournal(m_folder, m_name, fd, std::move(content));
}

JournalScan scanJournals()
{
    std::shared_ptr<const RecoveryFolder> folder = RecoveryFolder::open();
    JournalScan scan;
    if (folder)
        scan = Scanner(std::move(folder)).scan();
    // Fetched after the folder was opened, and also when it could not be, so that the reason is
    // still told; it goes before the notices about single journals.
    if (const QString notice = RecoveryFolder::takeNotice(); !notice.isEmpty())
        scan.notices.prepend(notice);
    return scan;
}
