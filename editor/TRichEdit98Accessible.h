#pragma once

/// Makes assistive technology read the editing control's text through our own bridge.
/// QScintilla's own one is created even with no screen reader running and then counts the
/// characters from the start of the document on every caret move; ours works within a line,
/// like the control itself. Safe to call more than once.
void installRichEditAccessibility();
