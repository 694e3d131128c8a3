/*
 * Drives the TRichEdit98 control and its buffer through Qt Test: loading and saving files, line
 * breaks, positions, selections, program and keyboard edits, signals, scroll bars and
 * accessibility. The tests are mostly table driven: a slot ending in _data fills rows, and the
 * slot of the same name runs once per row, with edits passed as functions. A recurring method is
 * to bring one control to a state by edits or a load, give a second control the resulting text at
 * once, and compare the two position by position. Files go into one shared temporary folder. Tests
 * that need keys, painting or layout use a shown control.
 */
#include "editor/BufferSearch.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "platform/Errors.h"

#include "FileContent.h"
#include "FileLines.h"
#include "ShownEdit.h"
#include "SpecialFiles.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>

// Qt Test keeps table cells as QVariant, so a type used with addColumn() and QFETCH has to be
// known to the meta type system.
Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(LineBreak)
Q_DECLARE_METATYPE(TRichEdit98::ScrollBars)

namespace {

using Setup = std::function<QString(const QTemporaryDir &)>;

// Peak resident memory of this process, in kB.
qint64 peakResidentKb()
{
    // Linux gives these figures as text in /proc, one "Name: value" line per figure.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files in /proc report a size of 0, so the content is read to its end instead of by size.
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmHWM:" has six characters, so mid(6) leaves something like "   51200 kB"; trimmed and
        // split at the space, the first part is the number, 51200 here.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    // The result when the status has no such line, the same as when it cannot be opened. The
    // caller takes the difference of two readings, which is 0 if both are -1.
    return -1;
}

// A file a few times the size of one piece the saving encodes at once, with a character of
// several bytes across the end of the first piece; Latin-1 and the euro sign only, so that
// it can be in Windows-1252 too.
QByteArray largeFile(const QByteArray &lineBreak, bool cp1252)
{
    // The piece size is a multiple of this line's 64 bytes.
    const QString filler = QString(63, 'x') + '\n';
    // With P as the piece size, P/64 - 1 full lines make P - 64 bytes and the 63 further x make P
    // - 1. The euro sign that follows therefore starts on the last byte of the first piece, and
    // its other two UTF-8 bytes fall into the second.
    QString text = filler.repeated(encodePieceSize / 64 - 1) + QString(63, 'x');
    // One repeat is 3 + 2 + 2 + 1 = 8 bytes in UTF-8 and 4 in Windows-1252, so P/4 repeats add 2P
    // or P bytes. The whole text is 3P + 2 or 2P + 2 bytes before the breaks are replaced, more
    // than one piece either way.
    text += QString("\u20AC\u00FC\u00DF\n").repeated(encodePieceSize / 4) + "end";
    // Windows-1252 has the euro sign at byte 0x80, which toLatin1() cannot produce from U+20AC.
    // Swapping in U+0080 first gives that byte; the other two letters have the same code in both
    // sets.
    const QByteArray bytes =
        cp1252 ? text.replace(QChar(0x20AC), QChar(0x80)).toLatin1() : text.toUtf8();
    // replace() works in place, so it is given a copy of the const bytes.
    return QByteArray(bytes).replace("\n", lineBreak);
}

// Turns CR LF and lone CR into LF. The pairs have to go first: replacing the CRs first would make
// "\r\n" into two breaks. "a\r\nb\rc" becomes "a\nb\nc". The parameter is a copy, so the caller's
// bytes stay as they are, and bytes of UTF-8 characters are not touched, since CR and LF do not
// occur inside one.
QByteArray foldedBreaks(QByteArray bytes)
{
    return bytes.replace("\r\n", "\n").replace('\r', '\n');
}

} // namespace

// Qt Test calls the private slots by name through the meta object, so a new test is just a new
// slot, with an optional second slot ending in _data for its rows. The column names there have to
// match the names in QFETCH and QTEST, which look them up at run time.
class TestRichEdit : public QObject
{
    Q_OBJECT

private:
    // Compares a control holding mixed line breaks with one holding the same text with "\n"
    // for every break: lines, positions, selections, search and what a screen reader reads.
    static void compareWithFolded(TRichEdit98 &edit, TRichEdit98 &expected)
    {
        // A failing QCOMPARE returns from this helper alone, not from the test that called it. The
        // callers therefore have it as their last statement.
        QCOMPARE(edit.buffer().text(), expected.buffer().text());
        QCOMPARE(edit.buffer().length(), expected.buffer().length());
        QCOMPARE(edit.lineCount(), expected.lineCount());
        for (int i = 0; i < expected.lineCount(); ++i) {
            QCOMPARE(edit.line(i), expected.line(i));
            QCOMPARE(edit.lineStart(i), expected.lineStart(i));
            // An empty line gives nothing to search for. For a line that occurs twice both
            // searches start at 0, so both have to report the first occurrence.
            if (!expected.line(i).isEmpty())
                QCOMPARE(BufferSearch(edit.buffer()).find(expected.line(i), 0, true),
                         BufferSearch(expected.buffer()).find(expected.line(i), 0, true));
        }
        // The bound is included, because the place after the last character is a caret position
        // too.
        for (int position = 0; position <= expected.buffer().length(); ++position) {
            // Setting the start also drops the selection left by the round before, so caretLine()
            // and caretColumn() are asked with a bare caret.
            edit.setSelStart(position);
            expected.setSelStart(position);
            QCOMPARE(edit.selStart(), qint64(position));
            QCOMPARE(edit.caretLine(), expected.caretLine());
            QCOMPARE(edit.caretColumn(), expected.caretColumn());
            // Two positions reach across a break and the character next to it. Close to the end
            // fewer are left, and both controls have to shorten the selection alike.
            edit.setSelLength(2);
            expected.setSelLength(2);
            QCOMPARE(edit.selLength(), expected.selLength());
            // The selected text of a control with mixed breaks keeps its own breaks, so a selected
            // CR LF is two characters here and one in the other control. Folding makes the two
            // comparable.
            QCOMPARE(QString::fromUtf8(foldedBreaks(edit.selText().toUtf8())), expected.selText());
        }
        // The accessible interface belongs to the inner widget that has the focus, not to the
        // TRichEdit98 around it.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control(edit));
        QVERIFY(accessible && accessible->textInterface());
        QCOMPARE(accessible->textInterface()->characterCount(), expected.buffer().length());
        QCOMPARE(accessible->textInterface()->text(0, expected.buffer().length()), expected.buffer().text());
    }

    // The inner widget that takes the keyboard input. QTest delivers a key to exactly the widget
    // it is given and does not follow a focus proxy, so the tests have to send keys here.
    static QWidget *control(const TRichEdit98 &edit) { return edit.focusProxy(); }

    // The cast gives null for other kinds of widget and the callers use the result without asking,
    // so the control has to stay a QAbstractScrollArea.
    static QAbstractScrollArea *scrollArea(const TRichEdit98 &edit)
    {
        return qobject_cast<QAbstractScrollArea *>(control(edit));
    }

    // One folder for the whole run, removed with this object. Rows reuse names such as in.txt and
    // mixed.txt and overwrite them; "missing.txt" and "no such folder" must not be created by a
    // test, because the error tests count on their absence.
    QTemporaryDir m_dir;
    // Set by the "socket" row of loadErrors. It is a member because the socket has to outlive the
    // setup function that makes it, until the load has been tried.
    std::unique_ptr<BoundSocket> m_socket;

private slots:
    // Qt Test calls this after every test function and every row, so the socket goes away right
    // after the one row that needs it. In the other cases the pointer is null and nothing happens.
    void cleanup() { m_socket.reset(); }

    void fileRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<LineBreak>("lineBreak");

        // Nothing in an empty file tells an encoding or a break, so this row fixes the defaults:
        // UTF-8 without a BOM, and LF.
        QTest::newRow("empty") << QByteArray() << TextEncoding::Utf8 << LineBreak::Lf;
        // The literal is split before the e, as "\x9Fe" would be read as one longer hexadecimal
        // escape.
        QTest::newRow("UTF-8 CR LF") << QByteArray("Gr\xC3\xBC\xC3\x9F" "e\r\nzwei\r\n")
                                     << TextEncoding::Utf8 << LineBreak::CrLf;
        QTest::newRow("LF, no final break") << QByteArray("a\nb") << TextEncoding::Utf8
                                            << LineBreak::Lf;
        QTest::newRow("lone CR") << QByteArray("a\r\rb\r") << TextEncoding::Utf8 << LineBreak::Cr;
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBFx\r\n") << TextEncoding::Utf8WithBom
                             << LineBreak::CrLf;
        // These five bytes have no character in Windows-1252, yet they have to come back
        // unchanged. The bytes FC DF are not valid UTF-8, which rules out that encoding.
        QTest::newRow("1252 with undefined bytes")
            << QByteArray("Gr\xFC\xDF" "e \x81\x8D\x8F\x90\x9D\r\n") << TextEncoding::Windows1252
            << LineBreak::CrLf;
        // C0 AF is an overlong form and ED A0 80 an encoded surrogate. UTF-8 forbids both, so a
        // lenient decoder that took them would fail this row.
        QTest::newRow("invalid UTF-8") << QByteArray("\xC0\xAF\xED\xA0\x80\n")
                                       << TextEncoding::Windows1252 << LineBreak::Lf;
        // The length is given because the constructor would otherwise stop at the NUL: a, NUL, b,
        // CR and LF are 5 bytes.
        QTest::newRow("NUL bytes") << QByteArray("a\0b\r\n", 5) << TextEncoding::Utf8
                                   << LineBreak::CrLf;
        QTest::newRow("large, LF") << largeFile("\n", false) << TextEncoding::Utf8
                                   << LineBreak::Lf;
        QTest::newRow("large, CR LF") << largeFile("\r\n", false) << TextEncoding::Utf8
                                      << LineBreak::CrLf;
        // The three bytes of the BOM belong to the format and not to the text, so they must be
        // written once in front, however many pieces follow.
        QTest::newRow("large, BOM") << "\xEF\xBB\xBF" + largeFile("\r\n", false)
                                    << TextEncoding::Utf8WithBom << LineBreak::CrLf;
        QTest::newRow("large, 1252 CR LF") << largeFile("\r\n", true)
                                           << TextEncoding::Windows1252 << LineBreak::CrLf;
    }

    void fileRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        const QString in = writeFile(m_dir.filePath("in.txt"), bytes);
        const QString out = m_dir.filePath("out.txt");
        TRichEdit98 edit;
        // An old text and a set flag are there first, so that the checks below prove that the load
        // replaces the one and clears the other, instead of finding a new control's state.
        edit.buffer().setText("old text");
        edit.setModified(true);
        const TextFormat format = edit.loadFile(in);
        QTEST(format.encoding, "encoding");
        QTEST(format.lineBreak, "lineBreak");
        QVERIFY(!edit.isModified());
        // Undo must not lead back from the loaded file to the text before it.
        QVERIFY(!edit.canUndo());
        QCOMPARE(edit.selStart(), qint64(0));
        // fileContent() gives in memory what saveFile() writes to disk; both are compared with the
        // input, so the two ways cannot drift apart.
        QCOMPARE(edit.buffer().fileContent(format), bytes);
        edit.saveFile(out, format);
        QCOMPARE(readFile(out), bytes);
    }

    // Whatever the bytes, a file opened and saved is the same file; a character typed at the
    // start of a line and saved changes that line alone, and taken back, nothing.
    void corpusRoundTrip_data()
    {
        QTest::addColumn<QString>("path");
        const QDir corpus(QUILLNOTE_ROUND_TRIP_CORPUS);
        const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
        // entryList() gives an empty list for a folder that does not exist. Without this check a
        // wrong path would leave the test with no files and nothing to fail on.
        QVERIFY(names.size() > 10);
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << corpus.filePath(name);
    }

    void corpusRoundTrip()
    {
        QFETCH(QString, path);
        const QByteArray bytes = readFile(path);
        const QString out = m_dir.filePath("saved");
        {
            // The load is an argument of the save, so it is finished before saveFile() starts, and
            // the format it found is what the file is written with.
            TRichEdit98 edit;
            edit.saveFile(out, edit.loadFile(path));
            QCOMPARE(readFile(out), bytes);
        }
        // This control is just asked for the format and the number of lines; the edits below are
        // made in others.
        TRichEdit98 probe;
        const TextFormat format = probe.loadFile(path);
        // These are offsets in the file's bytes, not positions in the control, since they are used
        // to insert into the bytes. For "a\n" there are two, 0 and 2, while the control counts one
        // line.
        const QList<qsizetype> starts = fileLineStarts(bytes, format.encoding);
        // The file's lines are the control's; a final break starts one more, empty.
        QVERIFY(starts.size() - probe.lineCount() == 0 || starts.size() - probe.lineCount() == 1);
        // The first, the second and the last line. In a file of one line, 1 is skipped and 0 is
        // tried twice, which does no harm.
        for (const int line : {0, 1, probe.lineCount() - 1}) {
            // An empty file has no lines, so 0 and 1 are too large and the last index is -1:
            // nothing is typed into it.
            if (line < 0 || line >= probe.lineCount())
                continue;
            // A new control for each line, so that no undo step or changed text is left from the
            // line before.
            const auto edit = shownEdit();
            QCOMPARE(edit->loadFile(path), format);
            edit->setSelStart(edit->lineStart(line));
            QTest::keyClick(control(*edit), Qt::Key_X);
            // saveFile() returns the format it really wrote, which the expected bytes and the
            // second save have to follow.
            const TextFormat written = edit->saveFile(out, format);
            QByteArray expected = bytes;
            // The expected file is the original with one character put in at the byte where the
            // line starts. A break converted elsewhere or a byte changed in another line would
            // show up as a difference.
            expected.insert(starts[line], encodedX(written.encoding));
            QCOMPARE(readFile(out), expected);

            QTest::keyClick(control(*edit), Qt::Key_Backspace);
            edit->saveFile(out, written);
            QCOMPARE(readFile(out), bytes);
        }
    }

    // In a file whose line breaks are mixed, and so held as they are, every position, line
    // and selection is what it is in the same text with "\n" breaks.
    void mixedBreaksPositions_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        // 12 bytes but 11 positions, because CR LF counts as one: c is byte 4 and position 3.
        QTest::newRow("ASCII, CR LF first") << QByteArray("ab\r\ncd\ref\ngh");
        QTest::newRow("ASCII, CR first") << QByteArray("ab\rcd\r\nef\r\n");
        // Five breaks in eight bytes: CR LF, CR LF, LF, CR, CR LF. In "\r\r\n" the first CR stands
        // alone and the second belongs to the LF.
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n\n\r\r\n");
        // Characters of 2, 2, 4 and 3 bytes with a break of each kind between them. The 15 bytes
        // make 7 positions, so both the breaks and the characters pull bytes and positions apart.
        QTest::newRow("characters of several bytes")
            << QByteArray("\xC3\xA4\r\n\xC3\xB6\r\xF0\x9F\x98\x80\n\xE2\x82\xAC");
        // E4 followed by CR is not valid UTF-8, so this file is read as Windows-1252 while its
        // breaks are mixed.
        QTest::newRow("Windows-1252") << QByteArray("\xE4\r\n\xF6 x\n\xFC\r\r\n");
        QTest::newRow("many pairs") << QByteArray("line \xC3\xA4\r\n").repeated(50) + "odd\nend";
    }

    void mixedBreaksPositions()
    {
        QFETCH(QByteArray, bytes);
        const auto edit = shownEdit();
        // The format says what the file was like, literalBreaks() how the buffer holds the text.
        // Both have to be true here, or the comparison would run on a text with plain "\n" breaks
        // and prove nothing.
        QVERIFY(edit->loadFile(writeFile(m_dir.filePath("mixed.txt"), bytes)).mixedBreaks);
        QVERIFY(edit->buffer().literalBreaks());
        TRichEdit98 expected;
        // textView() shows the held text with its own breaks. It is read as UTF-8 for the
        // Windows-1252 row too, as the buffer's text is no longer in the file's encoding.
        expected.buffer().setText(QString::fromUtf8(foldedBreaks(edit->buffer().textView().toByteArray())));
        compareWithFolded(*edit, expected);
    }

    // Edits in a file with mixed breaks keep every other break as it is; new lines get the
    // file's first kind; positions follow.
    void mixedBreaksEditing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::function<void(TRichEdit98 &)>>("edit");
        QTest::addColumn<QByteArray>("saved");

        using Edit = std::function<void(TRichEdit98 &)>;
        const auto keys = [](TRichEdit98 &edit) { return edit.focusProxy(); };
        // Positions in this text: ab 0 and 1, CR LF 2, cd 3 and 4, CR 5, ef 6 and 7, LF 8, gh 9
        // and 10. The length is 11 and the first kind of break is CR LF. The rows below count in
        // these numbers.
        const QByteArray mixed = "ab\r\ncd\ref\ngh";
        QTest::newRow("typed in a line") << mixed << Edit([&](TRichEdit98 &edit) {
            // Position 7 is between e and f.
            edit.setSelStart(7);
            QTest::keyClicks(keys(edit), "xy");
        }) << QByteArray("ab\r\ncd\rexyf\ngh");
        QTest::newRow("Enter gets the first kind") << mixed << Edit([&](TRichEdit98 &edit) {
            // Between g and h. The nearest break is an LF, but the new one has to be CR LF, the
            // first in the file.
            edit.setSelStart(10);
            QTest::keyClick(keys(edit), Qt::Key_Return);
        }) << QByteArray("ab\r\ncd\ref\ng\r\nh");
        QTest::newRow("Enter in a CR first file")
            << QByteArray("a\rb\nc") << Edit([&](TRichEdit98 &edit) {
                   // Position 5 is the end of this text. The new break is a CR, although the one
                   // just before is an LF.
                   edit.setSelStart(5);
                   QTest::keyClick(keys(edit), Qt::Key_Return);
               })
            << QByteArray("a\rb\nc\r");
        QTest::newRow("break deleted with Backspace") << mixed << Edit([&](TRichEdit98 &edit) {
            // Position 3 is right after the CR LF. Backspace has to take both of its bytes;
            // removing one would leave a lone CR or LF as a break.
            edit.setSelStart(3);
            QTest::keyClick(keys(edit), Qt::Key_Backspace);
        }) << QByteArray("abcd\ref\ngh");
        QTest::newRow("break deleted with Delete") << mixed << Edit([&](TRichEdit98 &edit) {
            // The same break from its other side: the caret is before the pair, and Delete must
            // not leave the LF behind.
            edit.setSelStart(2);
            QTest::keyClick(keys(edit), Qt::Key_Delete);
        }) << QByteArray("abcd\ref\ngh");
        QTest::newRow("selection over breaks deleted") << mixed << Edit([](TRichEdit98 &edit) {
            // Positions 1 to 6 are b, CR LF, c, d, CR and e, so "a" and "f\ngh" are left. The
            // selection length counts the pair as one.
            edit.setSelStart(1);
            edit.setSelLength(6);
            edit.clearSelection();
        }) << QByteArray("af\ngh");
        QTest::newRow("undone and redone") << mixed << Edit([&](TRichEdit98 &edit) {
            // Positions 1 to 8 hold a CR LF, a CR and an LF. Typing Z over them gives "aZgh" and
            // Enter "aZ\r\ngh"; the undo steps have to bring back the three breaks in their own
            // kinds, and once more after a redo.
            edit.setSelStart(1);
            edit.setSelLength(8);
            QTest::keyClick(keys(edit), Qt::Key_Z);
            QTest::keyClick(keys(edit), Qt::Key_Return);
            edit.undo();
            edit.undo();
            edit.redo();
            edit.undo();
        }) << mixed;
        QTest::newRow("pasted breaks become the first kind")
            << mixed << Edit([](TRichEdit98 &edit) {
                   // The clipboard has an LF and a CR, neither of them the file's first kind. Both
                   // arrive as CR LF, pasted at position 9, just before g.
                   QGuiApplication::clipboard()->setText("1\n2\r3");
                   edit.setSelStart(9);
                   edit.pasteFromClipboard();
               })
            << QByteArray("ab\r\ncd\ref\n1\r\n2\r\n3gh");
        QTest::newRow("line inserted") << mixed << Edit([](TRichEdit98 &edit) {
            edit.insertLine(2, "new");
        }) << QByteArray("ab\r\ncd\rnew\r\nef\ngh");
        QTest::newRow("line added at the end") << mixed << Edit([](TRichEdit98 &edit) {
            edit.insertLine(4, "new");
        }) << QByteArray("ab\r\ncd\ref\ngh\r\nnew");
        // What the case commands do: the selected text back with its own breaks.
        QTest::newRow("selection replaced by itself") << mixed << Edit([](TRichEdit98 &edit) {
            // The 10 positions end before h, which is why it stays small. Unlike pasted text, the
            // breaks given to setSelText() are kept here, so CR LF, CR and LF return as they were.
            edit.setSelStart(0);
            edit.setSelLength(10);
            edit.setSelText(edit.selText().toUpper());
        }) << QByteArray("AB\r\nCD\rEF\nGh");
        QTest::newRow("typed after many pairs")
            << QByteArray("x\r\n").repeated(30) + "y\n" << Edit([&](TRichEdit98 &edit) {
                   edit.setSelStart(31);
                   QTest::keyClick(keys(edit), Qt::Key_Return);
                   edit.setSelStart(2);
                   QTest::keyClick(keys(edit), Qt::Key_Backspace);
               })
            << "xx\r\n" + QByteArray("x\r\n").repeated(14) + "\r\n"
                   + QByteArray("x\r\n").repeated(14) + "y\n";
    }

    void mixedBreaksEditing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::function<void(TRichEdit98 &)>, edit);
        const auto richEdit = shownEdit();
        const TextFormat format =
            richEdit->loadFile(writeFile(m_dir.filePath("mixed.txt"), bytes));
        edit(*richEdit);
        QTEST(richEdit->buffer().fileContent(format), "saved");
        TRichEdit98 expected;
        // The second control is built from what would be saved, so positions are checked against
        // the edited text. The rows here hold ASCII text, which is why their bytes can be read as
        // UTF-8.
        expected.buffer().setText(QString::fromUtf8(foldedBreaks(richEdit->buffer().fileContent(format))));
        compareWithFolded(*richEdit, expected);
    }

    // How the text holds its line breaks is the control's own: the format a document keeps
    // may say otherwise (its file had mixed breaks and the text was replaced since, or the
    // other way round), and what is saved follows the text all the same.
    void savedBreaksFollowTheText_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("replacement"); // the text set after loading, if any
        QTest::addColumn<bool>("formatSaysMixed");
        QTest::addColumn<QByteArray>("saved");

        // setText() folds the breaks of the new text, so the buffer no longer holds mixed ones.
        // Saving writes the format's CR LF for both, although the format still says mixed.
        QTest::newRow("mixed file, text replaced")
            << QByteArray("a\r\nb\nc") << "x\ny\rz" << true << QByteArray("x\r\ny\r\nz");
        // The opposite case: the buffer holds the breaks as they are, and they are written that
        // way, not turned into CR LF, though the format denies that they are mixed.
        QTest::newRow("mixed file, format of alike breaks")
            << QByteArray("a\r\nb\nc") << QString() << false << QByteArray("a\r\nb\nc");
        // The file has CR alone, so the buffer does not hold literal breaks. The CRs must come
        // from the format's kind of break in spite of its mixed flag.
        QTest::newRow("alike breaks, format of mixed ones")
            << QByteArray("a\rb\rc") << QString() << true << QByteArray("a\rb\rc");
    }

    void savedBreaksFollowTheText()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, replacement);
        QFETCH(bool, formatSaysMixed);
        TRichEdit98 edit;
        TextFormat format = edit.loadFile(writeFile(m_dir.filePath("in.txt"), file));
        // A null string means that the loaded text stays. An empty but not null one would still be
        // set as the new text.
        if (!replacement.isNull())
            edit.buffer().setText(replacement);
        // The flag is changed after loading, so that the format and the buffer disagree in the way
        // the row asks for.
        format.mixedBreaks = formatSaysMixed;

        QTEST(edit.buffer().fileContent(format), "saved");
        const QString out = m_dir.filePath("out.txt");
        const TextFormat written = edit.saveFile(out, format);
        QTEST(readFile(out), "saved");
        // The format returned describes the file as written, so its mixed flag comes from the
        // buffer and not from the format passed in. The other two fields pass through unchanged.
        QCOMPARE(written.mixedBreaks, edit.buffer().literalBreaks());
        QCOMPARE(written.lineBreak, format.lineBreak);
        QCOMPARE(written.encoding, format.encoding);
    }

    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<qint64>>("starts");

        using Starts = QList<qint64>;
        // An empty text has no lines at all, not one empty line; callers looping to lineCount() or
        // using lineCount() - 1 have to allow for that.
        QTest::newRow("empty") << "" << QStringList() << Starts();
        QTest::newRow("one line") << "a" << QStringList{"a"} << Starts{0};
        // A break ends its line and does not start another, so a final one adds nothing to the
        // count. A text of just a break is accordingly one empty line.
        QTest::newRow("final break") << "a\n" << QStringList{"a"} << Starts{0};
        QTest::newRow("two lines") << "a\nb" << QStringList{"a", "b"} << Starts{0, 2};
        QTest::newRow("only a break") << "\n" << QStringList{""} << Starts{0};
        QTest::newRow("empty lines") << "\n\nx" << QStringList{"", "", "x"} << Starts{0, 1, 2};
        // setText() folds the breaks, so CR LF takes one position: cd starts at 3 and e at 6, not
        // at 4 and 8.
        QTest::newRow("CR LF given") << "ab\r\ncd\re" << QStringList{"ab", "cd", "e"}
                                     << Starts{0, 3, 6};
        // Starts count characters. In UTF-8 bytes the second line would start at 7 and the third
        // at 12, here they are 4 and 7.
        QTest::newRow("multi-byte") << "\u00E4\u00F6\u00FC\nx\u20AC\ny"
                                    << QStringList{"\u00E4\u00F6\u00FC", "x\u20AC", "y"}
                                    << Starts{0, 4, 7};
        // A character beyond the 16-bit range is one position.
        QTest::newRow("emoji") << "\U0001F600\nb" << QStringList{"\U0001F600", "b"}
                               << Starts{0, 2};
    }

    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QList<qint64>, starts);
        TRichEdit98 edit;
        edit.buffer().setText(text);
        QCOMPARE(edit.lineCount(), int(lines.size()));
        // Without word wrap a line is shown as one row, so both counts agree.
        QCOMPARE(edit.displayLineCount(), int(lines.size()));
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(edit.line(i), lines.at(i));
            QCOMPARE(edit.lineStart(i), starts.at(i));
        }
        QString expected = text;
        expected.replace("\r\n", "\n").replace('\r', '\n');
        QCOMPARE(edit.buffer().text(), expected);
        // An index before the first line is answered with an empty string and with -1, a value
        // that is no position.
        QCOMPARE(edit.line(-1), QString());
        QCOMPARE(edit.lineStart(-1), qint64(-1));
    }

    void selection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("selStart");
        QTest::addColumn<qint64>("selLength");
        QTest::addColumn<QString>("selText");

        // Five positions: the three umlauts 0 to 2, the break 3 and x 4.
        const QString umlauts = "\u00E4\u00F6\u00FC\nx";
        // The numbers need the LL suffix: Qt Test compares the type of a cell with that of its
        // column, and a plain int would not match qint64.
        QTest::newRow("after the first umlaut") << umlauts << 1LL << 3LL << 1LL << 3LL
                                                << "\u00F6\u00FC\n";
        QTest::newRow("second line") << umlauts << 4LL << 1LL << 4LL << 1LL << "x";
        QTest::newRow("within a later line") << "ab\n\u00E4\u00F6\u00FC\u00DF" << 4LL << 2LL
                                             << 4LL << 2LL << "\u00F6\u00FC";
        // A start behind the text is moved to its end, 5, instead of being refused.
        QTest::newRow("start past the end") << umlauts << 99LL << 0LL << 5LL << 0LL << "";
        // From 2 just three positions are left, so a length of 99 becomes 3.
        QTest::newRow("length past the end") << umlauts << 2LL << 99LL << 2LL << 3LL
                                             << "\u00FC\nx";
        QTest::newRow("emoji is one position") << "a\U0001F600b" << 1LL << 1LL << 1LL << 1LL
                                               << "\U0001F600";
    }

    void selection()
    {
        QFETCH(QString, text);
        QFETCH(qint64, start);
        QFETCH(qint64, length);
        TRichEdit98 edit;
        edit.buffer().setText(text);
        edit.setSelStart(start);
        edit.setSelLength(length);
        QTEST(edit.selStart(), "selStart");
        QTEST(edit.selLength(), "selLength");
        QTEST(edit.selText(), "selText");
        // Setting the start again, even to the same place, has to leave a bare caret, so the start
        // goes first and the length after it.
        edit.setSelStart(start);
        QCOMPARE(edit.selLength(), qint64(0));
    }

    void programEdits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::function<void(TRichEdit98 &)>>("edit");
        QTest::addColumn<QString>("result");
        QTest::addColumn<qint64>("caret");

        using Edit = std::function<void(TRichEdit98 &)>;
        // The line number and the text are captured by value, since the edit runs later, in the
        // test function.
        const auto insertLine = [](int i, const QString &s) {
            return Edit([=](TRichEdit98 &edit) { edit.insertLine(i, s); });
        };
        // The b is replaced, and the CR LF given becomes one "\n" because this text does not hold
        // mixed breaks. The caret ends after what was put in, at 1 + 3 = 4.
        QTest::newRow("replace selection")
            << "abc" << Edit([](TRichEdit98 &edit) {
                   edit.setSelStart(1);
                   edit.setSelLength(1);
                   edit.setSelText("\u00E4\r\nZ");
               })
            << "a\u00E4\nZc" << 4LL;
        QTest::newRow("insert at the caret") << "abc" << Edit([](TRichEdit98 &edit) {
            edit.setSelStart(3);
            edit.setSelText("de");
        }) << "abcde" << 5LL;
        // After an inserted line the caret is behind its break, here at 2, the start of the line
        // that was first before.
        QTest::newRow("line before the first") << "a\nb" << insertLine(0, "X") << "X\na\nb" << 2LL;
        QTest::newRow("line in between") << "a\nb" << insertLine(1, "X") << "a\nX\nb" << 4LL;
        // With no final break to build on, the break is put before the new line and the text still
        // ends without one. In the next row the text ends in a break, so the new line gets one
        // too.
        QTest::newRow("line after the last, no final break")
            << "a\nb" << insertLine(2, "X") << "a\nb\nX" << 5LL;
        QTest::newRow("line after the last, final break")
            << "a\nb\n" << insertLine(2, "X") << "a\nb\nX\n" << 6LL;
        // In an empty text the new line gets a break after it, unlike a line added to a text
        // without a final break.
        QTest::newRow("line into an empty text") << "" << insertLine(0, "X") << "X\n" << 2LL;
        // The caret is 5 in characters: two for the first line and its break, three for the new
        // line and its break.
        QTest::newRow("multi-byte line") << "\u00E4\n" << insertLine(1, "\u00F6\u00FC")
                                         << "\u00E4\n\u00F6\u00FC\n" << 5LL;
    }

    // The program's own edits: they work on a read-only text, mark it modified and are one
    // undo step each, which takes back the edit alone: the step before it stays.
    void programEdits()
    {
        QFETCH(QString, text);
        QFETCH(std::function<void(TRichEdit98 &)>, edit);
        TRichEdit98 richEdit;
        // The extra Z is deleted again, so the text is the row's own while an older undo step
        // already exists. The checks after undo need that step to see whether the edit was merged
        // with it.
        richEdit.buffer().setText(text + "Z");
        // size() counts 16-bit units. That equals the position as long as the rows have no
        // characters beyond that range.
        richEdit.setSelStart(text.size());
        richEdit.setSelLength(1);
        richEdit.clearSelection();
        QVERIFY(richEdit.canUndo());
        richEdit.setReadOnly(true);
        edit(richEdit);
        QTEST(richEdit.buffer().text(), "result");
        QTEST(richEdit.selStart(), "caret");
        QVERIFY(richEdit.isModified());
        QVERIFY(richEdit.isReadOnly());
        // The lock is taken off before undo; the edit itself had to get through while it was on,
        // and leave it on.
        richEdit.setReadOnly(false);
        QVERIFY(richEdit.canUndo());
        richEdit.undo();
        QCOMPARE(richEdit.buffer().text(), text);
        QVERIFY(richEdit.canUndo());
        // The second undo takes back the deletion of the Z. That is the text as it was set, so the
        // modified flag has to go out by itself.
        richEdit.undo();
        QCOMPARE(richEdit.buffer().text(), text + "Z");
        QVERIFY(!richEdit.isModified());
        // Two steps were undone, so two are done again, and the result of the edit has to be back.
        richEdit.redo();
        richEdit.redo();
        QTEST(richEdit.buffer().text(), "result");
    }

    void insertLineOutOfRange_data()
    {
        QTest::addColumn<int>("line");
        QTest::newRow("negative") << -1;
        // The text in the test has two lines, so 0 to 2 are allowed, 2 meaning after the last, and
        // 3 is the first number beyond that.
        QTest::newRow("past the end") << 3;
    }

    void insertLineOutOfRange()
    {
        QFETCH(int, line);
        TRichEdit98 edit;
        edit.buffer().setText("a\nb");
        edit.insertLine(line, "X");
        QCOMPARE(edit.buffer().text(), "a\nb");
        QVERIFY(!edit.isModified());
    }

    void caretLine_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<int>("toLine");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");

        QTest::newRow("shorter line clamps") << 4LL << 1 << 1 << 2;
        QTest::newRow("long enough keeps") << 4LL << 2 << 2 << 4;
        // A line number too large means the last line, 3, and its four characters are just enough
        // for column 4.
        QTest::newRow("past the last line") << 4LL << 99 << 3 << 4;
        QTest::newRow("negative does nothing") << 4LL << -1 << 0 << 4;
        // Position 21 is column 2 of the last line, after two umlauts. Counted in bytes it would
        // be column 4.
        QTest::newRow("multi-byte columns") << 21LL << 1 << 1 << 2;
    }

    void caretLine()
    {
        QFETCH(qint64, start);
        QFETCH(int, toLine);
        TRichEdit98 edit;
        edit.buffer().setText("abcdef\nab\nabcdefgh\n\u00E4\u00F6\u00FC\u00DF");
        edit.setSelStart(start);
        edit.setCaretLine(toLine);
        QTEST(edit.caretLine(), "line");
        QTEST(edit.caretColumn(), "column");
    }

    void caretColumn_data()
    {
        QTest::addColumn<int>("toColumn");
        QTest::addColumn<int>("column");

        QTest::newRow("within the line") << 2 << 2;
        QTest::newRow("line end") << 4 << 4;
        // The column stops at the end of the line and does not run over the break into the next
        // one.
        QTest::newRow("past the end clamps") << 99 << 4;
        QTest::newRow("negative does nothing") << -1 << 1;
    }

    void caretColumn()
    {
        QFETCH(int, toColumn);
        TRichEdit98 edit;
        edit.buffer().setText("xyz\n\u00E4\u00F6\u00FC\u00DF\nlast");
        edit.setSelStart(5);
        edit.setCaretColumn(toColumn);
        QCOMPARE(edit.caretLine(), 1);
        QTEST(edit.caretColumn(), "column");
    }

    void typedKeysAndModifiedFlag()
    {
        const auto edit = shownEdit();
        edit->buffer().setText("abc");
        QVERIFY(!edit->isModified());
        QList<int> keysSeen;
        // The lambda has its own QCOMPARE, and a failure there returns from the lambda alone. The
        // list of keys shows afterwards that the signal came at all.
        connect(edit.get(), &TRichEdit98::keyDown, this, [&](QKeyEvent *event) {
            // Before the control acts: the text does not hold the key yet.
            QCOMPARE(edit->buffer().text(), "abc");
            keysSeen.append(event->key());
        });
        QTest::keyClick(control(*edit), Qt::Key_X);
        QCOMPARE(keysSeen, QList<int>{Qt::Key_X});
        QCOMPARE(edit->buffer().text(), "xabc");
        QVERIFY(edit->isModified());
        QVERIFY(edit->canUndo());

        // Saving makes the present text the unmodified one.
        edit->saveFile(m_dir.filePath("typed.txt"), TextFormat());
        QVERIFY(!edit->isModified());
        QCOMPARE(readFile(m_dir.filePath("typed.txt")), "xabc");
        // Undo leads away from the saved text, so the flag has to come on although the text is the
        // one first set.
        edit->undo();
        QVERIFY(edit->isModified());
    }

    void insertKeyOverwrites()
    {
        const auto edit = shownEdit();
        edit->buffer().setText("abc");
        // Insert switches overwriting on: x and y replace a and b. The second Insert switches it
        // off, so z goes in before c.
        QTest::keyClick(control(*edit), Qt::Key_Insert);
        QTest::keyClicks(control(*edit), "xy");
        QTest::keyClick(control(*edit), Qt::Key_Insert);
        QTest::keyClicks(control(*edit), "z");
        QCOMPARE(edit->buffer().text(), "xyzc");
    }

    // Positions count characters whether the text held only single-byte ones so far or not:
    // each way a character of more than one byte gets into such a text, compared with a
    // control that was given the same text at once.
    void charactersIntoPlainText_data()
    {
        QTest::addColumn<std::function<void(TRichEdit98 &)>>("edit");
        QTest::addColumn<QString>("result");

        using Edit = std::function<void(TRichEdit98 &)>;
        const auto keys = [](TRichEdit98 &edit) { return edit.focusProxy(); };
        // A key that only carries its text, as a keyboard layout sends an umlaut.
        const auto typeText = [](TRichEdit98 &edit, const QString &text) {
            QTest::sendKeyEvent(QTest::Click, edit.focusProxy(), Qt::Key_unknown, text,
                                Qt::NoModifier);
        };
        // The comparison case: the text stays ASCII throughout, so positions and bytes remain the
        // same.
        QTest::newRow("nothing but ASCII typed") << Edit([&](TRichEdit98 &edit) {
            QTest::keyClicks(keys(edit), "xy");
        }) << "xyab\ncd\nef";
        QTest::newRow("typed") << Edit([&](TRichEdit98 &edit) {
            QTest::keyClicks(keys(edit), "x");
            typeText(edit, "\u00E4");
        }) << "x\u00E4ab\ncd\nef";
        // The umlaut is typed at the start of "cd"; then Ctrl+Home and Shift+Down select "ab\n",
        // which is deleted. The character moves from position 3 to 0, and what was counted before
        // it has to shrink with it.
        QTest::newRow("typed, then a deletion before it") << Edit([&](TRichEdit98 &edit) {
            QTest::keyClick(keys(edit), Qt::Key_Down);
            typeText(edit, "\u00E4");
            QTest::keyClick(keys(edit), Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(keys(edit), Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(keys(edit), Qt::Key_Delete);
        }) << "\u00E4cd\nef";
        // Backspace makes the text ASCII again, and the umlaut comes back through undo, without a
        // key or an insert.
        QTest::newRow("typed, deleted, undone") << Edit([&](TRichEdit98 &edit) {
            typeText(edit, "\u00E4");
            QTest::keyClick(keys(edit), Qt::Key_Backspace);
            edit.undo();
        }) << "\u00E4ab\ncd\nef";
        // Composed text arrives as an event of its own and not as a key, so it is one more way
        // into the text that has to be covered.
        QTest::newRow("input method") << Edit([&](TRichEdit98 &edit) {
            QInputMethodEvent event;
            event.setCommitString("\u00E9");
            QCoreApplication::sendEvent(keys(edit), &event);
        }) << "\u00E9ab\ncd\nef";
        QTest::newRow("selection replaced") << Edit([](TRichEdit98 &edit) {
            edit.setSelStart(1);
            edit.setSelLength(1);
            edit.setSelText("\U0001F600");
        }) << "a\U0001F600\ncd\nef";
        QTest::newRow("line inserted") << Edit([](TRichEdit98 &edit) {
            edit.insertLine(1, "\u00F6\u00FC");
        }) << "ab\n\u00F6\u00FC\ncd\nef";
        QTest::newRow("pasted") << Edit([](TRichEdit98 &edit) {
            QGuiApplication::clipboard()->setText("\u00F6\n\u00FC");
            edit.setSelStart(3);
            edit.pasteFromClipboard();
        }) << "ab\n\u00F6\n\u00FCcd\nef";
    }

    void charactersIntoPlainText()
    {
        QFETCH(std::function<void(TRichEdit98 &)>, edit);
        QFETCH(QString, result);
        const auto richEdit = shownEdit();
        // ASCII alone to begin with: the character brought in by the row is the first of several
        // bytes.
        richEdit->buffer().setText("ab\ncd\nef");
        edit(*richEdit);
        QCOMPARE(richEdit->buffer().text(), result);
        TRichEdit98 expected;
        expected.buffer().setText(result);
        QCOMPARE(richEdit->buffer().length(), expected.buffer().length());
        QCOMPARE(richEdit->lineCount(), expected.lineCount());
        for (int i = 0; i < expected.lineCount(); ++i)
            QCOMPARE(richEdit->lineStart(i), expected.lineStart(i));
        // Every position up to and including the end is tried, so a wrong count is found wherever
        // it starts, before or after the new character.
        for (int position = 0; position <= expected.buffer().length(); ++position) {
            richEdit->setSelStart(position);
            expected.setSelStart(position);
            QCOMPARE(richEdit->selStart(), qint64(position));
            QCOMPARE(richEdit->caretLine(), expected.caretLine());
            QCOMPARE(richEdit->caretColumn(), expected.caretColumn());
            richEdit->setSelLength(1);
            expected.setSelLength(1);
            QCOMPARE(richEdit->selText(), expected.selText());
        }
    }

    // The control's own commands on these keys are gone (without a window command, a Ctrl
    // key does nothing), and the window's commands get them.
    void menuKeysReachTheWindow_data()
    {
        QTest::addColumn<QKeySequence>("key");

        // Each string is both the row's name and the key sequence, so a key is added by adding one
        // string.
        for (const char *key : {"Ctrl+L", "Ctrl+Shift+L", "Ctrl+U", "Ctrl+Shift+U", "Ctrl+D",
                                "Ctrl+T", "Ctrl+Shift+T", "Ctrl+W", "Ctrl+F", "Ctrl+N",
                                "Ctrl+O", "Ctrl+S", "Ctrl+P", "Alt+X", "Ctrl+Del",
                                "Ctrl+Shift+Del", "Ctrl+Q", "Ctrl+Shift+S", "Ctrl++", "Ctrl+=",
                                "Ctrl+-", "Ctrl+0"})
            QTest::newRow(key) << QKeySequence(key);
    }

    void menuKeysReachTheWindow()
    {
        QFETCH(QKeySequence, key);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The layout makes the window the parent of the control, which is then deleted with it.
        auto *edit = new TRichEdit98;
        layout->addWidget(edit);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        // Shortcuts are matched in the active window, so the test cannot go on before the window
        // is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->buffer().setText("One\nTwo\nThree");
        edit->takeFocus();
        // The selection is "wo\nTh", across a break. Keys that change case, delete or move lines
        // would all show on it.
        edit->setSelStart(5);
        edit->setSelLength(5);
        const QKeyCombination combination = key[0];
        // First without an action, to see that the control has no command of its own on the key.
        // Alt+X has no Ctrl and skips this part.
        if (combination.keyboardModifiers() & Qt::ControlModifier) {
            QTest::keyClick(control(*edit), combination.key(), combination.keyboardModifiers());
            QCOMPARE(edit->buffer().text(), "One\nTwo\nThree");
            QCOMPARE(edit->selText(), "wo\nTh");
        }

        // Declared after the window, the action is destroyed before it, so the window does not
        // delete it as its child.
        QAction command(&window);
        command.setShortcut(key);
        window.addAction(&command);
        QSignalSpy triggered(&command, &QAction::triggered);
        QTest::keyClick(control(*edit), combination.key(), combination.keyboardModifiers());
        // Exactly one: the key must neither stop at the control nor trigger the action twice.
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(edit->buffer().text(), "One\nTwo\nThree");
        QVERIFY(!edit->isModified());
    }

    // The keys of plain editing stay with the control.
    void editingKeysStay_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("result");

        // The selection is "wo\nTh", so "One\nT" and "ree" are left.
        QTest::newRow("Ctrl+X") << 5LL << 5LL << QKeySequence("Ctrl+X") << "One\nTree";
        QTest::newRow("Shift+Delete") << 5LL << 5LL << QKeySequence("Shift+Del") << "One\nTree";
        // The caret is behind "Two", and the word before it goes while both breaks stay.
        QTest::newRow("Ctrl+Backspace") << 7LL << 0LL << QKeySequence("Ctrl+Backspace")
                                        << "One\n\nThree";
        QTest::newRow("Delete") << 5LL << 5LL << QKeySequence("Del") << "One\nTree";
        QTest::newRow("Ctrl+A, then typed") << 0LL << 0LL << QKeySequence("Ctrl+A") << "x";
        QTest::newRow("typed, then Ctrl+Z") << 0LL << 0LL << QKeySequence("Ctrl+Z")
                                            << "One\nTwo\nThree";
    }

    void editingKeysStay()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, length);
        QFETCH(QKeySequence, key);
        const auto edit = shownEdit();
        edit->buffer().setText("One\nTwo\nThree");
        edit->setSelStart(start);
        edit->setSelLength(length);
        const QKeyCombination combination = key[0];
        // Undo needs something to take back, so an x is typed first. For Ctrl+A the x comes
        // afterwards and replaces the whole text if all of it was selected.
        if (combination.key() == Qt::Key_Z)
            QTest::keyClick(control(*edit), Qt::Key_X);
        QTest::keyClick(control(*edit), combination.key(), combination.keyboardModifiers());
        if (combination.key() == Qt::Key_A)
            QTest::keyClick(control(*edit), Qt::Key_X);
        QTEST(edit->buffer().text(), "result");
    }

    // A key with Ctrl or Alt held that no command takes types nothing, though the keyboard
    // gives it a text; a command's key still works, and AltGr (neither Ctrl nor Alt on X11)
    // still types.
    void keysWithCtrlOrAlt_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("result");
        QTest::addColumn<qint64>("caret");

        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        // The caret starts at 1, between a and b. A key that types puts its text there and moves
        // the caret to 2; the blocked ones leave both the text and the 1.
        QTest::newRow("digit") << int(Qt::Key_1) << Qt::KeyboardModifiers() << "1" << "a1bc"
                               << 2LL;
        QTest::newRow("Shift+a") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << "A" << "aAbc" << 2LL;
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << "1" << "abc" << 1LL;
        QTest::newRow("Ctrl+;") << int(Qt::Key_Semicolon) << ctrl << ";" << "abc" << 1LL;
        QTest::newRow("Ctrl+.") << int(Qt::Key_Period) << ctrl << "." << "abc" << 1LL;
        QTest::newRow("Ctrl++") << int(Qt::Key_Plus) << (ctrl | Qt::ShiftModifier) << "+"
                                << "abc" << 1LL;
        QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << ctrl << "=" << "abc" << 1LL;
        QTest::newRow("Ctrl+,") << int(Qt::Key_Comma) << ctrl << "," << "abc" << 1LL;
        QTest::newRow("Ctrl+'") << int(Qt::Key_Apostrophe) << ctrl << "'" << "abc" << 1LL;
        QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << ctrl << " " << "abc" << 1LL;
        QTest::newRow("Alt+q") << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::AltModifier)
                               << "q" << "abc" << 1LL;
        QTest::newRow("Ctrl+Alt+5") << int(Qt::Key_5) << (ctrl | Qt::AltModifier) << "5"
                                    << "abc" << 1LL;
        QTest::newRow("AltGr+q of a German layout")
            << int(Qt::Key_At) << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << "@"
            << "a@bc" << 2LL;
        // The control's own command on a key with Ctrl is not blocked along with the typing: the
        // caret goes to the end, 3.
        QTest::newRow("Ctrl+End, a command") << int(Qt::Key_End) << ctrl << "" << "abc" << 3LL;
    }

    void keysWithCtrlOrAlt()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, keyText);
        const auto edit = shownEdit();
        edit->buffer().setText("abc");
        edit->setSelStart(1);
        QList<int> keysSeen;
        connect(edit.get(), &TRichEdit98::keyDown, this,
                [&](QKeyEvent *event) { keysSeen.append(event->key()); });
        // The text is passed explicitly, because what counts is a key that carries a text in spite
        // of its modifiers. Click sends press and release, and the signal has to come for one of
        // them alone.
        QTest::sendKeyEvent(QTest::Click, control(*edit), Qt::Key(key), keyText, modifiers);
        QTEST(edit->buffer().text(), "result");
        QTEST(edit->selStart(), "caret");
        // The window hears of the key once, the key that types nothing included.
        QCOMPARE(keysSeen.count(key), 1);
    }

    // The document window shows its own pop-up menu: the control only says where.
    void contextMenuIsAskedFor_data()
    {
        QTest::addColumn<QContextMenuEvent::Reason>("reason");

        QTest::newRow("mouse") << QContextMenuEvent::Mouse;
        QTest::newRow("keyboard") << QContextMenuEvent::Keyboard;
    }

    void contextMenuIsAskedFor()
    {
        QFETCH(QContextMenuEvent::Reason, reason);
        const auto edit = shownEdit();
        edit->buffer().setText("some text");
        QSignalSpy requested(edit.get(), &TRichEdit98::contextMenuRequested);
        // Qt sends a mouse request to the viewport under the pointer and a keyboard one to the
        // widget with the focus, so the event goes to a different widget in each row.
        QWidget *target = reason == QContextMenuEvent::Mouse ? scrollArea(*edit)->viewport()
                                                             : control(*edit);
        const QPoint local(10, 5);
        QContextMenuEvent event(reason, local, target->mapToGlobal(local));
        QCoreApplication::sendEvent(target, &event);
        QCOMPARE(requested.count(), 1);
        // The signal has to carry the global point, ready for placing a menu, not the local one.
        QCOMPARE(requested.at(0).at(0).toPoint(), target->mapToGlobal(local));
        QVERIFY(!QApplication::activePopupWidget());
    }

    void signalsAfterEdits_data()
    {
        QTest::addColumn<std::function<void(TRichEdit98 &)>>("action");
        QTest::addColumn<bool>("changes");

        using Action = std::function<void(TRichEdit98 &)>;
        QTest::newRow("typed key") << Action([](TRichEdit98 &edit) {
            QTest::keyClick(control(edit), Qt::Key_X);
        }) << true;
        QTest::newRow("backspace") << Action([](TRichEdit98 &edit) {
            edit.setSelStart(2);
            QTest::keyClick(control(edit), Qt::Key_Backspace);
        }) << true;
        QTest::newRow("program's insert") << Action([](TRichEdit98 &edit) {
            edit.insertLine(0, "new");
        }) << true;
        QTest::newRow("caret move") << Action([](TRichEdit98 &edit) { edit.setSelStart(2); })
                                    << false;
        QTest::newRow("selection") << Action([](TRichEdit98 &edit) { edit.selectAll(); })
                                   << false;
    }

    void signalsAfterEdits()
    {
        QFETCH(std::function<void(TRichEdit98 &)>, action);
        QFETCH(bool, changes);
        const auto edit = shownEdit();
        edit->buffer().setText("abc");
        // Setting the text leads to a notification of its own. One turn of the event loop lets it
        // pass before the spies are attached, so that it is not counted as the action's.
        QTest::qWait(0);
        QSignalSpy changed(edit.get(), &TRichEdit98::changed);
        QSignalSpy selectionChanged(edit.get(), &TRichEdit98::selectionChanged);
        action(*edit);
        // Both come from the same notification once the control has caught up.
        QTRY_VERIFY(selectionChanged.count() > 0);
        // The wait before has seen the notification come, so a missing changed() here really means
        // that none was sent with it.
        QCOMPARE(changed.count() > 0, changes);
    }

    void selectionShownWithoutFocus()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new TRichEdit98;
        auto *other = new QLineEdit;
        layout->addWidget(edit);
        layout->addWidget(other);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->buffer().setText("some selected text");
        edit->takeFocus();
        edit->selectAll();
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // The picture is taken with the focus elsewhere and compared with one without a selection.
        // If the selection were hidden without focus, both would look the same and the wait below
        // would run out.
        const QImage selected = control(*edit)->grab().toImage();
        edit->setSelStart(0);
        QTRY_VERIFY(control(*edit)->grab().toImage() != selected);
    }

    void setModifiedTrueLastsUntilSave()
    {
        TRichEdit98 edit;
        edit.buffer().setText("abc");
        // The flag can be set without an edit, when the text has nothing to undo.
        edit.setModified(true);
        QVERIFY(edit.isModified());
        edit.setSelStart(3);
        edit.setSelText("d");
        // Clearing works after a real edit too: the present text then counts as unmodified.
        edit.setModified(false);
        QVERIFY(!edit.isModified());
        edit.setModified(true);
        edit.saveFile(m_dir.filePath("flag.txt"), TextFormat());
        QVERIFY(!edit.isModified());
    }

    // In a read-only text a key that would delete or type the selection away changes
    // nothing: the selection stays, as the window goes on showing it.
    void readOnlyKeysKeepTheSelection_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        // Keys for deleting, typing a break or a tab, pasting and cutting, with their older Shift
        // forms, as each of them can replace or remove a selection.
        const QKeyCombination keys[] = {
            Qt::Key_Delete, Qt::Key_Backspace, Qt::SHIFT | Qt::Key_Backspace, Qt::Key_Return,
            Qt::Key_Enter, Qt::Key_Tab, Qt::SHIFT | Qt::Key_Backtab, Qt::CTRL | Qt::Key_V,
            Qt::SHIFT | Qt::Key_Insert, Qt::CTRL | Qt::Key_X, Qt::SHIFT | Qt::Key_Delete,
        };
        for (const QKeyCombination key : keys)
            QTest::newRow(qPrintable(QKeySequence(key).toString())) << key;
    }

    void readOnlyKeysKeepTheSelection()
    {
        QFETCH(QKeyCombination, key);
        const auto edit = shownEdit();
        edit->buffer().setText("abcdefgh\nsecond line");
        edit->setReadOnly(true);
        // The clipboard serves twice: a paste that got through would put "pasted" into the text,
        // and a cut or copy would change what the clipboard holds.
        QGuiApplication::clipboard()->setText("pasted");
        edit->setSelStart(1);
        edit->setSelLength(5);
        QTest::keyClick(control(*edit), key.key(), key.keyboardModifiers());
        QCOMPARE(edit->buffer().text(), "abcdefgh\nsecond line");
        QCOMPARE(edit->selStart(), 1);
        QCOMPARE(edit->selLength(), 5);
        QCOMPARE(QGuiApplication::clipboard()->text(), "pasted");
    }

    void readOnlyBlocksTyping()
    {
        const auto edit = shownEdit();
        edit->buffer().setText("abc");
        edit->setReadOnly(true);
        QTest::keyClicks(control(*edit), "xy");
        QTest::keyClick(control(*edit), Qt::Key_Delete);
        QCOMPARE(edit->buffer().text(), "abc");
        QVERIFY(!edit->isModified());
        edit->setReadOnly(false);
        QTest::keyClicks(control(*edit), "xy");
        // The text goes in at the start, so the keys blocked before did not move the caret either.
        QCOMPARE(edit->buffer().text(), "xyabc");
    }

    void wordWrapKeepsTextAndFlag()
    {
        const auto edit = shownEdit();
        const QString longLine = QString("word ").repeated(100);
        edit->buffer().setText(longLine + "\nshort");
        // The typed x sets the modified flag, which wrapping must neither clear nor cause.
        QTest::keyClick(control(*edit), Qt::Key_X);
        const QString text = edit->buffer().text();
        QVERIFY(!edit->wordWrap());
        QCOMPARE(edit->displayLineCount(), 2);

        edit->setWordWrap(true);
        QVERIFY(edit->wordWrap());
        QCOMPARE(edit->buffer().text(), text);
        QVERIFY(edit->isModified());
        // The new layout may come a little later, hence the wait. lineCount() keeps counting the
        // text's own lines, 2, however many rows are shown.
        QTRY_VERIFY(edit->displayLineCount() > 3);
        QCOMPARE(edit->lineCount(), 2);

        edit->setWordWrap(false);
        QCOMPARE(edit->buffer().text(), text);
        QVERIFY(edit->isModified());
        QCOMPARE(edit->displayLineCount(), 2);
    }

    void scrollBarsStay_data()
    {
        QTest::addColumn<TRichEdit98::ScrollBars>("bars");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("horizontal");

        // The horizontal bar follows the setting alone: it stays with wrapping on, when there is
        // nothing to scroll sideways, and it does not appear in the vertical setting with wrapping
        // off.
        QTest::newRow("both") << TRichEdit98::ScrollBars::Both << false << true;
        QTest::newRow("both, wrapped") << TRichEdit98::ScrollBars::Both << true << true;
        QTest::newRow("vertical") << TRichEdit98::ScrollBars::Vertical << false << false;
        QTest::newRow("vertical, wrapped") << TRichEdit98::ScrollBars::Vertical << true << false;
    }

    // The bars stay as set, whatever the text needs, through wrapping and a new text.
    void scrollBarsStay()
    {
        QFETCH(TRichEdit98::ScrollBars, bars);
        QFETCH(bool, wrap);
        QFETCH(bool, horizontal);
        const auto edit = shownEdit();
        const QAbstractScrollArea *area = scrollArea(*edit);
        edit->buffer().setText("short");
        // Evaluated anew on each call, since the waits below repeat it until the layout has
        // settled.
        const auto shown = [&] {
            return area->horizontalScrollBar()->isVisible() == horizontal
                   && area->verticalScrollBar()->isVisible();
        };
        edit->setScrollBars(bars);
        edit->setWordWrap(wrap);
        QCOMPARE(edit->scrollBars(), bars);
        QTRY_VERIFY(shown());
        edit->loadFile(writeFile(m_dir.filePath("bars.txt"), "x\r\n"));
        QTRY_VERIFY(shown());
        // Wrapping is switched the other way, so every row sees both a change of text and a change
        // of wrapping.
        edit->setWordWrap(!wrap);
        QTRY_VERIFY(shown());
    }

    // Typing that makes a line wider than any before widens the bar with the paint of the
    // key, not by a timer after it: only the paint and the events it posts run here. At the
    // start of the line, so that the view does not scroll with the caret (which widens the
    // bar at once anyway).
    void typingWidensTheBarWithItsPaint()
    {
        const auto edit = shownEdit();
        QAbstractScrollArea *area = scrollArea(*edit);
        const QScrollBar *bar = area->horizontalScrollBar();
        edit->buffer().setText(QString("word ").repeated(100));
        edit->setSelStart(0);
        // The first width may be worked out with a delay, so the starting value is read once the
        // bar has a range.
        QTRY_VERIFY(bar->maximum() > 0);
        const int widest = bar->maximum();

        // More than the bar's room beyond the widest line.
        QTest::keyClicks(control(*edit), QString(40, 'x'));
        // repaint() paints at once where update() would wait, and sendPostedEvents() does not run
        // timers. A bar widened by a timer would still have its old maximum at the check.
        area->viewport()->repaint();
        QCoreApplication::sendPostedEvents();
        QVERIFY(bar->maximum() > widest);
    }

    void selectionBar_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("selected");

        QTest::newRow("on: whole line") << true << "first line\n";
        QTest::newRow("off: just the caret") << false << "";
    }

    void selectionBar()
    {
        QFETCH(bool, show);
        const auto edit = shownEdit();
        // The bar is on in a new control, so the "off" row really changes something.
        QVERIFY(edit->showSelectionBar());
        edit->setShowSelectionBar(show);
        QCOMPARE(edit->showSelectionBar(), show);
        edit->buffer().setText("first line\nsecond line");
        int mouseDowns = 0;
        connect(edit.get(), &TRichEdit98::mouseDown, this, [&] { ++mouseDowns; });
        // The point is in the first line close to the left edge: inside the bar when it is shown,
        // where a click selects the line with its break, and beside the text when it is not, where
        // it just sets the caret.
        QTest::mouseClick(scrollArea(*edit)->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(mouseDowns, 1);
        QTEST(edit->selText(), "selected");
    }

    // A line as long as allowed in a text with mixed breaks still opens.
    void longestLineOpens()
    {
        // Exactly 16 * 1024 * 1024 = 16777216 bytes in the line. One more is refused, as a row of
        // loadErrors shows.
        const QByteArray bytes = "a\r\n" + QByteArray(16 * 1024 * 1024, 'y') + "\nb";
        TRichEdit98 edit;
        // Marking links would lay the line out, which takes seconds.
        edit.setAutoUrlDetect(false);
        const TextFormat format = edit.loadFile(writeFile(m_dir.filePath("longest.txt"), bytes));
        QVERIFY(format.mixedBreaks);
        QCOMPARE(edit.buffer().fileContent(format), bytes);
    }

    void loadErrors_data()
    {
        // A row holds a function that makes the file and returns its path. It runs in the test
        // function, so a pipe or socket exists just for its own row, not from the moment the table
        // is built.
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("message");

        QTest::newRow("missing") << Setup([](const QTemporaryDir &dir) {
            return dir.filePath("missing.txt");
        }) << "Cannot open file %1";
        // Whatever looked at the name before may have seen a regular file there.
        QTest::newRow("folder") << Setup([](const QTemporaryDir &dir) {
            return dir.path();
        }) << "Cannot open \"%1\": it is a folder, not a regular file.";
        QTest::newRow("named pipe without a writer") << Setup([](const QTemporaryDir &dir) {
            return makeNamedPipe(dir.filePath("pipe"));
        }) << "Cannot open \"%1\": it is a named pipe, not a regular file.";
        QTest::newRow("device") << Setup([](const QTemporaryDir &) {
            return QString("/dev/null");
        }) << "Cannot open \"%1\": it is a device, not a regular file.";
        // Captures this in order to keep the socket in m_socket, where it lives until cleanup().
        QTest::newRow("socket") << Setup([this](const QTemporaryDir &dir) {
            m_socket = std::make_unique<BoundSocket>(dir.filePath("socket"));
            return m_socket->path();
        }) << "Cannot open \"%1\": it is a socket, not a regular file.";
        // Sparse: takes no disk space, and must never be read into memory.
        QTest::newRow("3 GB") << Setup([](const QTemporaryDir &dir) {
            QFile file(dir.filePath("huge.txt"));
            // 3LL << 30 is 3221225472 bytes; the LL is needed because the value does not fit a
            // 32-bit int. The function has to return a path, so it cannot use QFAIL and stops the
            // program instead.
            if (!file.open(QIODevice::WriteOnly) || !file.resize(3LL << 30))
                qFatal("cannot make the sparse file");
            return file.fileName();
        }) << "The file \"%1\" is too large to open.";
        // A text with mixed breaks keeps its CRs, so its lines reach the control whole: one
        // it would need eight times its length to show is refused.
        QTest::newRow("mixed breaks, a long line") << Setup([](const QTemporaryDir &dir) {
            // The long line has 16777217 bytes, one over the limit, and the LF after it makes the
            // breaks mixed with the CR LF of the others.
            return writeFile(dir.filePath("long.txt"), QByteArray("short\r\n").repeated(1000)
                                                           + QByteArray(16 * 1024 * 1024 + 1, 'x')
                                                           + "\nend\r\n");
        }) << "The file \"%1\" cannot be opened: a line in it is longer than 16 MB.";
    }

    void loadErrors()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, message);
        const QString fileName = setup(m_dir);
        // A load that waits for a writer goes on (and fails) instead of hanging.
        std::optional<PipeUnblocker> unblocker;
        // The helper lives to the end of the test, so it covers the load below. The other rows do
        // without it.
        if (isNamedPipe(fileName))
            unblocker.emplace(fileName);
        TRichEdit98 edit;
        // Characters of two bytes, so that byte offsets and positions differ in the text that has
        // to survive the failed load.
        const QString before = "k\u00E9\u00E9p\nm\u00E9\n";
        edit.loadFile(writeFile(m_dir.filePath("before.txt"), before.toUtf8()));
        // The peak only ever grows, so the difference to a later reading is what the load added to
        // it, even if the memory has been given back since.
        const qint64 peakBefore = peakResidentKb();
        try {
            edit.loadFile(fileName);
            // Reached if the load throws nothing. QFAIL returns from the test, so a load that
            // succeeds cannot pass.
            QFAIL("no error");
        } catch (const QuillnoteError &error) {
            QCOMPARE(error.message(), message.arg(fileName));
        }
        // Both figures are in kB, so the limit is 256 MB, far below the 3 GB of the sparse file.
        QVERIFY(peakResidentKb() - peakBefore < 256 * 1024);
        QCOMPARE(edit.buffer().text(), before);
        // Its positions count its characters still, as those of a text of several bytes.
        edit.setSelStart(6);
        QCOMPARE(edit.caretLine(), 1);
        QCOMPARE(edit.caretColumn(), 1);
        QCOMPARE(edit.selStart(), qint64(6));
    }

    void saveError()
    {
        TRichEdit98 edit;
        edit.buffer().setText("abc");
        edit.setModified(true);
        // The folder does not exist, so the file cannot be created whatever the rights of the user
        // are.
        const QString fileName = m_dir.filePath("no such folder/out.txt");
        try {
            edit.saveFile(fileName, TextFormat());
            QFAIL("no error");
        } catch (const QuillnoteError &error) {
            // Just the start is compared, as the rest of the message is not fixed here.
            QVERIFY2(error.message().startsWith("The file \"" + fileName + "\" could not be written"),
                     qPrintable(error.message()));
        }
        // A failed save must leave the flag set, or the text could be dropped as if it were on
        // disk.
        QVERIFY(edit.isModified());
    }

    // A character 1252 cannot hold makes the file UTF-8, and it stays so; also when it comes
    // only after the first pieces of a large file.
    void savedFormatFollowsTheText_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        // The whole file changes its encoding, not just the new character: the FC and DF of the
        // letters before become two bytes each, and CE A9 is the added omega.
        QTest::newRow("small") << QByteArray("Gr\xFC\xDF" "e\r\n")
                               << QByteArray("Gr\xC3\xBC\xC3\x9F" "e\r\n\xCE\xA9");
        // The text before the omega is longer than one piece in either encoding, so what was
        // already encoded as Windows-1252 when it is met has to be done again.
        QTest::newRow("large") << largeFile("\r\n", true)
                               << largeFile("\r\n", false) + "\xCE\xA9";
    }

    void savedFormatFollowsTheText()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        TRichEdit98 edit;
        const TextFormat format = edit.loadFile(writeFile(m_dir.filePath("latin.txt"), before));
        QCOMPARE(format.encoding, TextEncoding::Windows1252);
        edit.setSelStart(edit.buffer().length());
        edit.setSelText("\u03A9");
        QCOMPARE(edit.buffer().fileContent(format), after);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The break kind stays CR LF; the encoding alone changes.
        QCOMPARE(edit.saveFile(m_dir.filePath("latin.txt"), format),
                 (TextFormat{TextEncoding::Utf8, LineBreak::CrLf}));
        QCOMPARE(readFile(m_dir.filePath("latin.txt")), after);
    }

    // A case conversion is one undo step among the typed ones, taken back and done again by
    // the control's own keys as by its operations; the text is unchanged again after Undo.
    void caseConversionUndoneByKeys()
    {
        const auto edit = shownEdit();
        const auto keys = [](TRichEdit98 &edit) { return edit.focusProxy(); };
        edit->buffer().setText("abc Def");
        // The caret goes to the end, so the typed x is a step of its own before the conversion.
        edit->setSelStart(7);
        QTest::keyClick(keys(*edit), Qt::Key_X);
        edit->selectAll();
        edit->convertSelectionCase(true);
        QCOMPARE(edit->buffer().text(), "ABC DEFX");
        // The converted text stays selected in full, all 8 characters, so that a second conversion
        // could follow.
        QCOMPARE(edit->selLength(), qint64(8));
        QVERIFY(edit->isModified());
        QTest::keyClick(keys(*edit), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->buffer().text(), "abc Defx");
        QTest::keyClick(keys(*edit), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->buffer().text(), "abc Def");
        // Two undos have led back to the text as it was set, so the flag goes out again.
        QVERIFY(!edit->isModified());
        QTest::keyClick(keys(*edit), Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(keys(*edit), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(edit->buffer().text(), "ABC DEFX");
        edit->selectAll();
        edit->convertSelectionCase(false);
        // The result differs from "abc Defx", which had a capital D. Undo therefore has to put
        // back the stored text and cannot just convert the case the other way.
        QCOMPARE(edit->buffer().text(), "abc defx");
        edit->undo();
        QCOMPARE(edit->buffer().text(), "ABC DEFX");
        edit->undo();
        QCOMPARE(edit->buffer().text(), "abc Defx");
    }

    // Characters beyond 16 bits are one position to a screen reader too, words included.
    void accessibleWordsAfterCharactersBeyond16Bits()
    {
        const auto edit = shownEdit();
        edit->buffer().setText(QString::fromUtf8("😀 one 😀😀 two"));
        QAccessibleTextInterface *text =
            QAccessible::queryAccessibleInterface(control(*edit))->textInterface();
        // One for each of the three emoji, four spaces... the words and spaces make up the other
        // 9, so 12 in all; the QString holds 15 units.
        QCOMPARE(text->characterCount(), 12);
        int start = -1;
        int end = -1;
        // The word "one" is at 2 to 4, with the end given as the position after it. In 16-bit
        // units it would start at 3.
        QCOMPARE(text->textAtOffset(3, QAccessible::WordBoundary, &start, &end), "one");
        QCOMPARE(start, 2);
        QCOMPARE(end, 5);
        QCOMPARE(text->textAtOffset(9, QAccessible::WordBoundary, &start, &end), "two");
        QCOMPARE(start, 9);
        QCOMPARE(end, 12);
        // The two emoji stand side by side at 6 and 7. Asking for one must give the whole
        // character, not half of its surrogate pair and not both emoji.
        QCOMPARE(text->textAtOffset(6, QAccessible::CharBoundary, &start, &end),
                 QString::fromUtf8("😀"));
        QCOMPARE(start, 6);
        QCOMPARE(end, 7);
    }

    // A NUL reaches a screen reader as the sign for one, so that the text goes on after it
    // (the text goes over D-Bus as a string, which would end there).
    void accessibleTextGoesOnAfterANul()
    {
        const auto edit = shownEdit();
        // The length is given because the string would otherwise end at the NUL: 3 + 1 + 3 + 1 + 5
        // = 13.
        edit->buffer().setText(QString::fromUtf8("one\0two\nthree", 13));
        QAccessibleTextInterface *text =
            QAccessible::queryAccessibleInterface(control(*edit))->textInterface();
        QCOMPARE(text->characterCount(), 13);
        // One sign takes the place of one character, so the positions behind it do not move.
        QCOMPARE(text->text(0, 13), QString::fromUtf8("one\u2400two\nthree"));
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(5, QAccessible::LineBoundary, &start, &end),
                 QString::fromUtf8("one\u2400two\n"));
        // The first line is 7 characters and its break, so it ends at 8; the NUL does not cut it
        // short.
        QCOMPARE(end, 8);
    }

    // What a screen reader reads: the control's text in the same positions as the
    // control's own operations.
    void accessibleText()
    {
        const auto edit = shownEdit();
        // The lines start at 0, 8 and 17 and the length is 21. Position 11 is the t of "three".
        edit->buffer().setText("one two\n\u00E4\u00F6 three\nlast");
        edit->setSelStart(11);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control(*edit));
        QVERIFY(accessible);
        QAccessibleTextInterface *text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), edit->buffer().length());
        QCOMPARE(text->cursorPosition(), 11);
        // The end is not included: 8 and 9 are the two umlauts.
        QCOMPARE(text->text(8, 10), "\u00E4\u00F6");
        int start = -1;
        int end = -1;
        // A line is reported with its break, hence the end at 17, where the next line starts.
        QCOMPARE(text->textAtOffset(11, QAccessible::LineBoundary, &start, &end),
                 "\u00E4\u00F6 three\n");
        QCOMPARE(start, 8);
        QCOMPARE(end, 17);
        QCOMPARE(text->textAtOffset(12, QAccessible::WordBoundary, &start, &end), "three");
        QCOMPARE(start, 11);
        QCOMPARE(text->textAfterOffset(12, QAccessible::LineBoundary, &start, &end), "last");
        QCOMPARE(text->textBeforeOffset(12, QAccessible::LineBoundary, &start, &end),
                 "one two\n");
        // Selecting through the interface has to show in the control and read back the same. The
        // first argument is the index of the selection, and 7 is the position after "two".
        text->setSelection(0, 4, 7);
        QCOMPARE(edit->selText(), "two");
        int selStart = -1;
        int selEnd = -1;
        text->selection(0, &selStart, &selEnd);
        QCOMPARE(selStart, 4);
        QCOMPARE(selEnd, 7);
    }
};

// Makes the QApplication that widgets need and runs the slots of the class. The moc output is
// included below because a class with Q_OBJECT is defined in this source and not in a header; it
// has to come after the class.
QTEST_MAIN(TestRichEdit)
#include "tst_richedit.moc"
