#pragma once

/// Makes assistive technology read a document window as it is: its title as the window shows
/// it (Qt's own reading of a sub-window drops every "[*]", and a file name may hold one), and
/// whether it is the active one. Safe to call more than once.
void installDocumentWindowAccessibility();
