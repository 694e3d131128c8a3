/*
 * Makes edits in a shown editing control, by key events or by its own calls, then counts how often
 * Undo works and compares the text that is left. Two of the tests take their edits as functions
 * from a data table: one repeats a step sixty times, the other runs a sequence once and checks the
 * number of steps it made. A third mixes Undo, Redo and a new step. undoAll does the undoing as
 * well as the counting, so the text comparisons after it only make sense in that order.
 */
#include "editor/BufferSearch.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "text/TextMatcher.h"
#include "text/TextReplace.h"

#include "ShownEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Edit = std::function<void(TRichEdit98 &edit, int step)>;

// QTest delivers a key to exactly the widget it is given and does not follow a focus proxy, so the
// inner widget has to be named here.
QWidget *keys(TRichEdit98 &edit) { return edit.focusProxy(); }

// Undo as often as it can; how often that was.
int undoAll(TRichEdit98 &edit)
{
    // The bound of 1000 ends the loop should canUndo never turn false. It lies far above sixty, so
    // a history that kept too much still shows its real count in the failed comparison.
    int undone = 0;
    while (edit.canUndo() && undone < 1000) {
        edit.undo();
        ++undone;
    }
    return undone;
}

} // namespace

// Lets a function be a column of a test table. The macro specializes a Qt template and so has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

/// The undo steps of the editing control: what one step is, and that Undo reaches back
/// fifty of them and no further.
class TestUndoSteps : public QObject
{
    Q_OBJECT

private slots:
    // Sixty steps made one way or another: Undo takes back the last fifty, and no more.
    void fiftyStepsAreKept_data()
    {
        QTest::addColumn<QString>("text");
        // Each function gets the number of its turn, 0 to 59, so that a row can do one thing on
        // even turns and another on odd ones.
        QTest::addColumn<Edit>("step");

        QTest::newRow("words typed, the caret moved between them")
            << QString() << Edit([](TRichEdit98 &edit, int) {
                   // The caret is already at the end, so End leaves the text alone, but it splits
                   // the typing. Without it the sixty bursts would be one run and a single undo
                   // step.
                   QTest::keyClick(keys(edit), Qt::Key_End);
                   QTest::keyClicks(keys(edit), "ab ");
               });
        QTest::newRow("typing and Backspace by turns")
            << QString() << Edit([](TRichEdit98 &edit, int step) {
                   // A pair of turns adds "abc" and takes the "c" away again, so the text grows by
                   // "ab" and is never empty when Backspace comes.
                   if (step % 2 == 0)
                       QTest::keyClicks(keys(edit), "abc");
                   else
                       QTest::keyClick(keys(edit), Qt::Key_Backspace);
               });
        QTest::newRow("the program's own edits")
            << QString() << Edit([](TRichEdit98 &edit, int step) {
                   edit.setSelStart(edit.buffer().length());
                   edit.setSelText(QString::number(step % 10));
               });
        QTest::newRow("Replace All by turns")
            << QStringLiteral("one two one") << Edit([](TRichEdit98 &edit, int step) {
                   // Turn 0 makes "two two two" of the text, turn 1 "one one one", and so on. The
                   // matches are looked up anew each turn because the previous one has changed the
                   // text they refer to.
                   SearchRequest request;
                   request.text = step % 2 == 0 ? "one" : "two";
                   request.replacement = step % 2 == 0 ? "two" : "one";
                   request.matchCase = true;
                   const TextMatcher matcher(request, false);
                   Replacements found;
                   BufferSearch(edit.buffer()).replacements(matcher, 0, edit.buffer().length(), found);
                   QVERIFY(edit.replaceAll(std::move(found), {}));
               });
        QTest::newRow("line breaks changed by turns, the first of a mixed text")
            << QStringLiteral("a\r\nb\nc") << Edit([](TRichEdit98 &edit, int step) {
                   // Asked before each conversion, since the row starts with both CRLF and LF in
                   // the text. The two break arguments change places every turn, so that each turn
                   // has something to convert.
                   const bool mixed = edit.buffer().literalBreaks();
                   edit.convertLineBreaks(step % 2 == 0 ? LineBreak::Lf : LineBreak::CrLf, mixed,
                                          step % 2 == 0 ? LineBreak::CrLf : LineBreak::Lf);
               });
        QTest::newRow("Upper Case and Lower Case by turns")
            << QStringLiteral("Some Text") << Edit([](TRichEdit98 &edit, int step) {
                   // Changing direction each turn keeps every conversion a real change; a second
                   // one to the same case would leave the text as it is.
                   edit.selectAll();
                   edit.convertSelectionCase(step % 2 == 0);
               });
    }

    void fiftyStepsAreKept()
    {
        QFETCH(QString, text);
        QFETCH(Edit, step);
        const auto edit = shownEdit(text);
        QString afterTen;
        for (int i = 0; i < 60; ++i) {
            step(*edit, i);
            // Turn 9 is the tenth step. Sixty made less fifty undone leaves ten, so this is the
            // text Undo must stop at.
            if (i == 9)
                afterTen = edit->buffer().text();
        }
        QCOMPARE(undoAll(*edit), 50);
        QCOMPARE(edit->buffer().text(), afterTen);
        // Undo with nothing left to undo changes nothing.
        edit->undo();
        QCOMPARE(edit->buffer().text(), afterTen);
        // The surplus Undo must not have thrown away what can be redone.
        QVERIFY(edit->canRedo());
    }

    // Redo goes forward again; a new step after it leaves the steps below the fifty out of
    // reach as before.
    void stepsOutOfReachStaySo()
    {
        const auto edit = shownEdit(QString());
        // Step i appends one letter, 0 giving "a" and 25 "z", so the text itself tells which steps
        // are in force.
        const auto step = [&edit](int i) {
            edit->setSelStart(edit->buffer().length());
            edit->setSelText(QString(QChar('a' + i % 26)));
        };
        for (int i = 0; i < 60; ++i)
            step(i);
        // One character a step makes the first ten characters, "abcdefghij", the text after ten
        // steps.
        const QString afterTen = edit->buffer().text().left(10);
        QCOMPARE(undoAll(*edit), 50);
        for (int i = 0; i < 5; ++i)
            edit->redo();
        // Five times Redo brings back steps 10 to 14, which are the letters k to o.
        QCOMPARE(edit->buffer().text(), afterTen + "klmno");
        step(0);
        // Five redone steps and the new one make six. The new step does not open the way to the
        // ten that had already dropped out.
        QCOMPARE(undoAll(*edit), 6);
        QCOMPARE(edit->buffer().text(), afterTen);
    }

    // One step as Undo takes it back: a run of typing (Return and capitals too), of
    // Backspace or of Delete, whatever Scintilla would join; every other change is one of
    // its own.
    void whatOneStepIs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Edit>("keys");
        QTest::addColumn<int>("steps");

        // The text is captured by value because the function runs later, when the table function
        // has long returned.
        const auto type = [](const QString &typed) {
            return Edit([typed](TRichEdit98 &edit, int) { QTest::keyClicks(keys(edit), typed); });
        };
        QTest::newRow("a line typed") << QString() << type("a few words") << 1;
        QTest::newRow("lines typed with Return")
            << QString() << Edit([](TRichEdit98 &edit, int) {
                   QTest::keyClicks(keys(edit), "one");
                   QTest::keyClick(keys(edit), Qt::Key_Return);
                   QTest::keyClicks(keys(edit), "two");
               })
            << 1;
        QTest::newRow("Shift pressed for capitals")
            << QString() << Edit([](TRichEdit98 &edit, int) {
                   for (const QChar c : QStringLiteral("Hello World")) {
                       // Shift goes down and up as a key event of its own around "H" and "W", as
                       // on a keyboard. Such an event must not end the run of typing.
                       if (c.isUpper())
                           QTest::keyPress(keys(edit), Qt::Key_Shift);
                       QTest::keyClicks(keys(edit), c);
                       if (c.isUpper())
                           QTest::keyRelease(keys(edit), Qt::Key_Shift, Qt::ShiftModifier);
                   }
               })
            << 1;
        QTest::newRow("Backspace over characters of three bytes")
            << QString() << Edit([](TRichEdit98 &edit, int) {
                   QTest::keyClicks(keys(edit), "a");
                   // The euro sign takes three bytes in UTF-8. It is sent as the text of an
                   // unknown key, there being no plain key code for it.
                   for (int i = 0; i < 3; ++i)
                       QTest::sendKeyEvent(QTest::Click, keys(edit), Qt::Key_unknown,
                                           QStringLiteral("\u20ac"), Qt::NoModifier);
                   // Three Backspaces remove the three signs and leave "a". They form one step and
                   // the typing before them the other.
                   for (int i = 0; i < 3; ++i)
                       QTest::keyClick(keys(edit), Qt::Key_Backspace);
               })
            << 2;
        QTest::newRow("Delete three times")
            << QStringLiteral("abcdef") << Edit([](TRichEdit98 &edit, int) {
                   for (int i = 0; i < 3; ++i)
                       QTest::keyClick(keys(edit), Qt::Key_Delete);
               })
            << 1;
        QTest::newRow("typed, the caret moved, typed")
            << QString() << Edit([](TRichEdit98 &edit, int) {
                   QTest::keyClicks(keys(edit), "ab");
                   // Left and Right bring the caret back to where it was, so "abcd" ends up in one
                   // piece and only the movement can have split the typing.
                   QTest::keyClick(keys(edit), Qt::Key_Left);
                   QTest::keyClick(keys(edit), Qt::Key_Right);
                   QTest::keyClicks(keys(edit), "cd");
               })
            << 2;
        QTest::newRow("typed over a selection")
            << QStringLiteral("old") << Edit([](TRichEdit98 &edit, int) {
                   // Removing the selection and typing the first character count as one change: a
                   // single Undo has to bring back "old".
                   edit.selectAll();
                   QTest::keyClicks(keys(edit), "new text");
               })
            << 1;
        QTest::newRow("typed in overwrite mode")
            << QStringLiteral("abcdef") << Edit([](TRichEdit98 &edit, int) {
                   // In this mode each key removes a character and puts in another, and all of
                   // that must still join up. The second Insert switches the mode back.
                   QTest::keyClick(keys(edit), Qt::Key_Insert);
                   QTest::keyClicks(keys(edit), "xyz");
                   QTest::keyClick(keys(edit), Qt::Key_Insert);
               })
            << 1;
        QTest::newRow("a paste from the toolbar amid typing")
            << QString() << Edit([](TRichEdit98 &edit, int) {
                   QGuiApplication::clipboard()->setText("pasted");
                   QTest::keyClicks(keys(edit), "ab");
                   // Called directly, without a key, between two runs of typing. The paste stands
                   // alone and "cd" does not join "ab" across it.
                   edit.pasteFromClipboard();
                   QTest::keyClicks(keys(edit), "cd");
               })
            << 3;
        QTest::newRow("an inserted line amid typing")
            << QString() << Edit([](TRichEdit98 &edit, int) {
                   QTest::keyClicks(keys(edit), "ab");
                   edit.insertLine(0, "inserted");
                   QTest::keyClicks(keys(edit), "cd");
               })
            << 3;
        QTest::newRow("saved amid typing")
            << QString() << Edit([](TRichEdit98 &edit, int) {
                   QTest::keyClicks(keys(edit), "ab");
                   // Marking the text unmodified ends the run, so that Undo can stop at the text
                   // as it was saved.
                   edit.setModified(false);
                   QTest::keyClicks(keys(edit), "cd");
               })
            << 2;
    }

    void whatOneStepIs()
    {
        QFETCH(QString, text);
        QFETCH(Edit, keys);
        const auto edit = shownEdit(text);
        // Here keys is the function fetched from the table, which hides the helper of the same
        // name. The rows ignore the turn number.
        keys(*edit, 0);
        // Guards against a sequence that did nothing, for which the text comparison at the end
        // would hold without any undo.
        QVERIFY(edit->buffer().text() != text);
        QTEST(undoAll(*edit), "steps");
        QCOMPARE(edit->buffer().text(), text);
    }
};

QTEST_MAIN(TestUndoSteps)
#include "tst_undosteps.moc"
