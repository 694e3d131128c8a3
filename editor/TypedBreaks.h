#pragma once

#include "text/TextFile.h"

#include <QByteArray>
#include <QString>

class QsciScintillaBase;
class TextPositions;

/// The line break that Enter, pasted text and the program's inserted lines put into a text,
/// kept as Scintilla's end-of-line mode, and text as it goes into the buffer.
class TypedBreaks
{
public:
    TypedBreaks(QsciScintillaBase &editor, const TextPositions &positions);

    /// "\n" where the text holds it for every break, and a kind of the file's where it holds
    /// them as they are.
    void setTypedBreak(LineBreak lineBreak);
    /// The bytes of the break typed now.
    QByteArray typedBreak() const;
    /// Text as it goes into this buffer: a break of its own is kept where the text keeps its
    /// breaks as they are, and becomes "\n" otherwise.
    QByteArray bytesOf(const QString &text) const;
    /// Pasted text as it goes into this buffer: each break the one typed breaks get.
    QByteArray pastable(const QByteArray &text) const;

private:
    LineBreak typed() const;

    QsciScintillaBase &m_editor;
    const TextPositions &m_positions;
};
