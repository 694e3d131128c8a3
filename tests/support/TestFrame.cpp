/*
 * Starts the main form for a test and drives it through its own menu handlers. startTestFrame
 * resets the global settings and writes the ini file before the frame exists; the other helpers
 * work on such a frame, and either hand back its active document or play the user in its
 * preferences dialog.
 */
#include "TestFrame.h"

#include "app/MainForm.h"
#include "dialogs/PreferencesForm.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "platform/ViewSettings.h"

#include <QApplication>
#include <QTimer>

std::unique_ptr<TMainForm> startTestFrame(const TempHome &home, const QByteArray &settings,
                                          const QStringList &arguments, bool activate)
{
    appSettings() = Settings();
    viewSettings() = ViewSettings();
    home.writeFile(home.workFolder() + "/Quillnote.ini", settings);
    auto frame = std::make_unique<TMainForm>();
    frame->setCommandLine(arguments);
    if (!frame->OnCreate())
        qFatal("the frame did not start");
    frame->show();
    if (activate)
        frame->OnActivate();
    return frame;
}

TMainChildForm *newTestDocument(TMainForm &frame, const QString &text)
{
    frame.MainMenu_Datei_Neu_OnClick();
    TMainChildForm *document = frame.activeDocument();
    document->richEdit()->buffer().setText(text);
    return document;
}

TMainChildForm *openTestFile(TMainForm &frame, const TempHome &home, const QString &name,
                             const QByteArray &content)
{
    frame.OpenDocumentFile(home.writeFile(home.workFolder() + '/' + name, content));
    return frame.activeDocument();
}

void usePreferences(TMainForm &frame, const std::function<void(TPreferencesForm &)> &use)
{
    // The timer has to run before the menu command, because its ticks find the dialog while that
    // command is still waiting for the user.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TPreferencesForm *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before `use` runs, so that an event loop entered there cannot tick again and
        // call it twice.
        poll.stop();
        dialog->OnActivate();
        use(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    frame.MainMenu_Optionen_EinstellungenKonfigurieren_OnClick();
}
