#pragma once

class QAction;

/// The one modified/unchanged switch of all document windows: the enabled state of the
/// frame's Save button, which records whether StateModified or StateUnchanged was applied
/// last. The frame makes it over its button and hands it to every document window.
class SaveSwitch
{
public:
    explicit SaveSwitch(QAction &button) : m_button(button) {}

    bool isModified() const;
    /// Flips the switch to `modified`; false when it stood so already.
    bool flip(bool modified);

private:
    QAction &m_button;
};
