/*
 * Turns the rows on screen into a range of document lines, widened by the margin and held within
 * the document.
 */
#include "ShownLines.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

LineRange shownLines(QsciScintillaBase &editor, long margin)
{
    using Sci = QsciScintillaBase;
    const auto sci = [&editor](unsigned int message, long wParam = 0) {
        return editor.SendScintilla(message, static_cast<unsigned long>(wParam), 0L);
    };
    const long lastLine = sci(Sci::SCI_GETLINECOUNT) - 1;
    const long firstRow = sci(Sci::SCI_GETFIRSTVISIBLELINE);
    const long rows = sci(Sci::SCI_LINESONSCREEN);
    return {std::max(0L, sci(Sci::SCI_DOCLINEFROMVISIBLE, firstRow) - margin),
            std::min(lastLine, sci(Sci::SCI_DOCLINEFROMVISIBLE, firstRow + rows) + margin)};
}
