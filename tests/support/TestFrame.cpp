#include "TestFrame.h"

#include "app/MainForm.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

std::unique_ptr<TMainForm> startTestFrame(const TempHome &home, const QByteArray &settings,
                                          const QStringList &arguments, bool activate)
{
    appSettings() = Settings();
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
