#pragma once

#include <QByteArray>

/// Gives the open file `to` the extended attributes of the file at `from` (a path with no
/// links left to follow), so that a file taking another's place keeps its POSIX ACL and its
/// other attributes: each attribute of `from` is copied, and each that only `to` has (an
/// ACL taken from the folder's default) is removed. Attributes of the security namespace
/// that the system does not let the writer set (an SELinux label, file capabilities) stay
/// as the system made them. Returns false with errno set when an attribute could not be
/// copied or removed.
bool copyExtendedAttributes(const QByteArray &from, int to);
