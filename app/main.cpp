#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"

int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TMainForm frame;
    frame.setCommandLine(QCoreApplication::arguments().mid(1));
    if (!frame.OnCreate())
        return 0;
    frame.show();
    application.exec();
    return 0;
}
