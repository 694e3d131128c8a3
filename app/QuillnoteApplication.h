#pragma once

#include <QApplication>

/// The application object: its title and tooltip timings, and the last line of defence that
/// shows any error a handler let through instead of ending the program.
class QuillnoteApplication : public QApplication
{
public:
    QuillnoteApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
