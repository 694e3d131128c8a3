#pragma once

#include "text/TextSearch.h"

#include <QObject>

#include <memory>

class QsciScintilla;
class EditorBuffer;
class EditorLook;
class TextMatcher;

/// Marks every hit of the current search in the lines on the screen and a few around them,
/// with an indicator of its own (a light box behind the text); the rest of the text is left
/// alone, so that its size costs nothing. Part of the editing control: it speaks to the
/// Scintilla view it is given.
class HitMarker : public QObject
{
    Q_OBJECT

public:
    HitMarker(QsciScintilla *editor, EditorLook &look, EditorBuffer &buffer);
    ~HitMarker() override;

    /// Marks the hits of `request` from now on, as the lines come into view.
    void mark(const SearchRequest &request);
    /// Takes every mark away; nothing is marked until the next mark().
    void clear();
    bool isMarking() const { return m_matcher != nullptr; }
    /// Marks the hits in the lines on the screen anew.
    void update();
    /// True when the byte at `position` is marked as a hit.
    bool isMarkedAt(qint64 position) const;

private:
    long sci(unsigned int message, long wParam = 0, long lParam = 0) const;
    void unmark();

    QsciScintilla *m_editor;
    EditorBuffer &m_buffer;
    std::unique_ptr<TextMatcher> m_matcher;
    // The bytes whose marks were set last.
    long m_markedStart = 0;
    long m_markedEnd = 0;
};
