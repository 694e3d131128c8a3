#pragma once

#include <QList>
#include <QMdiArea>

class QAction;
class QMenu;
class TMainChildForm;

/// The area the document windows live in (`MdiArea`), each in a sub-window of its own, and
/// the Window menu's list of them.
class DocumentArea : public QMdiArea
{
    Q_OBJECT

public:
    DocumentArea();

    /// The open document windows, in the order they were created.
    QList<TMainChildForm *> documents() const;
    /// The same, the active one first and the one activated longest ago last.
    QList<TMainChildForm *> documentsByActivation() const;
    TMainChildForm *activeDocument() const;
    /// True while a document window's long work runs (an open, a print, a search): the frame
    /// takes no files and does not close meanwhile.
    bool anyBusy() const;
    /// True for the current document: the active one, or the one active last while the frame
    /// itself is inactive.
    bool isCurrent(const TMainChildForm *document) const;
    /// The document window a sub-window holds, or null.
    static TMainChildForm *documentIn(const QMdiSubWindow *window);

    /// A sub-window for the document window, which goes when it closes. The keys of the
    /// `commands` keep theirs: the sub-window's own menu gives them up.
    QMdiSubWindow *add(TMainChildForm *document, const QList<QAction *> &commands);
    /// Brings the document window forward.
    void activate(TMainChildForm *document);
    /// Brings the document numbered `tag` forward.
    void activateTag(int tag);
    /// Next: the active window goes to the back of the stack and the one behind it comes
    /// forward, so that repeated Next visits every window in turn.
    void activateNextInStack();
    /// Previous: the window at the back of the stack comes forward.
    void activatePreviousInStack();

    /// The Window menu's entries for the open documents, the active one checked, after the
    /// menu's own items (see windowListPlaces), and More Windows... when there are more.
    void listIn(QMenu &windowMenu);
    /// More Windows...: asks which of all the documents to bring forward.
    void chooseWindow();

private:
    QList<QAction *> m_listEntries;
};
