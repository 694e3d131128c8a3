/*
 * Turns exceptions into text and shows error text in a box.
 */
#include "ErrorReport.h"

#include "Errors.h"
#include "Prompt.h"

#include <QCoreApplication>

void showErrorReport(const QString &text)
{
    QString shown = text;
    if (!shown.endsWith('.'))
        shown += '.';
    showMessage(QCoreApplication::applicationName(), shown, PromptIcon::Error, PromptButton::Ok);
}

QString errorText(const std::exception &error)
{
    // Our message comes back as the QString it was made from, without the local 8-bit decoding
    // that other errors go through.
    if (const auto *ours = dynamic_cast<const QuillnoteError *>(&error))
        return ours->message();
    return QString::fromLocal8Bit(error.what());
}
