#pragma once

#include "TempHome.h"

#include "app/MainForm.h"

#include <QObject>

#include <memory>

class TMainChildForm;

/// A test class whose functions each get a home of their own, in which they may start a
/// frame; the frame goes before the home after each function.
class FrameTestCase : public QObject
{
    Q_OBJECT

protected:
    /// A frame started anew with File > New holding text: the new document.
    TMainChildForm *newDocument(const QString &text);

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<TMainForm> m_frame;

protected slots:
    void init();
    void cleanup();
};
