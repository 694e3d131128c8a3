#pragma once

#include <QByteArrayView>

/// True when the bytes are UTF-8 throughout, exactly as QByteArrayView::isValidUtf8 judges
/// them (no overlong form, no surrogate, nothing above U+10FFFF, no character cut off at the
/// end), but 32 bytes at a time where the processor can: text full of characters of several
/// bytes is checked at about the speed of ASCII.
bool isUtf8(QByteArrayView bytes);

/// Where the first character that is no valid UTF-8 starts (its first byte, or the lone
/// byte), or -1 when every byte is part of a valid character.
qsizetype firstInvalidUtf8(QByteArrayView bytes);
