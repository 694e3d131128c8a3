#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"

int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TMainForm frame;
    if (!frame.OnCreate())
        return 0;
    frame.show();
    application.exec();
    return 0;
}
