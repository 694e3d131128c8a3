/*
 * Starts a frame on demand in the home init() made; calling newDocument() again replaces that
 * frame.
 */
#include "FrameTestCase.h"

#include "TestFrame.h"

TMainChildForm *FrameTestCase::newDocument(const QString &text)
{
    m_frame = startTestFrame(*m_home);
    return newTestDocument(*m_frame, text);
}

void FrameTestCase::init() { m_home = std::make_unique<TempHome>(); }

void FrameTestCase::cleanup()
{
    m_frame.reset();
    m_home.reset();
}
