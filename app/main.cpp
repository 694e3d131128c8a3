/*
 * Runs the program in stages, each of which can end it: options that need no window are answered
 * first, then the files are offered to a running instance, and only then is the frame built. The
 * application object is declared before the instance and the frame, so it is destroyed after both.
 */
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "app/SingleInstance.h"
#include "app/StartupOptions.h"

#include <optional>

int main(int argc, char *argv[])
{
    StartupOptions options(argc, argv);
    if (const std::optional<int> exitCode = options.answerWithoutWindow())
        return *exitCode;
    // The optional lets the application be constructed inside the guard's scope and still outlive
    // it.
    std::optional<QuillnoteApplication> application;
    {
        const PlatformStartGuard guard;
        application.emplace(options.qtArgc(), options.qtArgv());
    }
    SingleInstance instance(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                            instanceName(QGuiApplication::platformName(), options.qtArguments(),
                                         qEnvironmentVariable("DISPLAY"),
                                         qEnvironmentVariable("WAYLAND_DISPLAY")));
    const Handover handover{commandLineFilesHere(options.fileArguments()),
                            qEnvironmentVariable("XDG_ACTIVATION_TOKEN")};
    if (instance.start(handover, options.newInstance()) == SingleInstance::Role::HandedOver)
        return 0;
    TMainForm frame;
    frame.setCommandLine(options.fileArguments());
    // Connected before OnCreate() and the event loop, so that files handed over from then on reach
    // the frame.
    QObject::connect(&instance, &SingleInstance::handedOver, &frame,
                     [&frame](const Handover &later) {
                         frame.openHandedFiles(later.files, later.activationToken);
                     });
    QObject::connect(&*application, &QGuiApplication::lastWindowClosed, &instance,
                     &SingleInstance::stop);
    if (!frame.OnCreate())
        return 0;
    frame.show();
    application->exec();
    return 0;
}
