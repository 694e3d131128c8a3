#include "ErrorReport.h"

#include "Prompt.h"

#include <QCoreApplication>

void showErrorReport(const QString &text)
{
    QString shown = text;
    if (!shown.endsWith('.'))
        shown += '.';
    showMessage(QCoreApplication::applicationName(), shown, PromptIcon::Error, PromptButton::Ok);
}
