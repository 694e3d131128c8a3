#pragma once

/// Makes assistive technology read a document window's title as the window shows it. Qt's
/// own reading of a sub-window drops every "[*]", and a file name may hold one. Safe to call
/// more than once.
void installDocumentWindowAccessibility();
