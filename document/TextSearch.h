#pragma once

#include <QByteArrayView>

/// The offset of the first occurrence of `needle` in `haystack`, or -1. Without
/// `matchCase` the ASCII letters match in either case; every other byte, and so every
/// character above 127, must match exactly.
qsizetype findBytes(QByteArrayView haystack, QByteArrayView needle, bool matchCase);
