/*
 * Checks link detection at two levels: which byte ranges findLinks() picks out of a plain text,
 * and what a TRichEdit98 on the screen does with links. The widget tests build an editor with
 * shownEdit(), change or scroll it, let it repaint or run events, and then read the marks back
 * through isLinkAt(). Mouse tests turn a text position into a viewport point, so they need the
 * character to be on the screen first. Expected positions are computed from the same text with
 * indexOf(), not written as numbers.
 */
#include "text/LinkDetector.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

#include "ShownEdit.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Turns the ranges into the bytes they cover, so a data row can name its links as text. The start
// and length of a range are byte offsets into the UTF-8 text, not character counts.
QList<QByteArray> linkTexts(const QByteArray &text)
{
    QList<QByteArray> texts;
    for (const LinkRange &link : findLinks(text))
        texts.append(text.mid(link.start, link.length));
    return texts;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data", so the
// columns declared there have to match the names and types that QFETCH reads.
class TestLinks : public QObject
{
    Q_OBJECT

private:
    static QWidget *viewport(const TRichEdit98 &edit)
    {
        // The text is drawn and the mouse handled in the viewport of the scroll area that is the
        // editor's focus proxy, so mouse events go there and not to the outer widget.
        return qobject_cast<QAbstractScrollArea *>(edit.focusProxy())->viewport();
    }

    // The middle of a character on the screen, in the viewport's coordinates.
    static QPoint pointOf(const TRichEdit98 &edit, int position)
    {
        QAccessibleInterface *accessible =
            QAccessible::queryAccessibleInterface(edit.focusProxy());
        const QRect rect = accessible->textInterface()->characterRect(position);
        // characterRect() answers in screen coordinates, while QTest's mouse functions expect
        // those of the widget they are given.
        return viewport(edit)->mapFromGlobal(rect.center());
    }

    // The positions of the text that are links, as runs "start+length".
    static QStringList linkRuns(const TRichEdit98 &edit)
    {
        QStringList runs;
        for (int position = 0; position < edit.buffer().length(); ++position) {
            if (!edit.isLinkAt(position))
                continue;
            int end = position;
            while (end < edit.buffer().length() && edit.isLinkAt(end))
                ++end;
            runs.append(QString("%1+%2").arg(position).arg(end - position));
            // The loop's own ++position then steps over the character at end, which was just found
            // to be no link or lies past the text. Two links with nothing between them would come
            // out as one run.
            position = end;
        }
        return runs;
    }

    // The link's characters, and none around it, are marked.
    static bool marked(const TRichEdit98 &edit, const QString &text, const QString &link)
    {
        const int start = int(text.indexOf(link));
        const int end = start + int(link.size());
        for (int position = start; position < end; ++position) {
            if (!edit.isLinkAt(position))
                return false;
        }
        return !edit.isLinkAt(start - 1) && !edit.isLinkAt(end);
    }

    static QString runOf(const QString &text, const QString &link)
    {
        // QString indexes serve as editor positions here, which holds because the texts passed in
        // are ASCII: one character is one byte and one UTF-16 unit.
        return QString("%1+%2").arg(text.indexOf(link)).arg(link.size());
    }

private slots:
    void findLinks_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QByteArray>>("links");
        using L = QList<QByteArray>;

        QTest::newRow("http") << QByteArray("see http://example.org/a?b=1&c#d now")
                              << L{"http://example.org/a?b=1&c#d"};
        // The scheme is matched whatever its case, and the link keeps the spelling of the text.
        QTest::newRow("https, upper case") << QByteArray("HTTPS://EXAMPLE.ORG/X")
                                           << L{"HTTPS://EXAMPLE.ORG/X"};
        QTest::newRow("ftp") << QByteArray("get ftp://ftp.example.org/pub/f.tgz")
                             << L{"ftp://ftp.example.org/pub/f.tgz"};
        QTest::newRow("mailto") << QByteArray("write mailto:someone@example.org")
                                << L{"mailto:someone@example.org"};
        QTest::newRow("file") << QByteArray("open file:///home/user/a.txt")
                              << L{"file:///home/user/a.txt"};
        QTest::newRow("news") << QByteArray("read news:comp.lang.c today")
                              << L{"news:comp.lang.c"};
        QTest::newRow("nntp") << QByteArray("nntp://news.example.org/comp.lang.c")
                              << L{"nntp://news.example.org/comp.lang.c"};
        QTest::newRow("telnet") << QByteArray("telnet://bbs.example.org:23")
                                << L{"telnet://bbs.example.org:23"};
        QTest::newRow("gopher") << QByteArray("Gopher://gopher.example.org/1/")
                                << L{"Gopher://gopher.example.org/1/"};
        QTest::newRow("wais") << QByteArray("wais://wais.example.org/db")
                              << L{"wais://wais.example.org/db"};
        QTest::newRow("prospero") << QByteArray("prospero://host.example.org/x")
                                  << L{"prospero://host.example.org/x"};
        QTest::newRow("e-mail") << QByteArray("mail first.last+tag@mail.example.co.uk please")
                                << L{"first.last+tag@mail.example.co.uk"};
        QTest::newRow("www") << QByteArray("go to www.example.com/path today")
                             << L{"www.example.com/path"};

        QTest::newRow("sentence end") << QByteArray("Visit http://example.org/x.")
                                      << L{"http://example.org/x"};
        QTest::newRow("comma, semicolon, colon")
            << QByteArray("www.a.org, www.b.org; www.c.org: mail@d.org,")
            << L{"www.a.org", "www.b.org", "www.c.org", "mail@d.org"};
        // Trailing marks are dropped as a group: the five characters "?!..." go, the slash before
        // them stays.
        QTest::newRow("several marks") << QByteArray("really http://a.org/?!...")
                                       << L{"http://a.org/"};
        QTest::newRow("in parentheses") << QByteArray("(see http://a.org/x)")
                                        << L{"http://a.org/x"};
        QTest::newRow("parentheses of its own")
            << QByteArray("http://example.org/wiki/Foo_(bar) is")
            << L{"http://example.org/wiki/Foo_(bar)"};
        // Closing parentheses are weighed against opening ones inside the link: the one after
        // "bar" has its partner and stays, the next one belongs to the sentence and goes with the
        // full stop.
        QTest::newRow("own parentheses, then sentence")
            << QByteArray("(http://example.org/Foo_(bar)).")
            << L{"http://example.org/Foo_(bar)"};
        QTest::newRow("start and end of line") << QByteArray("http://a.org mid www.b.org")
                                               << L{"http://a.org", "www.b.org"};
        QTest::newRow("two on a line") << QByteArray("x user@a.org y https://b.org/z")
                                       << L{"user@a.org", "https://b.org/z"};
        QTest::newRow("lines") << QByteArray("one http://a.org\nwww.b.org\r\nend")
                               << L{"http://a.org", "www.b.org"};
        QTest::newRow("angle brackets and quotes")
            << QByteArray("<http://a.org/x> \"www.b.org\"\twww.c.org")
            << L{"http://a.org/x", "www.b.org", "www.c.org"};
        // The bytes C2 A0 are one no-break space in UTF-8; it ends the link as a blank does, and
        // neither byte may be left on the link.
        QTest::newRow("no-break space") << QByteArray("www.a.org\xC2\xA0next")
                                        << L{"www.a.org"};
        // The literal is split before the last "e" because a hex escape takes every hex digit that
        // follows: "\x9Fe" would be read as one oversized escape.
        QTest::newRow("non-ASCII") << QByteArray("an m\xC3\xBCller@example.de und "
                                                 "http://example.de/stra\xC3\x9F" "e")
                                   << L{"m\xC3\xBCller@example.de",
                                        "http://example.de/stra\xC3\x9F" "e"};

        QTest::newRow("scheme alone") << QByteArray("http: and https:// and mailto:") << L{};
        // A scheme counts only where a word starts; the "http" after the "x" must not be picked up
        // on its own.
        QTest::newRow("scheme inside a word") << QByteArray("xhttp://a.org") << L{};
        QTest::newRow("no host") << QByteArray("mail@ and @example.org") << L{};
        QTest::newRow("host without dot") << QByteArray("root@localhost") << L{};
        QTest::newRow("www without dot") << QByteArray("www wwwexample.com www.") << L{};
        QTest::newRow("plain words") << QByteArray("Hello, world: file and news.") << L{};
    }

    void findLinks()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<QByteArray>, links);
        // Whole lists are compared, so an extra link, a missing one or a wrong order fails as well
        // as a wrong boundary.
        QCOMPARE(linkTexts(text), links);
    }

    // Lines come into view, change, and detection goes off and on: the marks follow.
    void marksFollowTheText()
    {
        const QString text = "plain words\nsee http://example.org/page here\nend";
        const auto edit = shownEdit(text);
        // The link starts at 16, after the 12 characters of the first line and "see ", and is 23
        // long, so the run is "16+23".
        QCOMPARE(linkRuns(*edit), QStringList{runOf(text, "http://example.org/page")});

        edit->setAutoUrlDetect(false);
        // Read with no repaint in between: switching detection has to clear the marks, and below
        // set them again, by itself.
        QCOMPARE(linkRuns(*edit), QStringList());
        edit->setAutoUrlDetect(true);
        QCOMPARE(linkRuns(*edit), QStringList{runOf(text, "http://example.org/page")});

        // A blank typed into the link cuts it short; typing completes an address.
        edit->setFocus();
        edit->setSelStart(text.indexOf("/page"));
        QTest::keyClick(edit->focusProxy(), Qt::Key_Space);
        edit->setSelStart(edit->buffer().length());
        QTest::keyClicks(edit->focusProxy(), " me@example");
        edit->repaintNow();
        // Taken before ".org" is typed. The address is no link yet, as its host has no dot, and
        // the first link has shrunk from "16+23" to "16+18".
        const QString typed = edit->buffer().text();
        QCOMPARE(linkRuns(*edit), QStringList{runOf(typed, "http://example.org")});
        QTest::keyClicks(edit->focusProxy(), ".org");
        edit->repaintNow();
        // The older text still serves for the first link, since typing at the end moves nothing
        // before it. The new one is "50+14". The parentheses around the list keep the macro from
        // splitting it at the comma between its items.
        QCOMPARE(linkRuns(*edit), (QStringList{runOf(typed, "http://example.org"),
                                               runOf(edit->buffer().text(), "me@example.org")}));
    }

    // Only what is on the screen is examined: a link far below is found once scrolled to,
    // and so is one far along a long line, wrapped or not.
    void marksWhatIsShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrap");

        const QString far = "www.far.example.org";
        QTest::newRow("many lines")
            << "www.near.example.org\n" + QString("words\n").repeated(5000) + far << false;
        // 20000 times "word " puts the far link some 100000 characters along a single line.
        const QString longLine = "www.near.example.org " + QString("word ").repeated(20000) + far;
        QTest::newRow("long line") << longLine << false;
        QTest::newRow("long line, wrapped") << longLine << true;
    }

    void marksWhatIsShown()
    {
        QFETCH(QString, text);
        QFETCH(bool, wrap);
        const auto edit = shownEdit(QString());
        edit->setWordWrap(wrap);
        edit->buffer().setText(text);
        edit->repaintNow();
        QVERIFY(marked(*edit, text, "www.near.example.org"));
        // Shows that the far link was left unexamined, so the mark found after the scroll must
        // come from the scroll.
        QVERIFY(!edit->isLinkAt(text.indexOf("www.far")));
        // Moving the caret to the end is what scrolls the far link into view.
        edit->setSelStart(edit->buffer().length());
        edit->repaintNow();
        QVERIFY(marked(*edit, text, "www.far.example.org"));
    }

    // Lines that come into view without a scroll, as the lines above unwrap or the control
    // grows, get their marks.
    void linesComingIntoView_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unwrap");

        // The first of the six breaks ends the long line, so the link is on the seventh line.
        // Wrapped, the 10000 characters above push it off the screen; unwrapped, they take one
        // row.
        QTest::newRow("unwrapped")
            << QString("word ").repeated(2000) + QString("\n").repeated(6) + "www.example.org"
            << true;
        QTest::newRow("grown") << QString("line\n").repeated(40) + "www.example.org" << false;
    }

    void linesComingIntoView()
    {
        QFETCH(QString, text);
        QFETCH(bool, unwrap);
        const auto edit = shownEdit(QString());
        edit->setWordWrap(unwrap);
        edit->buffer().setText(text);
        edit->repaintNow();
        // Switched on again, detection marks only what is on the screen now.
        edit->setAutoUrlDetect(false);
        edit->setAutoUrlDetect(true);
        // The link must start out of view and unmarked, or the check at the end would pass without
        // any line coming into view.
        QVERIFY(!edit->isLinkAt(text.indexOf("www")));
        if (unwrap)
            edit->setWordWrap(false);
        else
            edit->resize(400, 1000);
        // No repaintNow() here: the marks have to arrive through the events that follow the
        // unwrapping or the resize, which QTRY_VERIFY processes while it waits.
        QTRY_VERIFY(marked(*edit, text, "www.example.org"));
    }

    // A click on a link reports its text as written; a click elsewhere, a drag, a click
    // with detection off or with another button reports nothing.
    void clickOpensLinks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("detect");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("drag");
        QTest::addColumn<QString>("url");

        // The text has a second closing parenthesis after this link, so the reported address also
        // shows that the link ends at its own one.
        QTest::newRow("link") << "Www.Example.org/A(1)" << true << Qt::LeftButton << false
                              << "Www.Example.org/A(1)";
        QTest::newRow("second of two") << "u@example.org" << true << Qt::LeftButton << false
                                       << "u@example.org";
        QTest::newRow("plain text") << "words" << true << Qt::LeftButton << false << QString();
        QTest::newRow("detection off") << "Www.Example.org/A(1)" << false << Qt::LeftButton
                                       << false << QString();
        QTest::newRow("right button") << "Www.Example.org/A(1)" << true << Qt::RightButton
                                      << false << QString();
        QTest::newRow("drag") << "Www.Example.org/A(1)" << true << Qt::LeftButton << true
                              << QString();
    }

    void clickOpensLinks()
    {
        QFETCH(QString, target);
        QFETCH(bool, detect);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, drag);
        QFETCH(QString, url);

        const QString text = "some words (Www.Example.org/A(1)), u@example.org.\nnext";
        const auto edit = shownEdit(text);
        edit->setReadOnly(true);
        edit->setAutoUrlDetect(detect);
        QSignalSpy clicked(edit.get(), &TRichEdit98::urlClicked);
        // Two characters in, to hit the inside of the target and not its edge. For the first link
        // that is position 14.
        const int at = int(text.indexOf(target)) + 2;
        const QPoint point = pointOf(*edit, at);
        if (drag) {
            QTest::mousePress(viewport(*edit), button, {}, point);
            // Six characters on is position 20, still inside the link that spans 12 to 31: press
            // and release on the same link are no click once the pointer has moved between them.
            QTest::mouseMove(viewport(*edit), pointOf(*edit, at + 6));
            QTest::mouseRelease(viewport(*edit), button, {}, pointOf(*edit, at + 6));
        } else {
            QTest::mouseClick(viewport(*edit), button, {}, point);
        }
        if (url.isEmpty()) {
            // Gives a signal sent late the time to arrive; counting at once could miss it and pass
            // wrongly.
            QTest::qWait(20);
            QCOMPARE(clicked.count(), 0);
        } else {
            QTRY_COMPARE(clicked.count(), 1);
            QCOMPARE(clicked.first().first().toString(), url);
        }
    }

    // The pointer turns into a hand over a link.
    void handOverLinks()
    {
        const QString text = "words www.example.org";
        const auto edit = shownEdit(text);
        // Starts over plain text, so that the hand seen later is a change and not the shape the
        // pointer had from the beginning.
        QTest::mouseMove(viewport(*edit), pointOf(*edit, 2));
        QCOMPARE(viewport(*edit)->cursor().shape(), Qt::IBeamCursor);
        QTest::mouseMove(viewport(*edit), pointOf(*edit, int(text.indexOf("www")) + 3));
        QCOMPARE(viewport(*edit)->cursor().shape(), Qt::PointingHandCursor);
    }

    // Marking links is no change of the text.
    void marksAreNoChange()
    {
        const auto edit = shownEdit(QString("www.example.org\n").repeated(200));
        // Connected after the text is in place, so filling the editor is not counted, while
        // marking the lines the next scroll reveals is.
        QSignalSpy changed(edit.get(), &TRichEdit98::changed);
        edit->setSelStart(edit->buffer().length());
        edit->repaintNow();
        QTest::qWait(20);
        QCOMPARE(changed.count(), 0);
        // Marked anew as detection comes back on, and painted.
        edit->setAutoUrlDetect(false);
        edit->setAutoUrlDetect(true);
        // Several rounds of painting and events, so that a notification put off until later would
        // still be counted.
        for (int round = 0; round < 3; ++round) {
            edit->repaintNow();
            QCoreApplication::processEvents();
        }
        // Proves that marking took place, without which zero changes would mean nothing. The text
        // ends with a break, so five back from its end is the dot before the last "org".
        QVERIFY(edit->isLinkAt(edit->buffer().length() - 5));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!edit->isModified());
    }
};

// These tests show widgets and send them events, which takes the application object that
// QTEST_MAIN creates and QTEST_APPLESS_MAIN does not.
QTEST_MAIN(TestLinks)
#include "tst_links.moc"
