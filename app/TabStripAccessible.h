#pragma once

/// Makes assistive technology read the scroll buttons of a tab strip as they are: while the
/// tabs fit and the buttons are hidden, neither showing nor to be pressed (Qt reads a hidden
/// button as enabled). To be called before the first tab bar is made; safe to call more
/// than once.
void installTabStripAccessibility();
