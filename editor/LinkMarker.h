#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QPoint;
class QsciScintilla;
class EditorLook;

/// Link marking of the editing control: finds the links in the lines on the screen, marks
/// them with an indicator of its own (in the palette's link colour, underlined, the underline
/// another shade under the mouse, which makes Scintilla show the hand pointer) and reports a
/// click on one. Switched
/// off, nothing is marked and nothing is a link. Part of the editing control: it speaks to
/// the Scintilla view it is given.
class LinkMarker : public QObject
{
    Q_OBJECT

public:
    /// The bytes between two positions of the editor's text.
    using TextRange = std::function<QByteArray(long start, long end)>;

    LinkMarker(QsciScintilla *editor, EditorLook &look, TextRange textRange);

    bool isEnabled() const { return m_enabled; }
    /// On, the lines on the screen are marked at once; off, every mark goes.
    void setEnabled(bool enabled);

    /// True when the byte at `position` belongs to a link, as marked when its line was last
    /// on the screen.
    bool isLinkAt(long position) const;

    /// Marks the links of the lines on the screen and a few around them; the rest of the
    /// text is left alone, so that its size costs nothing.
    void update();
    /// Lines came into view in a way Scintilla settles only while painting: the marking
    /// follows the next paint.
    void updateAfterPaint() { m_afterPaint = true; }

signals:
    /// The left button was released on the link it went down on, longer than one
    /// character; sent once the control has taken the release.
    void clicked(const QString &url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    long sci(unsigned int message, long wParam = 0, long lParam = 0) const;
    void markLine(long line);
    void clear();
    long linkAtPoint(const QPoint &point) const;

    QsciScintilla *m_editor;
    TextRange m_textRange;
    bool m_enabled = true;
    bool m_afterPaint = false;
    // Where the left button went down on a link, or -1.
    long m_pressed = -1;
};
