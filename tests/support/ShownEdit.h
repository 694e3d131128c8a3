#pragma once

#include "editor/TRichEdit98.h"

#include <QTest>

#include <memory>

// A shown editing control, so that painting runs and the signals it carries arrive.
inline std::unique_ptr<TRichEdit98> shownEdit()
{
    auto edit = std::make_unique<TRichEdit98>();
    edit->resize(400, 300);
    edit->show();
    if (!QTest::qWaitForWindowExposed(edit.get()))
        qFatal("control not exposed");
    return edit;
}
