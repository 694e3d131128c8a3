#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <functional>

class QsciScintillaBase;
class TextPositions;

/// The bytes of the Scintilla document between display positions, which count the soft
/// breaks of long lines in pieces (see TextPositions), as they are or without the soft breaks;
/// and the text's bytes between byte positions, read from them.
class DisplayBytes
{
public:
    DisplayBytes(QsciScintillaBase &editor, const TextPositions &positions);

    qint64 displayLength() const;
    /// The whole document without a copy; valid until the next change.
    QByteArray rawText() const;
    /// The text between two display positions, without its soft breaks.
    QByteArray displayedBytes(qint64 start, qint64 end) const;
    /// Bytes of the document without its soft breaks.
    QByteArray withoutSoftBreaks(QByteArray bytes) const;
    /// The document's bytes between two display positions without a copy, soft breaks
    /// included, valid until the next change.
    QByteArrayView displayView(qint64 start, qint64 end) const;
    /// The longest line of the document, in bytes: the most Scintilla lays out at once.
    qint64 longestDisplayLine() const;

    /// Hands the text between two byte positions to `read` in the stretches it is held in,
    /// in order, without a copy; each view is valid until the next change. Stops, returning
    /// false, as soon as `read` returns false.
    bool pieces(qint64 start, qint64 end, const std::function<bool(QByteArrayView)> &read) const;
    /// The bytes between two byte positions: as the text holds them, or with every break as
    /// "\n".
    QByteArray bytes(qint64 start, qint64 end) const;
    QByteArray foldedBytes(qint64 start, qint64 end) const;

private:
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;

    QsciScintillaBase &m_editor;
    const TextPositions &m_positions;
};
