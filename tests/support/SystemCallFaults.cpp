/*
 * Stands in for the C library's fsync, rename and fsetxattr so that a test can make them fail with
 * a chosen errno. The setters store an error; the extern "C" functions look at it on each call and
 * either fail without touching the file or pass the call on. Atomics and a mutex let setters and
 * calls run on different threads.
 */
#include "SystemCallFaults.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

std::atomic<int> folderSyncError = 0;
std::atomic<int> fileSyncError = 0;
std::atomic<int> fileSyncsToPass = 0;
std::atomic<int> renameError = 0;

std::mutex attributeFault;
std::string attributePrefix;
int attributeError = 0;

template<typename Function>
Function *system(const char *name)
{
    // RTLD_NEXT finds the next definition in the search order, past this one; a plain call by name
    // would come back here and recurse.
    return reinterpret_cast<Function *>(::dlsym(RTLD_NEXT, name));
}

} // namespace

void SystemCallFaults::failFolderSync(int error)
{
    folderSyncError = error;
}

void SystemCallFaults::failFileSync(int error, int skipped)
{
    // The count goes in before the error, because fsync looks at the count only once it sees an
    // error set.
    fileSyncsToPass = skipped;
    fileSyncError = error;
}

void SystemCallFaults::failRename(int error)
{
    renameError = error;
}

void SystemCallFaults::failSetAttribute(const char *prefix, int error)
{
    const std::lock_guard<std::mutex> lock(attributeFault);
    attributePrefix = prefix ? prefix : "";
    attributeError = error;
}

extern "C" int fsync(int fd)
{
    static const auto next = system<int(int)>("fsync");
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        // With skipped = 2, fetch_sub returns 2, 1, then 0, so the third sync of a regular file
        // fails and exchange(0) disarms the fault.
        int error = 0;
        if (S_ISDIR(info.st_mode))
            error = folderSyncError;
        else if (S_ISREG(info.st_mode) && fileSyncError != 0
                 && fileSyncsToPass.fetch_sub(1) <= 0)
            error = fileSyncError.exchange(0);
        if (error != 0) {
            errno = error;
            return -1;
        }
    }
    return next(fd);
}

extern "C" int rename(const char *from, const char *to) noexcept
{
    static const auto next = system<int(const char *, const char *)>("rename");
    if (const int error = renameError; error != 0) {
        errno = error;
        return -1;
    }
    return next(from, to);
}

extern "C" int fsetxattr(int fd, const char *name, const void *value, size_t size,
                         int flags) noexcept
{
    static const auto next =
        system<int(int, const char *, const void *, size_t, int)>("fsetxattr");
    {
        const std::lock_guard<std::mutex> lock(attributeFault);
        if (attributeError != 0
            && std::strncmp(name, attributePrefix.c_str(), attributePrefix.size()) == 0) {
            errno = attributeError;
            return -1;
        }
    }
    return next(fd, name, value, size, flags);
}
