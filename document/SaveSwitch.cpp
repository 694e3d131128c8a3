/*
 * Keeps no flag of its own: the button's enabled state is the record.
 */
#include "SaveSwitch.h"

#include <QAction>

bool SaveSwitch::isModified() const { return m_button.isEnabled(); }

bool SaveSwitch::flip(bool modified)
{
    if (isModified() == modified)
        return false;
    m_button.setEnabled(modified);
    return true;
}
