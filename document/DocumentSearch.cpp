#include "DocumentSearch.h"

#include "dialogs/FindDialog.h"
#include "document/LongOperation.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "platform/Prompt.h"

#include <optional>

DocumentSearch::DocumentSearch(TMainChildForm &window, TRichEdit98 &edit)
    : m_window(window), m_edit(edit)
{
}

DocumentSearch::~DocumentSearch() { delete m_dialog; }

FindDialog *DocumentSearch::dialog() const { return m_dialog; }

void DocumentSearch::showDialog()
{
    if (!m_dialog) {
        // Over the frame, as the window's other dialogs are.
        m_dialog = new FindDialog(m_window.window(), m_lastSearch);
        QObject::connect(m_dialog, &FindDialog::findNext, &m_window, [this] {
            m_window.runCommand(&TMainChildForm::MainMenu_Suchen_Weitersuchen_OnClick);
        });
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void DocumentSearch::findNext()
{
    const QString text = m_lastSearch.text;
    if (text.isEmpty()) {
        showDialog();
        return;
    }
    // A selection is as a rule the previous hit: the search goes on from the character
    // after its start, so hits may overlap. A hit lies inside one line: a text holding a line
    // break (pasted into the Find dialog) is found nowhere.
    const bool oneLine = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
    qint64 from = m_edit.selStart() + (m_edit.selLength() > 0 ? 1 : 0);
    for (;;) {
        std::optional<qint64> found = -1;
        if (oneLine) {
            const QString searching = QStringLiteral("Searching for \"%1\"...").arg(text);
            LongOperation operation(m_window, QStringLiteral("Find"), searching);
            found = m_edit.buffer().find(text, from, m_lastSearch.matchCase,
                                         [&](qint64 searched, qint64 total) {
                                             return operation.proceed(searched, total, searching);
                                         });
        }
        // Cancelled: the selection stays as it was.
        if (!found)
            return;
        if (*found >= 0) {
            m_edit.repaintNow();
            // From the Find dialog the keyboard goes back to the document's own window.
            m_window.window()->activateWindow();
            m_edit.takeFocus();
            m_edit.setSelStart(*found);
            m_edit.setSelLength(text.toUcs4().size());
            return;
        }
        const PromptButton answer = showMessage(
            QStringLiteral("Typed text not found."),
            QStringLiteral("Quillnote reached the end of the document.\rDo you want to continue "
                           "searching at the beginning?"),
            PromptIcon::Question, PromptButton::Ok | PromptButton::Cancel);
        if (answer != PromptButton::Ok) {
            if (m_dialog)
                m_dialog->hide();
            return;
        }
        m_edit.setCaretColumn(0);
        m_edit.setCaretLine(0);
        from = 0;
    }
}
