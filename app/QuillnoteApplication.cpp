#include "QuillnoteApplication.h"

#include "app/ApplicationAccessible.h"

#include "platform/ErrorReport.h"
#include "platform/ToolTipTimings.h"

#include <exception>

namespace {

// Runs before the application object is made: a screen reader's bridge asks for its reading
// as soon as it is there.
int &withApplicationAccessibility(int &argc)
{
    installApplicationAccessibility();
    return argc;
}

} // namespace

QuillnoteApplication::QuillnoteApplication(int &argc, char **argv)
    : QApplication(withApplicationAccessibility(argc), argv)
{
    setApplicationName(QStringLiteral("Quillnote"));
    setApplicationVersion(QStringLiteral("1.0"));
    // Lets window managers and Wayland compositors match our windows to quillnote.desktop.
    setDesktopFileName(QStringLiteral("quillnote"));
    installEventFilter(new ToolTipTimings(500, 3500, this));
}

bool QuillnoteApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showErrorReport(errorText(error));
    }
    // Reached only after a report: the event counts as not handled.
    return false;
}
