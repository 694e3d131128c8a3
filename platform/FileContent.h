#pragma once

#include "platform/AtomicFile.h"

#include <QString>

/// True when the file `path` names holds exactly what `content` hands over, byte for byte,
/// and nothing more. The file is read a piece at a time beside the content, so that a large
/// file is never held twice; the comparison stops at the first difference. False when the
/// file cannot be read or is no regular file.
bool fileHolds(const QString &path, const AtomicFile::ContentSource &content);
