#include "StrictPrompts.h"

#include "platform/Prompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Linked into every test program (tests/CMakeLists.txt), and installed before main: no test
// can meet a real dialog, which would wait for a user until the time limit.

void failUnscriptedQuestion(const QString &what)
{
    const QByteArray message = "unscripted question: " + what.toUtf8();
    if (!QTest::currentTestFunction())
        qFatal("%s", message.constData());
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

namespace {

// Answers like a user closing the box, after the test has been failed.
class StrictPrompter final : public Prompter
{
public:
    PromptButton message(const MessagePrompt &prompt) override
    {
        failUnscriptedQuestion(QStringLiteral("message box \"%1\": \"%2\"")
                                   .arg(prompt.caption, prompt.text));
        return prompt.buttons.testFlag(PromptButton::Cancel) ? PromptButton::Cancel
                                                              : PromptButton::Ok;
    }

    QString openFileName(const FileDialogPrompt &prompt) override
    {
        failUnscriptedQuestion(QStringLiteral("file dialog \"%1\"").arg(prompt.title));
        return QString();
    }

    QString saveFileName(const FileDialogPrompt &prompt) override
    {
        return openFileName(prompt);
    }

    bool printDialog(QPrinter &) override
    {
        failUnscriptedQuestion(QStringLiteral("print dialog"));
        return false;
    }

    bool printerSetupDialog(QPrinter &) override
    {
        failUnscriptedQuestion(QStringLiteral("print setup dialog"));
        return false;
    }

    // Progress asks nothing: the work runs to its end as for a user who never cancels.
    std::unique_ptr<Progress> progress(const ProgressPrompt &) override
    {
        struct Uninterrupted : Progress
        {
            bool advance(qint64, qint64, const QString &) override { return true; }
        };
        return std::make_unique<Uninterrupted>();
    }

    std::optional<int> number(const NumberPrompt &prompt) override
    {
        failUnscriptedQuestion(QStringLiteral("number question \"%1\"").arg(prompt.caption));
        return std::nullopt;
    }

    ChecklistAnswer checklist(const ChecklistPrompt &prompt) override
    {
        failUnscriptedQuestion(QStringLiteral("checklist \"%1\"").arg(prompt.caption));
        return {int(prompt.buttons.size()) - 1, QList<bool>(prompt.items.size(), true)};
    }

    std::optional<QFont> font(const FontPrompt &prompt) override
    {
        failUnscriptedQuestion(QStringLiteral("font question \"%1\"").arg(prompt.caption));
        return std::nullopt;
    }
};

StrictPrompter strictPrompter;
[[maybe_unused]] const Prompter *const previous = setPrompter(&strictPrompter);

// Nor can a test program reach the real home: it gets one of its own, gone when it ends, and
// Qt's own files (the file dialogs' history in QtProject.conf) go there too. Qt's test mode
// is no part of it: it would move the cache folder whose rules the tests check.
struct PrivateHome
{
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/quillnote-test-home-XXXXXX")};

    PrivateHome()
    {
        if (!folder.isValid())
            qFatal("cannot make a private home for the test");
        qputenv("HOME", QFile::encodeName(folder.path()));
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qunsetenv(name);
    }
};

const PrivateHome privateHome;

} // namespace
