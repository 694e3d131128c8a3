/*
 * Builds a document window's Reopen with Encoding and Line Breaks submenus and carries out their
 * commands, along with Save with Encoding. The commands do not set the document's format
 * themselves: reopening goes to DocumentFile, saving to the window and conversion to the editing
 * control. When the control reports its line breaks, they are put into TextDocument's format. The
 * status bar panel is written from that format, once at construction and then at each
 * formatChanged. The ticks in the submenus are worked out only when a submenu is about to show.
 */
#include "DocumentFormatCommands.h"

#include "document/DocumentFile.h"
#include "document/DocumentFormat.h"
#include "document/DocumentStatusBar.h"
#include "document/MainChildForm.h"
#include "document/TextDocument.h"
#include "editor/TRichEdit98.h"
#include "platform/MenuTable.h"
#include "platform/Prompt.h"
#include "text/Encodings.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

// The kinds of Line Breaks, with the systems that use them.
const struct
{
    LineBreak lineBreak;
    const char *name;
    // The letter after & has to differ within the submenu: CR LF takes C, so CR uses R.
    const char *caption;
    const char *hint;
} LineBreakItems[] = {
    {LineBreak::Lf, "MainMenu_Datei_LineBreaks_Lf", "&LF (Linux, macOS)", "Line breaks as LF"},
    {LineBreak::CrLf, "MainMenu_Datei_LineBreaks_CrLf", "&CR LF (Windows)",
     "Line breaks as CR LF"},
    {LineBreak::Cr, "MainMenu_Datei_LineBreaks_Cr", "C&R (classic Mac OS)", "Line breaks as CR"},
};

} // namespace

DocumentFormatCommands::DocumentFormatCommands(TMainChildForm &window, TextDocument &document,
                                               DocumentFile &file, TRichEdit98 &edit,
                                               DocumentStatusBar &statusBar)
    : QObject(&window),
      m_window(window),
      m_document(document),
      m_file(file),
      m_edit(edit),
      m_statusBar(statusBar)
{
    buildReopenMenu();
    buildLineBreaksMenu();
    connect(&document, &TextDocument::formatChanged, this, &DocumentFormatCommands::showFormat);
    connect(&edit, &TRichEdit98::lineBreaksChanged, this,
            &DocumentFormatCommands::lineBreaksChanged);
    showFormat(document.format());
}

void DocumentFormatCommands::buildReopenMenu()
{
    m_reopenMenu = newMenu("MainMenu_Datei_ReopenWithEncoding", "Reopen &with Encoding",
                           "Read the file again in another encoding", &m_window);
    m_encodings = new QActionGroup(m_reopenMenu);
    for (const TextEncoding encoding : readableEncodings()) {
        const EncodingInfo &info = encodingInfo(encoding);
        // The menu row holds bare char pointers, so these byte arrays are kept in locals that
        // outlive the addMenuItem call.
        const QByteArray name = QByteArray("MainMenu_Datei_ReopenWithEncoding_") + info.key;
        const QByteArray caption = encodingCaption(encoding).toUtf8();
        const QByteArray hint = "Read the file again as " + QByteArray(info.name);
        QAction *item = addMenuItem(
            *m_reopenMenu, {name.constData(), caption.constData(), "", hint.constData(), true},
            &m_window);
        item->setData(int(encoding));
        m_encodings->addAction(item);
        connect(item, &QAction::triggered, this,
                [this, encoding] { m_window.runCommand([this, encoding] { reopen(encoding); }); });
    }
    connect(m_reopenMenu, &QMenu::aboutToShow, this, &DocumentFormatCommands::checkCurrent);
}

void DocumentFormatCommands::buildLineBreaksMenu()
{
    m_lineBreaksMenu = newMenu("MainMenu_Datei_LineBreaks", "Line &Breaks",
                               "Make every line break of one kind", &m_window);
    m_lineBreaks = new QActionGroup(m_lineBreaksMenu);
    // A file with mixed breaks has none of the kinds checked.
    m_lineBreaks->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const auto &row : LineBreakItems) {
        QAction *item =
            addMenuItem(*m_lineBreaksMenu, {row.name, row.caption, "", row.hint, true}, &m_window);
        item->setData(int(row.lineBreak));
        m_lineBreaks->addAction(item);
        const LineBreak lineBreak = row.lineBreak;
        connect(item, &QAction::triggered, this, [this, lineBreak] {
            m_window.runCommand([this, lineBreak] { convertLineBreaks(lineBreak); });
        });
    }
    connect(m_lineBreaksMenu, &QMenu::aboutToShow, this, &DocumentFormatCommands::checkCurrent);
}

// A click can move a tick whether or not the command then changes anything, so both groups are set
// afresh from the document before either submenu shows.
void DocumentFormatCommands::checkCurrent()
{
    const TextFormat format = m_document.format();
    const bool hasFile = m_file.exists();
    for (QAction *item : m_encodings->actions()) {
        // The document's encoding goes through readingEncoding first, since the items stand for
        // readable encodings and the tick is found by equality.
        item->setChecked(item->data().toInt() == int(readingEncoding(format.encoding)));
        // A document without a file has nothing to read again.
        item->setEnabled(hasFile);
    }
    for (QAction *item : m_lineBreaks->actions()) {
        // With mixed breaks format.lineBreak still holds some kind, so the flag is tested as well:
        // a mixed file whose lineBreak is CrLf ticks none of the three.
        item->setChecked(!format.mixedBreaks && item->data().toInt() == int(format.lineBreak));
        // Making the breaks alike is an edit, which read-only mode forbids.
        item->setEnabled(!m_document.isReadOnly());
    }
}

void DocumentFormatCommands::saveWithEncoding()
{
    const QList<TextEncoding> choices = writableEncodings();
    QStringList captions;
    for (const TextEncoding encoding : choices)
        captions.append(encodingCaption(encoding));
    // The last value preselects the present encoding; indexOf gives -1 when that encoding is not
    // among the writable ones.
    const std::optional<int> chosen = prompter().choice(
        {QStringLiteral("Save with Encoding"), QStringLiteral("Encoding:"), captions,
         int(choices.indexOf(m_document.format().encoding))});
    if (!chosen)
        return;
    // The captions were filled in the order of choices, so the answer's index picks the encoding
    // directly.
    const TextEncoding encoding = choices.at(*chosen);
    // A document without a file has no path to save to, so it goes through SaveDocumentAs with its
    // display name.
    if (m_file.exists())
        m_window.SaveDocument(m_document.path(), encoding);
    else
        m_window.SaveDocumentAs(m_document.displayName(), encoding);
}

void DocumentFormatCommands::reopen(TextEncoding encoding) { m_file.reopen(encoding); }

void DocumentFormatCommands::convertLineBreaks(LineBreak lineBreak)
{
    if (m_document.isReadOnly())
        return;
    const TextFormat format = m_document.format();
    // The document's format stays as it is here; lineBreaksChanged updates it when the control
    // signals.
    m_edit.convertLineBreaks(format.lineBreak, format.mixedBreaks, lineBreak);
}

void DocumentFormatCommands::lineBreaksChanged(LineBreak lineBreak, bool mixed)
{
    // Starts from a copy of the present format so that the encoding is carried over unchanged.
    TextFormat format = m_document.format();
    format.lineBreak = lineBreak;
    format.mixedBreaks = mixed;
    m_document.setFormat(format);
    // The step changed no byte, perhaps: the window's Save and Undo follow all the same.
    m_window.RichEdit_OnChange();
}

void DocumentFormatCommands::showFormat(const TextFormat &format)
{
    m_statusBar.setFormatText(formatPanelText(format));
}
