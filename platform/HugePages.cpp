#include "HugePages.h"

#ifdef __linux__
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#endif

void restartWithHugePages(char *argv[])
{
#ifdef __linux__
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb"))
        return;
    // Started by its real path rather than /proc/self/exe, the process keeps its name.
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    self[length] = '\0';
    const std::string before = tunables ? tunables : "";
    const std::string value = (before.empty() ? "" : before + ':') + "glibc.malloc.hugetlb=1";
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0)
        return;
    execv(self, argv);
    if (tunables)
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
#endif
}
