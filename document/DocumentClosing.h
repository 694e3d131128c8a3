#pragma once

class QCloseEvent;
class DocumentHost;
class DocumentJournal;
class DocumentSaving;
class TMainChildForm;

/// A document window's close: first the question (OnCloseQuery), which refuses while the
/// window's work runs and asks about unsaved changes; the last window tells the frame. Then
/// the close itself (OnClose): the window is marked closed and its journal discarded.
class DocumentClosing
{
public:
    DocumentClosing(TMainChildForm &window, DocumentHost &host, DocumentSaving &saving,
                    DocumentJournal &journal);

    /// The window's close event: asked, and closed or kept open; errors are shown.
    void handle(QCloseEvent &event);
    /// False keeps the window open.
    bool mayClose();
    void close();
    bool isClosed() const { return m_closed; }

private:
    TMainChildForm &m_window;
    DocumentHost &m_host;
    DocumentSaving &m_saving;
    DocumentJournal &m_journal;
    bool m_closed = false;
};
