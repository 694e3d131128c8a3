#include "ExtendedAttributes.h"

#include <QList>

#include <cerrno>
#include <functional>
#include <optional>
#include <sys/xattr.h>

namespace {

// The bytes a list or get call of the attribute functions gives: first asked for their size,
// then read, and read again when they grew in between. Nothing, with errno set, on failure.
std::optional<QByteArray> readWhole(const std::function<ssize_t(char *, size_t)> &read)
{
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray bytes(size, Qt::Uninitialized);
        const ssize_t got = read(bytes.data(), size_t(bytes.size()));
        if (got >= 0)
            return bytes.left(got);
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// The names of a file's attributes; none where its file system has no attributes.
std::optional<QList<QByteArray>> names(const std::function<ssize_t(char *, size_t)> &list)
{
    const std::optional<QByteArray> bytes = readWhole(list);
    if (!bytes)
        return errno == ENOTSUP ? std::optional<QList<QByteArray>>(QList<QByteArray>())
                                : std::nullopt;
    QList<QByteArray> result = bytes->split('\0');
    result.removeAll(QByteArray());
    return result;
}

// The system labels a new file itself, and lets only the privileged change such labels.
bool keptBySystem(const QByteArray &name, int error)
{
    return name.startsWith("security.")
           && (error == EPERM || error == EACCES || error == ENOTSUP);
}

} // namespace

bool copyExtendedAttributes(const QByteArray &from, int to)
{
    const char *source = from.constData();
    const std::optional<QList<QByteArray>> wanted =
        names([&](char *buffer, size_t size) { return ::llistxattr(source, buffer, size); });
    const std::optional<QList<QByteArray>> present =
        names([&](char *buffer, size_t size) { return ::flistxattr(to, buffer, size); });
    if (!wanted || !present)
        return false;
    for (const QByteArray &name : *present) {
        if (!wanted->contains(name) && ::fremovexattr(to, name.constData()) != 0
            && errno != ENODATA && !keptBySystem(name, errno))
            return false;
    }
    for (const QByteArray &name : *wanted) {
        const std::optional<QByteArray> value = readWhole([&](char *buffer, size_t size) {
            return ::lgetxattr(source, name.constData(), buffer, size);
        });
        if (!value && errno == ENODATA)
            continue; // gone meanwhile
        if (!value)
            return false;
        const std::optional<QByteArray> own = readWhole([&](char *buffer, size_t size) {
            return ::fgetxattr(to, name.constData(), buffer, size);
        });
        if (own == value)
            continue;
        if (::fsetxattr(to, name.constData(), value->constData(), size_t(value->size()), 0) != 0
            && !keptBySystem(name, errno))
            return false;
    }
    return true;
}
