/*
 * Gives two ways to notice that a file changed: a stamp from one stat call, and a digest over the
 * file's size and two samples of its bytes. Both reach the file through fileNameBytes and give an
 * empty result for anything but a regular file.
 */
#include "FileStamp.h"

#include "FileName.h"

#include <QCryptographicHash>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 sampleSize = 64 * 1024;

} // namespace

FileStamp FileStamp::of(const QString &path)
{
    struct stat facts = {};
    if (path.isEmpty() || ::stat(fileNameBytes(path).constData(), &facts) != 0
        || !S_ISREG(facts.st_mode))
        return {};
    return {true, qint64(facts.st_size),
            qint64(facts.st_mtim.tv_sec) * 1000000000 + qint64(facts.st_mtim.tv_nsec),
            quint64(facts.st_ino), quint64(facts.st_dev)};
}

QByteArray fileSampleHash(const QString &path)
{
    // Without O_NONBLOCK, opening a named pipe would wait for a writer before fstat could turn it
    // down.
    const int fd = ::open(fileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    struct stat facts = {};
    QByteArray digest;
    if (::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode)) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const qint64 size = facts.st_size;
        hash.addData(QByteArray::number(size));
        QByteArray buffer(sampleSize, Qt::Uninitialized);
        bool complete = true;
        // The two ends, overlapping in a small file.
        for (const qint64 from : {qint64(0), qMax<qint64>(0, size - sampleSize)}) {
            // With 100 KiB the samples are 0 to 64 and 36 to 100 KiB; a file of 10 KiB is read
            // whole twice.
            const qint64 wanted = qMin(sampleSize, size - from);
            qint64 got = 0;
            while (got < wanted) {
                const ssize_t n = ::pread(fd, buffer.data() + got, size_t(wanted - got), from + got);
                if (n <= 0)
                    break;
                got += n;
            }
            complete = complete && got == wanted;
            hash.addData(QByteArrayView(buffer.constData(), got));
        }
        // A file that shrank or failed while being read gives no digest rather than one of a part.
        if (complete)
            digest = hash.result();
    }
    ::close(fd);
    return digest;
}
