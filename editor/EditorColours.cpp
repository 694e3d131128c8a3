#include "EditorColours.h"

#include "platform/Contrast.h"

namespace {

// A shade of the background towards the text, for the current line: text that is readable
// on it is readable on the background too, which lies further from the text.
QColor currentLineOf(const QPalette &palette)
{
    return blend(palette.color(QPalette::Base), palette.color(QPalette::Text), 0.08);
}

} // namespace

EditorColours editorColours(const QPalette &palette)
{
    EditorColours c;
    c.background = palette.color(QPalette::Base);
    c.currentLine = currentLineOf(palette);
    c.text = readableColour(palette.color(QPalette::Text), c.currentLine, TextContrast);
    c.caret = c.text;
    c.selection = palette.color(QPalette::Highlight);
    c.selectedText = readableColour(palette.color(QPalette::HighlightedText), c.selection,
                                    TextContrast);
    c.whitespace = readableColour(blend(c.text, c.background, 0.5), c.currentLine,
                                  PictureContrast);
    c.lineNumberMargin = palette.color(QPalette::Window);
    c.lineNumbers = readableColour(blend(palette.color(QPalette::WindowText),
                                         c.lineNumberMargin, 0.3),
                                   c.lineNumberMargin, TextContrast);
    return c;
}

QColor indicatorColour(IndicatorColour indicator, const QPalette &palette)
{
    const QColor line = currentLineOf(palette);
    const QColor link = readableColour(palette.color(QPalette::Link), line, TextContrast);
    switch (indicator) {
    case IndicatorColour::Link:
        return link;
    case IndicatorColour::HoveredLink:
        // Towards the text: darker on a light background, lighter on a dark one.
        return readableColour(blend(link, palette.color(QPalette::Text), 0.5), line,
                              TextContrast);
    }
    return link;
}
