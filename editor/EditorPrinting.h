#pragma once

#include "editor/PrintPlan.h"
#include "platform/Printing.h"

#include <QList>
#include <QRect>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QsciScintilla;
class EditorBuffer;
class EditorLook;
class PrintWindow;
class TRichEdit98;

/// The editing control's printing: Scintilla's print settings, and each page laid out by
/// Scintilla from the text, or from a window of it while its long lines are in pieces.
class EditorPrinting
{
public:
    EditorPrinting(QsciScintilla &editor, const EditorBuffer &buffer, const EditorLook &look);
    ~EditorPrinting();

    /// As TRichEdit98::print, which `edit` is.
    PrintOutcome print(TRichEdit98 &edit, QPrinter &printer, const QList<PlannedJob> &jobs,
                       const PageSelection &pages,
                       const std::function<bool(const PrintProgress &)> &between);
    /// As TRichEdit98::layOutPage.
    qint64 layOutPage(QPainter &painter, const QRect &area, qint64 from, bool draw);

private:
    long sci(unsigned int message, long wParam = 0, long lParam = 0) const;

    QsciScintilla &m_editor;
    const EditorBuffer &m_buffer;
    const EditorLook &m_look;
    // While a text with long lines in pieces prints.
    std::unique_ptr<PrintWindow> m_printWindow;
};
