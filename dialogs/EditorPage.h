#pragma once

#include <QWidget>

class QCheckBox;
class QSpinBox;
struct ViewSettings;

/// The Preferences dialog's "Editor" page: the tab width, "Insert spaces for Tab" and
/// "Keep the indent of the line above".
class EditorPage : public QWidget
{
    Q_OBJECT

public:
    EditorPage();

    /// Shows the values of the settings.
    void fill(const ViewSettings &settings);
    /// Puts the values shown into the settings.
    void storeInto(ViewSettings &settings) const;

signals:
    /// A value shown changed.
    void changed();

private:
    QSpinBox *m_tabWidth;
    QCheckBox *m_insertSpaces;
    QCheckBox *m_autoIndent;
};
