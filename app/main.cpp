/*
 * Parses the options first, since some runs end with an exit code before any application or window
 * exists.
 */
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "app/StartupOptions.h"

#include <optional>

int main(int argc, char *argv[])
{
    StartupOptions options(argc, argv);
    if (const std::optional<int> exitCode = options.answerWithoutWindow())
        return *exitCode;
    // Optional, so that it is built while the guard lives yet outlasts that scope and the frame.
    std::optional<QuillnoteApplication> application;
    {
        const PlatformStartGuard guard;
        application.emplace(options.qtArgc(), options.qtArgv());
    }
    TMainForm frame;
    frame.setCommandLine(options.fileArguments());
    if (!frame.OnCreate())
        return 0;
    frame.show();
    application->exec();
    return 0;
}
