#pragma once

#include <QByteArray>
#include <QString>

/// Replaces the content of a file so that a crash or a full disk never leaves it half
/// written: the bytes go to a temporary file in the same folder, are flushed to disk and
/// then renamed over the original; the folder is synced too. The original's permission
/// bits are kept, and a symbolic link is written through to its target.
/// Returns false (with a reason in *error) when anything fails; the original is then intact.
bool replaceFileAtomically(const QString &path, const QByteArray &content,
                           QString *error = nullptr);
