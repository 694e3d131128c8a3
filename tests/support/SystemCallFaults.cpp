/*
 * Defines an fsync that takes the place of the C library's and fails on folders with a chosen
 * errno while a fault is set; other calls go through to the real function.
 */
#include "SystemCallFaults.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

std::atomic<int> folderSyncError = 0;

} // namespace

void SystemCallFaults::failFolderSync(int error)
{
    folderSyncError = error;
}

extern "C" int fsync(int fd)
{
    // RTLD_NEXT looks past this definition, so the call does not come back here.
    static const auto system = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat info {};
    if (const int error = folderSyncError; error != 0 && ::fstat(fd, &info) == 0
                                           && S_ISDIR(info.st_mode)) {
        errno = error;
        return -1;
    }
    return system(fd);
}
