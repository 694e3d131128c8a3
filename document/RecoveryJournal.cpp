#include "RecoveryJournal.h"

#include <QFile>
#include <QRandomGenerator>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <cerrno>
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

QString randomStem() { return QString::number(QRandomGenerator::global()->generate64(), 36); }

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

} // namespace

int makeJournalFile(const RecoveryFolder &folder, const QByteArray &bytes, QString *name)
{
    // Written in full under a name no other run looks at, then given its own.
    const QByteArray temporary =
        QFile::encodeName(QLatin1String(NewJournalPrefix) + randomStem());
    const int fd = ::openat(folder.fd(), temporary.constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return -1;
    bool ready = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && writeAll(fd, bytes);
    for (int attempt = 0; ready && attempt < 100; ++attempt) {
        *name = randomStem() + QLatin1String(JournalSuffix);
        if (::linkat(folder.fd(), temporary.constData(), folder.fd(),
                     QFile::encodeName(*name).constData(), 0) == 0)
            break;
        ready = errno == EEXIST && attempt < 99;
    }
    const int error = errno;
    ::unlinkat(folder.fd(), temporary.constData(), 0);
    if (!ready) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

RecoveryJournal::RecoveryJournal() = default;

RecoveryJournal::~RecoveryJournal() { discard(); }

bool RecoveryJournal::start(const JournalBase &base)
{
    discard();
    m_failed = false;
    m_failure.clear();
    std::shared_ptr<const RecoveryFolder> folder = RecoveryFolder::open();
    if (!folder) {
        m_failure = RecoveryFolder::failure();
        return false;
    }
    const QByteArray header = encodeJournalBase(base);
    QString name;
    const int fd = makeJournalFile(*folder, header, &name);
    if (fd < 0) {
        m_failure = QStringLiteral("no journal can be written in \"%1\" (%2)")
                        .arg(folder->path(), systemError(errno));
        return false;
    }
    BackgroundSync::instance().request(fd, folder->path(), Clock::now());
    m_fd = fd;
    m_folder = std::move(folder);
    m_name = name;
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
    m_folder = std::move(orphan.m_folder);
    m_name = std::move(orphan.m_name);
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
    ::unlinkat(m_folder->fd(), QFile::encodeName(m_name).constData(), 0);
    close();
}

void RecoveryJournal::close()
{
    ::close(m_fd);
    m_fd = -1;
    m_folder.reset();
    m_name.clear();
    m_size = 0;
    m_cursor = 0;
}

OrphanJournal::OrphanJournal(std::shared_ptr<const RecoveryFolder> folder, const QString &name,
                             int fd, JournalContent content)
    : m_folder(std::move(folder)), m_name(name), m_fd(fd), m_content(std::move(content))
{
}

OrphanJournal::OrphanJournal(OrphanJournal &&other) noexcept
    : m_folder(std::move(other.m_folder)), m_name(std::move(other.m_name)),
      m_fd(std::exchange(other.m_fd, -1)), m_content(std::move(other.m_content))
{
}

OrphanJournal &OrphanJournal::operator=(OrphanJournal &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_folder = std::move(other.m_folder);
        m_name = std::move(other.m_name);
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
    ::unlinkat(m_folder->fd(), QFile::encodeName(m_name).constData(), 0);
    ::close(std::exchange(m_fd, -1));
}
