#pragma once

#include "editor/EditorColours.h"

#include <QFont>
#include <QObject>

#include <optional>
#include <vector>

class QsciScintilla;
class QWidget;
struct ViewSettings;

/// The font the settings give the text on `widget`'s screen: the one chosen, or where none
/// is, the designed one (the system's, 13 pixels, bold).
QFont textFont(const ViewSettings &settings, const QWidget &widget);

/// How the editing control shows its text: the font and zoom, the colours (all from the
/// palette, and anew whenever the palette changes), the line-number margin, visible
/// whitespace and the current line. Part of the editing control: it speaks to the Scintilla
/// view it is given.
class EditorLook : public QObject
{
    Q_OBJECT

public:
    explicit EditorLook(QsciScintilla *editor);

    /// The font (the designed one where none is chosen), the zoom and the three View marks.
    void apply(const ViewSettings &settings);

    /// Indicator number `indicator` is drawn in the colour `fore` (and under the mouse in
    /// `hovered`), now and after every change of the palette.
    void colourIndicator(int indicator, IndicatorColour fore,
                         std::optional<IndicatorColour> hovered = std::nullopt);

    /// The whole text was replaced: the line-number margin fits its lines at once, before
    /// the first paint.
    void textReplaced();

    /// How Scintilla is to colour a printed page (a SC_PRINT_ mode): the screen's colours on
    /// white paper, or, where the screen's text is light (a dark palette), black text.
    int printColourMode() const;

    /// The font of the text, before zoom.
    QFont font() const { return m_font; }
    /// Points added to the font's size.
    int zoom() const;
    bool lineNumbers() const { return m_lineNumbers; }
    /// The width of the line-number margin in pixels; 0 while it is off.
    int lineNumberWidth() const;
    bool showsWhitespace() const;
    bool highlightsCurrentLine() const;

signals:
    /// Ctrl and the mouse wheel asked for the text larger (steps > 0) or smaller.
    void zoomRequested(int steps);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ColouredIndicator
    {
        int indicator;
        IndicatorColour fore;
        std::optional<IndicatorColour> hovered;
    };

    long sci(unsigned int message, long wParam = 0, long lParam = 0) const;
    /// The font and every colour, in the styles and elements that show them.
    void applyStyles();
    void applyIndicatorColours(const ColouredIndicator &indicator);
    void updateLineNumberWidth();

    QsciScintilla *m_editor;
    QFont m_font;
    bool m_lineNumbers = false;
    // Digits the line-number margin has room for.
    int m_numberDigits = 0;
    std::vector<ColouredIndicator> m_indicators;
};
