#pragma once

#include "platform/Errors.h"

#include <QString>

#include <exception>

/// Shows an error nobody else handled: its text (a full stop added where it has none), the
/// application's title as caption, an error icon and OK. The program goes on afterwards.
void showErrorReport(const QString &text);

/// The text of an error as the user should read it.
QString errorText(const std::exception &error);

/// Runs a command and shows any error it raises with showErrorReport, so that errors are
/// caught where the command starts instead of unwinding through Qt's event handling. Work
/// the user cancelled ends the command without a word.
template <typename Command>
void reportErrors(Command &&command)
{
    try {
        command();
    } catch (const OperationCancelled &) {
    } catch (const std::exception &error) {
        showErrorReport(errorText(error));
    }
}
