#pragma once

/// Failures put into the system calls of the code under test, for the tests of what it does
/// when the system fails it. Linked into a test program, this replaces the C library's
/// fsync, rename and fsetxattr for all of that program.
namespace SystemCallFaults {

/// From now on fsync on a folder fails with `error` (0: works again).
void failFolderSync(int error);

/// The next fsync on a regular file, once `skipped` more have passed, fails with `error`;
/// the ones after it work again. 0 takes back a failure not yet made.
void failFileSync(int error, int skipped = 0);

/// From now on rename fails with `error` (0: works again).
void failRename(int error);

/// From now on fsetxattr of an attribute whose name begins with `prefix` fails with `error`
/// (0: works again).
void failSetAttribute(const char *prefix, int error);

} // namespace SystemCallFaults
