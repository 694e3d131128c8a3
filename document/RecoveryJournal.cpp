#include "RecoveryJournal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// Synced within a second of a write: the design's two seconds with room to spare.
constexpr auto syncDelay = std::chrono::seconds(1);
const QString JournalSuffix = QStringLiteral(".journal");
const QString NewJournalPrefix = QStringLiteral(".new-");
// A journal being made is locked within microseconds; an older unlocked one was left by a
// run that died while making it.
constexpr qint64 abandonedAfterSeconds = 60;

QString journalName(const QString &folder, const QString &stem)
{
    return QDir(folder).filePath(stem + JournalSuffix);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A sync waits for the disk, several milliseconds on many: longer than a keystroke may take.
// So journals are synced by a thread of their own, a second after they ask, on a duplicate
// of their descriptor that outlives a journal discarded meanwhile. The typing thread never
// waits, and no timer of the user interface's wakes for it.
class BackgroundSync
{
public:
    static BackgroundSync &instance()
    {
        static BackgroundSync sync;
        return sync;
    }

    /// Syncs the file of `fd` (and the folder, when given) at `due` at the latest.
    void request(int fd, const QString &folder, Clock::time_point due)
    {
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0)
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_requests.push_back({copy, folder, due});
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_one();
    }

private:
    struct Request
    {
        int fd;
        QString folder;
        Clock::time_point due;
    };

    BackgroundSync() = default;

    // What is still to sync goes to the disk at once when the program ends.
    ~BackgroundSync()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_requests.empty()) {
                if (m_stopping)
                    return;
                m_wake.wait(lock);
                continue;
            }
            const Clock::time_point due = m_requests.front().due;
            if (!m_stopping && Clock::now() < due) {
                m_wake.wait_until(lock, due);
                continue;
            }
            const Request request = m_requests.front();
            m_requests.pop_front();
            lock.unlock();
            ::fdatasync(request.fd);
            ::close(request.fd);
            if (!request.folder.isEmpty())
                syncFolder(request.folder);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Request> m_requests;
    std::thread m_thread;
    bool m_stopping = false;
};

// The journals hold what the user typed: only the user may read them.
bool makePrivateFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    return ::chmod(QFile::encodeName(folder).constData(), S_IRWXU) == 0;
}

QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[64 * 1024];
    for (qint64 offset = 0;;) {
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

} // namespace

QString recoveryFolder()
{
    QString state = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    // By the XDG base directory rules a relative path is to be ignored.
    if (state.isEmpty() || QFileInfo(state).isRelative())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/quillnote");
}

RecoveryJournal::RecoveryJournal() = default;

RecoveryJournal::~RecoveryJournal() { discard(); }

bool RecoveryJournal::start(const JournalBase &base)
{
    discard();
    m_failed = false;
    const QString folder = recoveryFolder();
    if (!makePrivateFolder(folder))
        return false;
    // Written in full under a name no other run looks at, then given its own: a journal
    // is never found half made.
    QByteArray temporary = QFile::encodeName(QDir(folder).filePath(NewJournalPrefix + QStringLiteral("XXXXXX")));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const QByteArray header = encodeJournalBase(base);
    bool ready = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && writeAll(fd, header);
    QString path;
    if (ready) {
        ready = false;
        for (int attempt = 0; attempt < 100 && !ready; ++attempt) {
            const QString stem = QFile::decodeName(temporary).section('-', -1)
                                 + QString::number(attempt, 36);
            path = journalName(folder, stem);
            ready = ::link(temporary.constData(), QFile::encodeName(path).constData()) == 0;
            if (!ready && errno != EEXIST)
                break;
        }
    }
    ::unlink(temporary.constData());
    if (!ready) {
        ::close(fd);
        return false;
    }
    BackgroundSync::instance().request(fd, folder, Clock::now());
    m_fd = fd;
    m_path = path;
    m_size = header.size();
    m_cursor = 0;
    return true;
}

void RecoveryJournal::adopt(OrphanJournal &&orphan)
{
    discard();
    m_failed = false;
    const int fd = std::exchange(orphan.m_fd, -1);
    // A record the killed run left half written goes before anything follows it.
    if (::ftruncate(fd, orphan.m_content.validSize) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_path = orphan.m_path;
    m_size = orphan.m_content.validSize;
    m_cursor = orphan.m_content.cursor;
}

void RecoveryJournal::record(const TextEdit &edit)
{
    if (!isOpen() || m_failed)
        return;
    qint64 cursor = m_cursor;
    const QByteArray bytes = encodeJournalEdit(edit, cursor);
    if (bytes.isEmpty())
        return;
    if (::pwrite(m_fd, bytes.constData(), size_t(bytes.size()), m_size) != bytes.size()) {
        // A full disk: what was written before still makes a text the user had.
        [[maybe_unused]] const int ignored = ::ftruncate(m_fd, m_size);
        m_failed = true;
        return;
    }
    m_size += bytes.size();
    m_cursor = cursor;
    // One sync a second at most: a write after a request is asked for is synced with it.
    const Clock::time_point now = Clock::now();
    if (now >= m_syncAsked + syncDelay) {
        m_syncAsked = now;
        BackgroundSync::instance().request(m_fd, QString(), now + syncDelay);
    }
}

void RecoveryJournal::sync()
{
    if (isOpen())
        ::fdatasync(m_fd);
}

void RecoveryJournal::discard()
{
    if (!isOpen())
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    close();
}

void RecoveryJournal::close()
{
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_size = 0;
    m_cursor = 0;
}

OrphanJournal::OrphanJournal(const QString &path, int fd, JournalContent content)
    : m_path(path), m_fd(fd), m_content(std::move(content))
{
}

OrphanJournal::OrphanJournal(OrphanJournal &&other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)),
      m_content(std::move(other.m_content))
{
}

OrphanJournal &OrphanJournal::operator=(OrphanJournal &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_content = std::move(other.m_content);
    }
    return *this;
}

OrphanJournal::~OrphanJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void OrphanJournal::discard()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(std::exchange(m_fd, -1));
}

std::vector<OrphanJournal> findOrphanJournals(const QString &folder)
{
    std::vector<std::pair<qint64, OrphanJournal>> found;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*") + JournalSuffix, NewJournalPrefix + '*'},
                          QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo &entry : entries) {
        const bool beingMade = entry.fileName().startsWith(NewJournalPrefix);
        if (beingMade && entry.lastModified().secsTo(now) < abandonedAfterSeconds)
            continue;
        const QByteArray name = QFile::encodeName(entry.filePath());
        const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A lock that cannot be had belongs to a run that is still going.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        JournalContent content;
        if (!beingMade)
            content = decodeJournal(readAll(fd));
        if (!content.valid || content.edits.isEmpty()) {
            // Half made, or nothing to give back.
            ::unlink(name.constData());
            ::close(fd);
            continue;
        }
        struct stat facts = {};
        ::fstat(fd, &facts);
        found.emplace_back(qint64(facts.st_mtim.tv_sec) * 1000000000 + facts.st_mtim.tv_nsec,
                           OrphanJournal(entry.filePath(), fd, std::move(content)));
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<OrphanJournal> orphans;
    for (auto &[time, orphan] : found)
        orphans.push_back(std::move(orphan));
    return orphans;
}
