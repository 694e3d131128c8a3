#include "FileContent.h"

#include "FileName.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype pieceSize = 1024 * 1024;

// Reads exactly `size` bytes into `buffer`, going on after interruptions; false at the end
// of the file or on a failure.
bool readExactly(int fd, char *buffer, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, buffer, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer += n;
        size -= n;
    }
    return true;
}

} // namespace

bool fileHolds(const QString &path, const AtomicFile::ContentSource &content)
{
    const int fd = ::open(fileNameBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat facts = {};
    bool same = ::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode);
    QByteArray buffer(pieceSize, Qt::Uninitialized);
    same = same && content([&](QByteArrayView piece) {
        for (qsizetype at = 0; at < piece.size(); at += pieceSize) {
            const qsizetype size = qMin(pieceSize, piece.size() - at);
            if (!readExactly(fd, buffer.data(), size)
                || std::memcmp(buffer.constData(), piece.data() + at, size_t(size)) != 0)
                return false;
        }
        return true;
    });
    // Nothing may follow what the content handed over.
    char extra = 0;
    ssize_t after = 0;
    do
        after = same ? ::read(fd, &extra, 1) : -1;
    while (after < 0 && errno == EINTR);
    same = same && after == 0;
    ::close(fd);
    return same;
}
