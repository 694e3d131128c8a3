/*
 * Asks questions that no script answers and checks that the asking program fails and names the
 * question. A row pairs code that asks with the message expected from it. The parent test starts
 * its own executable again with the row's tag and an environment variable set. The child runs the
 * row's code, and the parent then judges its exit code and output. Without the variable the asking
 * test skips itself, so an ordinary run does not fail on it.
 */
#include "app/QuillnoteApplication.h"
#include "platform/Prompt.h"

#include "ScriptedPrompter.h"

#include <QPrinter>
#include <QProcess>
#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

const char ChildVariable[] = "QUILLNOTE_ASK_UNSCRIPTED";

void askTwice()
{
    // One answer is queued for two questions. The first uses it up, so the report must name
    // "second".
    ScriptedPrompter prompts;
    prompts.answer(PromptButton::Yes);
    showMessage("Quillnote 1.0", "first", PromptIcon::Question,
                PromptButton::Yes | PromptButton::No);
    showMessage("Warning!", "second", PromptIcon::Question, PromptButton::Yes | PromptButton::No);
}

void askAfterAScript()
{
    {
        // The inner block ends the script's lifetime before the last question, so that question is
        // asked with no ScriptedPrompter of this function alive.
        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Ok);
        showMessage("Error:", "scripted", PromptIcon::Error);
    }
    showMessage("Error:", "after the script", PromptIcon::Error);
}

} // namespace

/// No test program can meet a real dialog: a question nobody scripted fails the test at once
/// and says what was asked. The questions are asked in a child run of this program, since
/// they fail the test that asks them.
class TestStrictPrompts : public QObject
{
    Q_OBJECT

private slots:
    void asks_data()
    {
        QTest::addColumn<std::function<void()>>("ask");
        QTest::addColumn<QString>("reported");

        QTest::newRow("no script") << std::function<void()>([] {
            showMessage("Quillnote 1.0", "The text has changed.", PromptIcon::Question,
                        PromptButton::Yes | PromptButton::No | PromptButton::Cancel);
        }) << "unscripted question: message box \"Quillnote 1.0\": \"The text has changed.\"";
        QTest::newRow("script used up") << std::function<void()>(askTwice)
                                        << "unscripted question: message box \"Warning!\": "
                                           "\"second\"";
        QTest::newRow("after a script") << std::function<void()>(askAfterAScript)
                                        << "unscripted question: message box \"Error:\": "
                                           "\"after the script\"";
        QTest::newRow("file dialog") << std::function<void()>([] {
            prompter().saveFileName({"Save as...", "All|*", "/tmp", "x.txt"});
        }) << "unscripted question: file dialog \"Save as...\"";
        QTest::newRow("print dialog") << std::function<void()>([] {
            QPrinter printer;
            prompter().printDialog(printer, QString());
        }) << "unscripted question: print dialog";
        QTest::newRow("number question") << std::function<void()>([] {
            prompter().number({"Go to Line", "Line number (1 - 3):", 1, 1, 3});
        }) << "unscripted question: number question \"Go to Line\"";
        QTest::newRow("list question") << std::function<void()>([] {
            prompter().choice({"Select Window", "&Select a window:", {"1 a", "2 b"}, 0});
        }) << "unscripted question: list question \"Select Window\"";
    }

    // Run only as the child of unscriptedQuestionFailsTheTest.
    void asks()
    {
        // The value must not be empty: a variable that is set to nothing counts as empty here and
        // the row would be skipped.
        if (qEnvironmentVariableIsEmpty(ChildVariable))
            QSKIP("asked in a child run");
        QFETCH(std::function<void()>, ask);
        ask();
    }

    // Sharing the rows gives both tests the same tags, so the parent's current tag names a row of
    // asks().
    void unscriptedQuestionFailsTheTest_data() { asks_data(); }

    void unscriptedQuestionFailsTheTest()
    {
        QFETCH(QString, reported);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(ChildVariable, "1");
        child.setProcessEnvironment(environment);
        // With both channels merged, the report is found whether the child writes it to standard
        // output or standard error.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Qt Test takes "function:tag" as an argument, so for the first row the child runs just
        // "asks:no script".
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("asks:%1").arg(QTest::currentDataTag())});
        // A real dialog would wait for a user that never comes.
        if (!child.waitForFinished(30000)) {
            child.kill();
            child.waitForFinished();
            QFAIL("the question waited for an answer");
        }
        const QString output = QString::fromUtf8(child.readAll());
        // Qt Test returns the number of failed tests, so a failure gives a code other than 0. A
        // crash is no NormalExit and does not pass for one.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() != 0,
                 qPrintable(output));
        QVERIFY2(output.contains(reported), qPrintable(output));
    }
};

int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestStrictPrompts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_strictprompts.moc"
