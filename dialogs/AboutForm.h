#pragma once

#include <QDialog>

/// The help document shipped with the program: looked for in the working folder, the
/// program's folder and the installed data folder, in this order; empty when there is none.
QString findHelpDocument();

/// The About dialog: name, version and build date, where to read more, and thanks.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutForm(QWidget *owner);

    /// Shows the dialog modally over `owner` and destroys it when it closes.
    static void execute(QWidget *owner);
};
