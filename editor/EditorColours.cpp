#include "EditorColours.h"

#include "platform/Contrast.h"

namespace {

// A shade of the background towards the text, for the current line: text that is readable
// on it is readable on the background too, which lies further from the text.
QColor currentLineOf(const QPalette &palette)
{
    return blend(palette.color(QPalette::Base), palette.color(QPalette::Text), 0.08);
}

// Amber, pulled towards the background until the text on the translucent box stays readable.
QColor searchHitOf(const QPalette &palette)
{
    const QColor background = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    QColor hit(0xFF, 0xD7, 0x00);
    for (int step = 0; step < 10; ++step) {
        const QColor under = blend(background, hit, SearchHitAlpha / 255.0);
        if (contrastRatio(readableColour(text, currentLineOf(palette), TextContrast), under)
            >= TextContrast + 0.5)
            break;
        hit = blend(hit, background, 0.2);
    }
    return hit;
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
    case IndicatorColour::SearchHit:
        return searchHitOf(palette);
    }
    return link;
}
