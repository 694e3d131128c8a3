#pragma once

/// Asks glibc for transparent huge pages under its large blocks, such as the text of a file:
/// the kernel then hands that memory out in 2 MB pages instead of 4 KB ones, which halves the
/// time to load or save a large file on machines that are slow to fault pages in. glibc reads
/// its tunables only when a program starts, so the program starts itself once more with the
/// tunable set; the tunable being there keeps it from doing so again. Call it first thing in
/// main(); should the restart fail, the program goes on as it is. Does nothing off Linux.
void restartWithHugePages(char *argv[]);
