#pragma once

/// Failures put into the system calls of the code under test, for the tests of what it does
/// when the system fails it. Linked into a test program, this replaces the C library's
/// fsync for all of that program.
namespace SystemCallFaults {

/// From now on fsync on a folder fails with `error` (0: works again).
void failFolderSync(int error);

} // namespace SystemCallFaults
