#include "DocumentClosing.h"

#include "document/DocumentHost.h"
#include "document/DocumentJournal.h"
#include "document/DocumentSaving.h"
#include "document/MainChildForm.h"
#include "platform/ErrorReport.h"

#include <QCloseEvent>

DocumentClosing::DocumentClosing(TMainChildForm &window, DocumentHost &host,
                                 DocumentSaving &saving, DocumentJournal &journal)
    : m_window(window), m_host(host), m_saving(saving), m_journal(journal)
{
}

void DocumentClosing::handle(QCloseEvent &event)
{
    bool mayClose = false;
    reportErrors([&] { mayClose = m_window.OnCloseQuery(); });
    if (!mayClose) {
        event.ignore();
        return;
    }
    m_window.OnClose();
    event.accept();
}

bool DocumentClosing::mayClose()
{
    // The work in progress holds the text and its window; Cancel in its progress ends it.
    if (m_window.isBusy() || !m_saving.askBeforeClose(m_window.caption()))
        return false;
    if (m_host.documentsByActivation().size() < 2) {
        m_window.UpdateCommandState(StateUnchanged);
        emit m_window.lastClosing();
    }
    return true;
}

void DocumentClosing::close()
{
    m_closed = true;
    // Saved, or given up: the journal has nothing more to give back.
    m_journal.discard();
    emit m_window.closed();
}
