#pragma once

#include <QStatusBar>

class QLabel;
class StatusPanelRow;

/// A document window's status bar: five panels (the selection, modified or unchanged,
/// insert or overwrite, the caret, and the file's encoding and line breaks), or one text
/// across the whole bar instead while longer work runs. It starts with an empty single text.
/// The fourth panel takes what the others leave; in a window too narrow for all of them the
/// panels are as wide as their texts, and then the fifth, the third and the first are left
/// out, so that none is drawn over another.
class DocumentStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    DocumentStatusBar();

    static constexpr int PanelCount = 5;
    /// The panels, 0 to 4.
    QLabel *panel(int index) const { return m_panels[index]; }
    /// One text across the whole bar instead of the panels, painted at once.
    void showSingleText(const QString &text);
    /// The panels again, with the texts they had.
    void showPanels();
    bool isSingleTextShown() const;

    /// The first panel: how many characters are selected.
    void showSelectionCount(qint64 count);
    /// The second panel: "Modified" or "Unchanged".
    void showModified(bool modified);
    /// The third panel: Insert becomes Overwrite and back, as the Insert key switches them.
    void switchInsertMode();
    /// The fourth panel: the caret's column and line, both from 0; nothing for a negative one.
    void showCaret(int column, int line);
    /// The fifth panel: the encoding and line breaks ("UTF-8 \u00B7 LF"), then the suffix, if
    /// any: more that the document is (" \u00B7 Read only").
    void setFormatText(const QString &text);
    void setFormatSuffix(const QString &suffix);

    /// The first panel's text for a selection of `count` characters.
    static QString selectionCountText(qint64 count);

private:
    void showFormat();

    QLabel *m_singleText;
    StatusPanelRow *m_panelBox;
    QLabel *m_panels[PanelCount] = {};
    QString m_format;
    QString m_formatSuffix;
};
