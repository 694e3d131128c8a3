#pragma once

class TMainChildForm;
class TRichEdit98;

/// File > Print of the document window: the Print dialog, which offers `copies` and leaves
/// the number chosen there, the jobs, and the pages printed with their progress and Cancel.
/// Throws QuillnoteError when nothing was printed because no page was in the range.
void printDocument(TMainChildForm &window, TRichEdit98 &edit, int &copies);

/// File > Print Setup: the printer every window prints on, its paper and margins. OK keeps
/// the margins in the settings file, for the next start too; a refused write throws.
void setUpPrinter();
