#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Asks glibc for transparent huge pages under its large blocks, such as the text of a file.
// The kernel then hands that memory out in 2 MB pages instead of 4 KB ones, which halves the
// time to load a large file on machines that are slow to fault pages in. glibc reads its
// tunables only when a program starts, so the program starts itself once more with the
// tunable set; the tunable being there keeps it from doing so again. Should that fail, it
// goes on as it is.
void restartWithHugePages(char *argv[])
{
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
}

} // namespace

int main(int argc, char *argv[])
{
    restartWithHugePages(argv);
    QuillnoteApplication application(argc, argv);
    TMainForm frame;
    frame.setCommandLine(QCoreApplication::arguments().mid(1));
    if (!frame.OnCreate())
        return 0;
    frame.show();
    application.exec();
    return 0;
}
