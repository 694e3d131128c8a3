#pragma once

class TMainChildForm;
class TRichEdit98;

/// File > Print of the document window: the Print dialog, which offers `copies` and leaves
/// the number chosen there, the jobs, and the pages printed with their progress and Cancel.
/// Throws QuillnoteError when nothing was printed because no page was in the range.
void printDocument(TMainChildForm &window, TRichEdit98 &edit, int &copies);
