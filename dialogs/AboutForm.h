#pragma once

#include "platform/HelpViewer.h"

#include <QDialog>

/// The About dialog: name, version and build date, where to read more, and thanks.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutForm(QWidget *owner);

    /// Shows the dialog modally over `owner` and destroys it when it closes.
    static void execute(QWidget *owner);
};
