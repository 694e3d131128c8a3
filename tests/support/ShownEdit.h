#pragma once

#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

#include <QTest>

#include <memory>

/// An editing control on the screen holding text, painted once: painting runs, and the
/// signals and link marks it brings are there.
inline std::unique_ptr<TRichEdit98> shownEdit(const QString &text = QString())
{
    auto edit = std::make_unique<TRichEdit98>();
    edit->resize(400, 300);
    edit->show();
    if (!QTest::qWaitForWindowExposed(edit.get()))
        qFatal("control not exposed");
    edit->buffer().setText(text);
    edit->repaintNow();
    return edit;
}
