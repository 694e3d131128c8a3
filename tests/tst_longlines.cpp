/*
 * Checks that a line too long for the editing control is held there in pieces, while text,
 * positions, keys, search, undo, printing and the clipboard work on the line whole. A test gives
 * the edit its text through a file or the buffer, acts on it by methods or by events sent to its
 * focus proxy, and compares the outcome with the same change made to a plain string. The buffer's
 * longestDisplayLine tells how long the pieces are, and compareWithText walks a text position by
 * position. Expected positions are mostly written in terms of the piece length, so that they lie
 * at or near a cut.
 */
#include "editor/BufferSearch.h"
#include "editor/EditorBuffer.h"
#include "editor/SoftBreakCutter.h"
#include "editor/EditorLook.h"
#include "editor/LineNumbers.h"
#include "editor/TRichEdit98.h"
#include "platform/ViewSettings.h"
#include "text/TextMatcher.h"
#include "text/TextReplace.h"
#include "text/LineCutter.h"
#include "text/TextEdit.h"

#include "FakePrintBackend.h"
#include "FileContent.h"
#include "ShownEdit.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// A line longer than a piece reaches the editing control only in pieces; everything else sees
// the line whole.

namespace {

constexpr qsizetype piece = LineCutter::pieceLength;

// Appends the 18 bytes of the three words until the length is reached or passed, then cuts the
// rest off: words(20) grows to 36 bytes and ends as "lorem ipsum dolor lo". Each sixth byte is a
// blank, and as the text is ASCII its byte and character counts are the same.
QByteArray words(qsizetype length)
{
    QByteArray text;
    text.reserve(length + 16);
    while (text.size() < length)
        text += "lorem ipsum dolor ";
    text.truncate(length);
    return text;
}

// Makes the control's state and returns the text it must hold.
using Setup = std::function<QByteArray(TRichEdit98 &, const QTemporaryDir &)>;

// `bytes` is what the file holds and `text` what the buffer must hold after loading; they differ
// for CR LF and UTF-16. The lambda copies both, because it is run from a data row after the
// function that made the row has returned. Each call writes long.txt anew.
Setup loaded(const QByteArray &bytes, const QByteArray &text)
{
    return [=](TRichEdit98 &edit, const QTemporaryDir &dir) {
        edit.loadFile(writeFile(dir.filePath("long.txt"), bytes));
        return text;
    };
}

} // namespace

// Lets addColumn and QFETCH carry a Setup in a QVariant. The macro specializes a template of Qt,
// so it must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

class TestLongLines : public QObject
{
    Q_OBJECT

private:
    // Selections, lines and columns at every position are those of the text itself.
    static void compareWithText(TRichEdit98 &edit, const QString &text)
    {
        // A failing QCOMPARE returns from this helper but not from the test that called it; the
        // test is still counted as failed.
        QCOMPARE(edit.buffer().text(), text);
        QCOMPARE(edit.buffer().length(), text.size());
        // The end of the text is a position too, so the loop runs one past the last character.
        for (qint64 position = 0; position <= text.size(); ++position) {
            edit.setSelStart(position);
            QCOMPARE(edit.selStart(), position);
            // Looks for the last break before the caret. In "a\nb" at position 2 it finds the
            // break at 1, so the line starts at 2 and the column is 0; with no break found, -1 + 1
            // gives 0. Position 0 is set apart because lastIndexOf takes a start of -1 as the last
            // character.
            const qint64 lineStart = position == 0 ? 0 : text.lastIndexOf('\n', position - 1) + 1;
            QCOMPARE(edit.caretLine(), int(text.left(position).count('\n')));
            QCOMPARE(edit.caretColumn(), int(position - lineStart));
            // Three characters reach over a cut when they start one or two before it. Near the end
            // of the text mid() returns fewer, down to none at the end itself, and the selection
            // must shrink in the same way.
            edit.setSelLength(3);
            QCOMPARE(edit.selText(), text.mid(position, 3));
            QCOMPARE(edit.selLength(), qint64(text.mid(position, 3).size()));
        }
    }

    // Shared by the tests of this class and removed together with the test object.
    QTemporaryDir m_dir;

private slots:
    // However a long line came about, no piece of it that reaches the control is longer
    // than a piece, and the text is the line itself. Keys typed one by one make a piece at
    // most twice as long before it is cut.
    void piecesReachTheControlShort_data()
    {
        QTest::addColumn<Setup>("setup");

        // One line of 17825792 bytes without a blank; later rows take shorter stretches from it.
        const QByteArray x17 = QByteArray(17 * 1024 * 1024, 'x');
        QTest::newRow("17 MB in a line") << loaded(x17, x17);
        const QByteArray text = words(1024 * 1024);
        QTest::newRow("words") << loaded(text, text);
        // 900000 bytes in which only every third offset lies between two characters.
        const QByteArray euro = QByteArray("\xe2\x82\xac").repeated(300000);
        QTest::newRow("characters of three bytes") << loaded(euro, euro);
        QTest::newRow("CR LF lines")
            << loaded("a\r\n" + text + "\r\nb\r\n", "a\n" + text + "\nb\n");
        // Little-endian UTF-16 with its byte order mark: each ASCII character is followed by a
        // zero byte, so the file has 40002 bytes for a text of 20000. The zero is added as a char,
        // since a string literal "\0" would add nothing.
        QByteArray utf16 = "\xFF\xFE";
        for (const char c : words(20000))
            utf16 += QByteArray(1, c) + '\0';
        QTest::newRow("UTF-16") << loaded(utf16, words(20000));
        QTest::newRow("a line pasted into a line") << Setup([=](TRichEdit98 &edit, const QTemporaryDir &dir) {
            loaded(text, text)(edit, dir);
            edit.setSelStart(5000);
            edit.setSelText(QString(x17.left(1000000)));
            return text.left(5000) + x17.left(1000000) + text.mid(5000);
        });
        // Lines count from 0, so the new line goes between "a" and "b" and takes a break of its
        // own.
        QTest::newRow("a line inserted") << Setup([=](TRichEdit98 &edit, const QTemporaryDir &) {
            edit.buffer().setText("a\nb");
            edit.insertLine(1, QString(text));
            return "a\n" + text + "\nb";
        });
        QTest::newRow("a journal's edit") << Setup([=](TRichEdit98 &edit, const QTemporaryDir &) {
            edit.buffer().setText("ab");
            // The edit is position 1, nothing removed, `text` inserted.
            edit.applyEdits({{1, 0, text}});
            return "a" + text + "b";
        });
        // Enough to make a piece of words twice as long as a piece.
        QTest::newRow("typed at one place") << Setup([=](TRichEdit98 &edit, const QTemporaryDir &dir) {
            loaded(text, text)(edit, dir);
            edit.setSelStart(5000);
            const QByteArray typed(piece + 200, 'y');
            // Each key is an event of its own, so the piece at the caret grows by one byte at a
            // time. The events go straight to the control and need no shown window.
            for (const char c : typed)
                QTest::keyClick(edit.focusProxy(), c);
            return text.left(5000) + typed + text.mid(5000);
        });
        QTest::newRow("from an input method") << Setup([=](TRichEdit98 &edit, const QTemporaryDir &dir) {
            loaded(text, text)(edit, dir);
            edit.setSelStart(5000);
            const QByteArray typed(300, 'y');
            QInputMethodEvent input;
            // The committed string arrives in a single event, unlike typed keys.
            input.setCommitString(QString(typed));
            QCoreApplication::sendEvent(edit.focusProxy(), &input);
            return text.left(5000) + typed + text.mid(5000);
        });
        QTest::newRow("pieces joined") << Setup([=](TRichEdit98 &edit, const QTemporaryDir &dir) {
            loaded(text, text)(edit, dir);
            edit.setSelStart(piece / 2);
            // The selection is longer than any piece, so its two ends lie in different pieces.
            // Deleting it brings the rest of both together, and the joined stretch must again keep
            // to the length of a piece.
            edit.setSelLength(3 * piece);
            QTest::keyClick(edit.focusProxy(), Qt::Key_Delete);
            return text.left(piece / 2) + text.mid(piece / 2 + 3 * piece);
        });
        QTest::newRow("dropped") << Setup([=](TRichEdit98 &edit, const QTemporaryDir &dir) {
            loaded(text, text)(edit, dir);
            QMimeData data;
            const QByteArray dropped(3 * piece, 'y');
            data.setText(QString(dropped));
            // A scroll area receives drag events through its viewport, so they are sent there and
            // not to the focus proxy itself.
            QWidget *viewport = qobject_cast<QAbstractScrollArea *>(edit.focusProxy())->viewport();
            // At the start of the first line.
            const QPoint at(2, 2);
            // Enter, move and drop follow each other as in a real drag.
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &drop);
            return dropped + text;
        });
        QTest::newRow("pasted") << Setup([=](TRichEdit98 &edit, const QTemporaryDir &dir) {
            loaded(text, text)(edit, dir);
            QGuiApplication::clipboard()->setText(QString(x17.left(100000)));
            edit.setSelStart(7000);
            edit.pasteFromClipboard();
            return text.left(7000) + x17.left(100000) + text.mid(7000);
        });
    }

    void piecesReachTheControlShort()
    {
        QFETCH(Setup, setup);
        // Not shown: the keys typed are many.
        const auto edit = std::make_unique<TRichEdit98>();
        edit->setAutoUrlDetect(false);
        const QByteArray text = setup(*edit, m_dir);
        // Comparing the sizes first gives a failure in numbers; the QVERIFY after it compares the
        // contents without printing megabytes of text.
        QCOMPARE(edit->buffer().textView().size(), text.size());
        QVERIFY(edit->buffer().textView() == text);
        // The row is recognized by its name, so the name here and in the data must be changed
        // together. Without the match the typed row would be held to the stricter limit of one
        // piece.
        const bool typed = QByteArray(QTest::currentDataTag()) == "typed at one place";
        QVERIFY(edit->buffer().longestDisplayLine() <= (typed ? SoftBreakCutter::longestPiece : piece));
        // A break at the very end opens no further line: "a\n...\nb\n" has three breaks and three
        // lines, while a text without a break counts as one.
        QCOMPARE(edit->lineCount(), int(text.count('\n') + (text.endsWith('\n') ? 0 : 1)));
    }

    // A file of 100 MB in one line comes back byte for byte, with the edits made in its
    // middle and nothing else.
    void largeLineRoundTrip()
    {
        QByteArray bytes = words(100 * 1024 * 1024);
        const QString path = writeFile(m_dir.filePath("line.txt"), bytes);
        TRichEdit98 edit;
        edit.setAutoUrlDetect(false);
        // The format found at loading is handed back to saveFile, so that the file is written in
        // the form in which it was read.
        const TextFormat format = edit.loadFile(path);
        const qint64 middle = bytes.size() / 2;
        edit.setSelStart(middle);
        edit.setSelText("INSERTED");
        // Across the end of a piece.
        edit.setSelStart(middle + 20000);
        // Seven more than a piece, so the range holds a cut wherever the pieces happen to end.
        edit.setSelLength(piece + 7);
        edit.clearSelection();
        edit.saveFile(path, format);
        // The same two edits in the same order as above. The offset of the removal already counts
        // the eight inserted bytes, so changing the order would take out other bytes.
        bytes.insert(middle, "INSERTED");
        bytes.remove(middle + 20000, piece + 7);
        QVERIFY(readFile(path) == bytes);
    }

    // Caret, selection, lines and columns across the ends of pieces, in characters of one
    // byte and of two.
    void positionsAcrossPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << "first\n" + QString(3 * piece + 100, 'x') + "\nlast";
        // This character takes two bytes in UTF-8, so the line has 2 * piece + 100 bytes for piece
        // + 50 characters. Positions must still count characters.
        QTest::newRow("two-byte characters") << QString(piece + 50, QChar(0xE4)) + "\n";
    }

    void positionsAcrossPieces()
    {
        QFETCH(QString, text);
        TRichEdit98 edit;
        edit.buffer().setText(text);
        // The text has a line longer than a piece, so this shows that it really was cut before its
        // positions are compared.
        QVERIFY(edit.buffer().longestDisplayLine() <= piece);
        compareWithText(edit, text);
    }

    // Keys act on the line as it is, not on its pieces: in a line of 'x' cut at every piece.
    void keysAcrossPieces_data()
    {
        // `start` is where the caret stands when the key is pressed. The last three columns are
        // what must hold afterwards: the lower end of the selection, its length and the number of
        // characters gone from the text.
        QTest::addColumn<qint64>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<qint64>("selStart");
        QTest::addColumn<qint64>("selLength");
        QTest::addColumn<qint64>("removed");
        // Up and Down keep the column the caret was moved to by keys.

        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const qint64 cut = piece;
        const qint64 length = 3 * piece + 100;
        // The casts and LL literals give each value exactly the type of its column; QTest stops at
        // a row whose types differ.
        QTest::newRow("Left over a cut") << cut << int(Qt::Key_Left) << none << cut - 1 << 0LL << 0LL;
        QTest::newRow("Right over a cut") << cut - 1 << int(Qt::Key_Right) << none << cut << 0LL << 0LL;
        QTest::newRow("Right from a cut") << cut << int(Qt::Key_Right) << none << cut + 1 << 0LL << 0LL;
        // The caret moves left from the cut, so the selection starts at its new place, one before
        // the cut; with Shift+Right the start stays at the cut.
        QTest::newRow("Shift+Left over a cut") << cut << int(Qt::Key_Left) << shift << cut - 1 << 1LL << 0LL;
        QTest::newRow("Shift+Right from a cut") << cut << int(Qt::Key_Right) << shift << cut << 1LL << 0LL;
        QTest::newRow("Home") << cut + 900 << int(Qt::Key_Home) << none << 0LL << 0LL << 0LL;
        QTest::newRow("End") << 900LL << int(Qt::Key_End) << none << length << 0LL << 0LL;
        QTest::newRow("Shift+End") << 900LL << int(Qt::Key_End) << shift << 900LL << length - 900 << 0LL;
        QTest::newRow("Shift+Home") << cut + 900 << int(Qt::Key_Home) << shift << 0LL << cut + 900 << 0LL;
        // Each piece is a row of the control, so Down goes from column 100 of the first piece to
        // column 100 of the second, which is position cut + 100 of the same line.
        QTest::newRow("Down a piece") << 100LL << int(Qt::Key_Down) << none << cut + 100 << 0LL << 0LL;
        QTest::newRow("Up a piece") << cut + 100 << int(Qt::Key_Up) << none << 100LL << 0LL << 0LL;
        // One character of the text must go. If the key took only the soft break, the text would
        // keep its length and `removed` would be 0.
        QTest::newRow("Backspace at a cut") << cut << int(Qt::Key_Backspace) << none << cut - 1 << 0LL << 1LL;
        QTest::newRow("Delete at a cut") << cut << int(Qt::Key_Delete) << none << cut << 0LL << 1LL;
    }

    void keysAcrossPieces()
    {
        QFETCH(qint64, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const QString text(3 * piece + 100, 'x');
        const auto edit = shownEdit();
        edit->buffer().setText(text);
        const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
        // For Up and Down the caret is put one position short and brought to `start` by Right,
        // which sets the column these keys go by. For "Down a piece" that is 99, then 100.
        edit->setSelStart(vertical ? start - 1 : start);
        if (vertical)
            QTest::keyClick(edit->focusProxy(), Qt::Key_Right);
        QTest::keyClick(edit->focusProxy(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTEST(edit->selStart(), "selStart");
        QTEST(edit->selLength(), "selLength");
        QTEST(text.size() - edit->buffer().length(), "removed");
        // Holds after every key of the data, as a step into another piece is no step into another
        // line.
        QCOMPARE(edit->caretLine(), 0);
        QCOMPARE(edit->lineCount(), 1);
    }

    // A line break typed at a cut ends the line there, with no empty row or lost cut.
    void enterAtACut_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::newRow("at a cut") << qint64(piece);
        QTest::newRow("before a cut") << qint64(piece - 1);
        QTest::newRow("after a cut") << qint64(piece + 1);
    }

    void enterAtACut()
    {
        QFETCH(qint64, start);
        const QString text(3 * piece, 'x');
        const auto edit = shownEdit();
        edit->buffer().setText(text);
        edit->setSelStart(start);
        QTest::keyClick(edit->focusProxy(), Qt::Key_Return);
        QString expected = text;
        expected.insert(start, '\n');
        compareWithText(*edit, expected);
        // A single undo must bring the text back. If cutting the line anew took an undo step of
        // its own, the typed break would still be there.
        edit->undo();
        compareWithText(*edit, text);
    }

    // Search, lines, case conversion and what a screen reader reads see the line whole.
    void readersSeeTheLine()
    {
        // The word starts three characters before the end of a piece, so a cut after `piece`
        // letters parts it into "nee" and "dle".
        QString line = QString(piece - 3, 'a') + "needle" + QString(2 * piece, 'b');
        const QString text = "first\n" + line + "\nlast\n";
        TRichEdit98 edit;
        edit.buffer().setText(text);
        QCOMPARE(edit.lineCount(), 3);
        QCOMPARE(edit.line(1), line);
        // 6 is the length of "first\n" and the 1 is the long line's own break; no soft break is
        // counted.
        QCOMPARE(edit.lineStart(2), 6 + line.size() + 1);
        QCOMPARE(BufferSearch(edit.buffer()).find("needle", 0, true), 6 + piece - 3);
        QCOMPARE(BufferSearch(edit.buffer()).find("NEEDLE", 0, false), 6 + piece - 3);
        edit.setCaretLine(2);
        QCOMPARE(edit.caretLine(), 2);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(edit.focusProxy());
        QVERIFY(accessible && accessible->textInterface());
        QCOMPARE(accessible->textInterface()->characterCount(), text.size());
        QCOMPARE(accessible->textInterface()->text(0, text.size()), text);
        int start = 0;
        int end = 0;
        // The offset is the first character after the cut, yet the line returned must start before
        // it and run to the real break.
        QCOMPARE(accessible->textInterface()->textAtOffset(6 + piece, QAccessible::LineBoundary,
                                                           &start, &end),
                 line + "\n");
        edit.selectAll();
        edit.convertSelectionCase(true);
        QCOMPARE(edit.buffer().text(), text.toUpper());
        edit.undo();
        QCOMPARE(edit.buffer().text(), text);
    }

    // What is told of an edit counts the text's bytes, without soft breaks.
    void editsAreTheText()
    {
        const QString text(3 * piece, 'x');
        const auto edit = shownEdit();
        edit->buffer().setText(text);
        QList<TextEdit> edits;
        // Connected after setText, so that the list holds only the edits made by the keys below.
        connect(&edit->buffer(), &EditorBuffer::textEdited, this,
                [&](const TextEdit &e) { edits.append(e); });
        // Two cuts lie before this position. A count that took in their soft breaks would report a
        // higher one.
        edit->setSelStart(2 * piece + 5);
        QTest::keyClick(edit->focusProxy(), 'y');
        edit->setSelStart(piece - 2);
        // Two characters on either side of the first cut; the edit must tell of 4 removed and not
        // of the soft break between them.
        edit->setSelLength(4);
        QTest::keyClick(edit->focusProxy(), Qt::Key_Delete);
        // Comes before the list is looked at, which must by then hold both edits.
        edit->buffer().flushEdits();
        QCOMPARE(edits.size(), 2);
        QCOMPARE(edits[0].position, 2 * piece + 5);
        QCOMPARE(edits[0].inserted, "y");
        QCOMPARE(edits[1].position, piece - 2);
        QCOMPARE(edits[1].removed, 4);
    }

    // Undo and Redo of a long paste give back the text and its pieces.
    void undoRedo()
    {
        const QString text(3 * piece, 'x');
        const QString pasted(5 * piece, 'y');
        const auto edit = shownEdit();
        edit->buffer().setText(text);
        // Ten characters into the second piece, so the paste parts a piece in its middle.
        edit->setSelStart(piece + 10);
        QGuiApplication::clipboard()->setText(pasted);
        edit->pasteFromClipboard();
        QString expected = text;
        expected.insert(piece + 10, pasted);
        QCOMPARE(edit->buffer().text(), expected);
        edit->undo();
        QCOMPARE(edit->buffer().text(), text);
        QVERIFY(edit->buffer().longestDisplayLine() <= piece);
        edit->redo();
        QCOMPARE(edit->buffer().text(), expected);
        // After Redo the pieces may be as long as longestPiece, the looser limit also used for
        // typed keys; after Undo they must be back within `piece`.
        QVERIFY(edit->buffer().longestDisplayLine() <= SoftBreakCutter::longestPiece);
        compareWithText(*edit, expected);
    }

    // The margin numbers the text's lines: a line's first piece has its number, the pieces
    // that go on with it none.
    void lineNumbersCountTheText()
    {
        const auto edit = shownEdit();
        ViewSettings settings;
        settings.lineNumbers = true;
        edit->applyViewSettings(settings);
        edit->buffer().setText("a\n" + QString(3 * piece, 'x') + "\nb");
        // The rows are "a", three pieces of the long line and "b", so row 4 has number 3. The
        // margin may follow with a delay, hence the wait.
        QTRY_COMPARE(edit->lineNumbers().textOf(0), "1");
        QCOMPARE(edit->lineNumbers().textOf(1), "2");
        QCOMPARE(edit->lineNumbers().textOf(2), "");
        QCOMPARE(edit->lineNumbers().textOf(3), "");
        QCOMPARE(edit->lineNumbers().textOf(4), "3");
        QVERIFY(edit->look().lineNumberWidth() > 0);
        // Typed into, the margin follows.
        edit->setSelStart(0);
        // The new empty first line moves everything down by one row and one number: the first
        // piece is now at row 2 with number 3, and "b" at row 5 with number 4.
        QTest::keyClick(edit->focusProxy(), Qt::Key_Return);
        QTRY_COMPARE(edit->lineNumbers().textOf(5), "4");
        QCOMPARE(edit->lineNumbers().textOf(2), "3");
    }

    // Replace All, its Undo and the marks of the hits across the ends of pieces.
    void replaceAcrossPieces()
    {
        // The hit starts two characters before the cut, with "xy" in the first piece and "z" in
        // the second.
        const QString text = QString(piece - 2, 'a') + "xyz" + QString(2 * piece, 'b');
        const auto edit = shownEdit();
        edit->buffer().setText(text);
        SearchRequest request;
        request.text = "xyz";
        request.replacement = QString(2 * piece, 'R');
        const TextMatcher matcher(request, false);
        Replacements found;
        BufferSearch(edit->buffer()).replacements(matcher, 0, edit->buffer().length(), found);
        QCOMPARE(found.count(), 1);
        // The hits are moved into the call, so `found` is not to be used after it.
        QVERIFY(edit->replaceAll(std::move(found), {}));
        QString replaced = text;
        replaced.replace("xyz", request.replacement);
        QCOMPARE(edit->buffer().text(), replaced);
        edit->undo();
        QTRY_COMPARE(edit->buffer().text(), text);
        compareWithText(*edit, text);
        edit->markHits(request);
        // The mark must cover "x" at piece - 2 and "z" at piece, on both sides of the cut, and end
        // before the first 'b' at piece + 1.
        QVERIFY(edit->isHitMarkedAt(piece - 2));
        QVERIFY(edit->isHitMarkedAt(piece));
        QVERIFY(!edit->isHitMarkedAt(piece + 1));
    }

    // A line in pieces prints as the line itself: row for row as in a text with mixed breaks,
    // which keeps its lines whole.
    void printsTheLine()
    {
        const QByteArray line = words(3 * piece + 500);
        TRichEdit98 cut;
        // The two files differ only in the first line's end. The CR LF in the second makes its
        // breaks mixed, which keeps its long line in one; the two checks below make sure that this
        // difference is there.
        cut.loadFile(writeFile(m_dir.filePath("cut.txt"), "a\n" + line + "\nb\n"));
        TRichEdit98 whole;
        whole.loadFile(writeFile(m_dir.filePath("whole.txt"), "a\r\n" + line + "\nb\n"));
        QVERIFY(cut.buffer().longestDisplayLine() <= piece);
        QVERIFY(whole.buffer().longestDisplayLine() > piece);
        FakePrintBackend backend;
        QPrinter printer;
        // The rows as printed; a blank at a row's end may be painted or not.
        const auto printAll = [&](TRichEdit98 &edit) {
            edit.print(printer, {{"1 - text", 1}}, {}, [](const PrintProgress &) { return true; });
            // Takes the job just printed, as a copy. Each call returns its own pages, so it does
            // not matter which argument of the final comparison is evaluated first.
            QList<QStringList> pages = backend.jobs.last().pages;
            for (QStringList &rows : pages) {
                for (QString &row : rows)
                    row = row.trimmed();
            }
            return pages;
        };
        QCOMPARE(printAll(cut), printAll(whole));
    }

    // Copied text is the line's, and word wrap changes nothing of it.
    void copyAndWrap()
    {
        const QString text = QString(piece + 10, 'x') + "\n";
        const auto edit = shownEdit();
        edit->buffer().setText(text);
        // Five characters on either side of the cut; the clipboard must hold ten, with no break
        // among them.
        edit->setSelStart(piece - 5);
        edit->setSelLength(10);
        edit->copyToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(piece - 5, 10));
        edit->setWordWrap(true);
        QCOMPARE(edit->buffer().text(), text);
        QCOMPARE(edit->lineCount(), 1);
        // Wrapped, the line needs more rows than its pieces alone would give. The rows may be laid
        // out with a delay, hence the wait.
        QTRY_VERIFY(edit->displayLineCount() > 2);
        edit->setWordWrap(false);
        // The line is longer than a piece and still counts as one display line once wrapping is
        // off.
        QCOMPARE(edit->displayLineCount(), 1);
    }
};

QTEST_MAIN(TestLongLines)
#include "tst_longlines.moc"
