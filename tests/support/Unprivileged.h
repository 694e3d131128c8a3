#pragma once

#include <QString>

#include <functional>
#include <optional>

/// The user id that work given to runUnprivileged runs as when the test runs as root.
inline constexpr unsigned UnprivilegedUser = 65534;

/// Runs `work` in a child process once `prepare` has succeeded there, and hands back what
/// it returns. Empty when the child could not be run or `prepare` failed.
std::optional<QString> runInChild(const std::function<bool()> &prepare,
                                  const std::function<QString()> &work);

/// Runs `work` as a user without special rights: right here for an ordinary user, in a child
/// process that gives up root otherwise, and hands back what it returns. Empty when that
/// child could not be run.
std::optional<QString> runUnprivileged(const std::function<QString()> &work);
