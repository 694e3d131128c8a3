#pragma once

#include <QColor>
#include <QPalette>

/// The colours of the editing control, all derived from a palette so that a dark desktop
/// gets light text: every text stands out from what it is drawn on by at least TextContrast,
/// every mark that is not text (the whitespace dots) by PictureContrast.
struct EditorColours
{
    QColor text;
    QColor background;
    QColor selectedText;
    QColor selection;
    QColor caret;
    /// The line the caret is in, where Highlight Current Line is on.
    QColor currentLine;
    QColor whitespace;
    QColor lineNumbers;
    QColor lineNumberMargin;
};

EditorColours editorColours(const QPalette &palette);

/// What an indicator of the control marks; each has its colour from the palette here, so
/// that it is readable on every background the text can have (the plain one and the current
/// line's). An indicator joins by a name of its own below and a case in indicatorColour(),
/// and by asking EditorLook::colourIndicator for its number.
enum class IndicatorColour {
    /// The text of a link.
    Link,
    /// A link's underline under the mouse.
    HoveredLink,
    /// The box under a search's hit, drawn at SearchHitAlpha over the background.
    SearchHit,
};

/// How opaque the box under a search's hit is, of 255.
inline constexpr int SearchHitAlpha = 110;

QColor indicatorColour(IndicatorColour indicator, const QPalette &palette);
