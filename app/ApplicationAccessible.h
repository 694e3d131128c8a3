#pragma once

/// Makes assistive technology find the open pop-up menus (the document's, a text field's)
/// among the program's windows. Qt reads such a menu's parent as the application but leaves
/// every pop-up out of the application's windows, so a screen reader going down the tree
/// finds it nowhere. To be called before the application object is made; safe to call more
/// than once.
void installApplicationAccessibility();
