#pragma once

#include <QStatusBar>

class QLabel;

/// A document window's status bar: four panels (the selection, modified or unchanged,
/// insert or overwrite, the caret), or one text across the whole bar instead while longer
/// work runs. It starts with an empty single text.
class DocumentStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    DocumentStatusBar();

    /// The panels, 0 to 3.
    QLabel *panel(int index) const { return m_panels[index]; }
    /// One text across the whole bar instead of the panels, painted at once.
    void showSingleText(const QString &text);
    /// The four panels again, with the texts they had.
    void showPanels();
    bool isSingleTextShown() const;

    /// The first panel's text for a selection of `count` characters.
    static QString selectionCountText(qint64 count);

private:
    QLabel *m_singleText;
    QWidget *m_panelBox;
    QLabel *m_panels[4] = {};
};
