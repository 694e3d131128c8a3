/*
 * Turns text into the bytes the editor's buffer takes. Scintilla's end-of-line mode holds the
 * chosen break, so setTypedBreak writes it there and the other calls read it back through typed().
 */
#include "TypedBreaks.h"

#include "editor/TextPositions.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

using Sci = QsciScintillaBase;

// Scintilla's end-of-line modes: the break that Enter and pasted text put in.
constexpr std::pair<LineBreak, int> eolModes[] = {
    {LineBreak::CrLf, Sci::SC_EOL_CRLF},
    {LineBreak::Lf, Sci::SC_EOL_LF},
    {LineBreak::Cr, Sci::SC_EOL_CR},
};

} // namespace

TypedBreaks::TypedBreaks(QsciScintillaBase &editor, const TextPositions &positions)
    : m_editor(editor),
      m_positions(positions)
{
}

LineBreak TypedBreaks::typed() const
{
    const long mode = m_editor.SendScintilla(Sci::SCI_GETEOLMODE);
    const auto *found = std::find_if(std::begin(eolModes), std::end(eolModes),
                                     [&](const auto &entry) { return entry.second == mode; });
    // A mode outside the table counts as "\n".
    return found == std::end(eolModes) ? LineBreak::Lf : found->first;
}

void TypedBreaks::setTypedBreak(LineBreak lineBreak)
{
    // eolModes needs a row for each LineBreak given here, as the row found is used directly.
    const auto *found = std::find_if(std::begin(eolModes), std::end(eolModes),
                                     [&](const auto &entry) { return entry.first == lineBreak; });
    m_editor.SendScintilla(Sci::SCI_SETEOLMODE, static_cast<unsigned long>(found->second));
}

QByteArray TypedBreaks::typedBreak() const { return lineBreakBytes(typed()).toByteArray(); }

QByteArray TypedBreaks::bytesOf(const QString &text) const
{
    const QByteArray bytes = text.toUtf8();
    return m_positions.literalBreaks() ? bytes : withLfBreaks(bytes);
}

QByteArray TypedBreaks::pastable(const QByteArray &text) const
{
    const QByteArray folded = withLfBreaks(text);
    // Breaks are folded to "\n" first so that a CR LF counts as one: with CR LF typed, "a\r\nb"
    // becomes "a\nb" and then "a\r\nb" again, not "a\r\r\nb".
    return typed() == LineBreak::Lf ? folded : QByteArray(folded).replace('\n', typedBreak());
}
