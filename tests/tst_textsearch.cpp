/*
 * Checks searching and replacing through TextMatcher and Replacements with Qt's data-driven tests.
 * Each row builds a Request with plain(), regex() or replacing(), and the slot of the same name
 * turns it into a matcher and runs it over a byte array handed in as a callable that returns a
 * view. Positions and lengths are byte offsets, so a two-byte letter counts as two. Further tests
 * compare regex hits with plain hits on texts of several megabytes, and cover invalid patterns,
 * runaway patterns, cancelling and the whole-word rule on its own.
 */
#include "text/TextMatcher.h"
#include "text/TextReplace.h"
#include "text/TextSearch.h"

#include <QTest>

#include <optional>

namespace {

// A short form of SearchRequest that fits in a test row. The helpers below fill it by position
// with braces, so a change in the order of the fields silently changes what the two neighbouring
// bools mean.
struct Request
{
    QString text;
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;
    QString replacement;

    // Copies field by field into the type the matcher takes; a field added above has no effect on
    // the tests until it is copied here as well.
    SearchRequest request() const
    {
        SearchRequest r;
        r.text = text;
        r.matchCase = matchCase;
        r.wholeWord = wholeWord;
        r.regularExpression = regex;
        r.replacement = replacement;
        return r;
    }
};

// Ignores case unless told otherwise, while regex() below matches case by default; a row that
// leaves the argument out gets a different rule from each helper.
Request plain(const QString &text, bool matchCase = false, bool wholeWord = false)
{
    return {text, matchCase, wholeWord, false, {}};
}

Request regex(const QString &text, bool matchCase = true, bool wholeWord = false)
{
    return {text, matchCase, wholeWord, true, {}};
}

// Takes the request by value, so the change is made on a copy and the calls nest, as in
// replacing(plain("the"), "a dog").
Request replacing(Request request, const QString &replacement)
{
    request.replacement = replacement;
    return request;
}

// Every hit replaced; the count of hits, or nothing when the search did not get through.
std::optional<int> replaceAll(QByteArray &text, const Request &request, bool literal,
                              qsizetype from = 0, qsizetype to = -1)
{
    // The text is changed in place only after a search that got through. A search with no hits
    // must also end as Found here: the row "none" expects a count of 0, not an empty optional.
    const TextMatcher matcher(request.request(), literal);
    // The source and the slices taken for each hit are views into this copy, so it has to stay
    // unchanged until both rewrites are done.
    const QByteArray before = text;
    Replacements replacements;
    const SearchResult result = matcher.findAll(
        [&before] { return QByteArrayView(before); }, from, to < 0 ? before.size() : to,
        [&](const TextHit &hit, QByteArrayView replacement) {
            // Stores the hit's start with both the old and the new bytes; the old ones are what
            // makes the inversion below possible.
            replacements.append(hit.start, QByteArrayView(before).sliced(hit.start, hit.length),
                                replacement);
        });
    if (result.outcome != SearchOutcome::Found)
        return std::nullopt;
    // With nothing to replace, rewrite() is left out and the text stays as it was.
    text = replacements.isEmpty() ? before
                                  : replacements.rewrite(before, 0, 0, replacements.count());
    // Inverted, the same replacements take the new text back.
    replacements.invert();
    // Rewrites the new text with the inverted list. For "the cat the" this starts from "a dog cat
    // a dog" and has to end at "the cat the" again.
    const QByteArray back = replacements.isEmpty()
                                ? text
                                : replacements.rewrite(text, 0, 0, replacements.count());
    // No row expects a negative count, so a failed way back shows up as a wrong count in the
    // calling test.
    if (back != before)
        return -1;
    return int(replacements.count());
}

} // namespace

// Lets a Request travel through QVariant, which addColumn and QFETCH need. It has to stand at
// global scope, after the complete type and before the first use as a column.
Q_DECLARE_METATYPE(Request)

/// The search and replace of the text layer, on UTF-8 bytes as the editor holds them.
class TestTextSearch : public QObject
{
    Q_OBJECT

private slots:
    void findNext_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("literal"); // CR LF and CR held as they are
        QTest::addColumn<Request>("request");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to"); // -1: the end
        // A start of -1 means that no hit is expected; the length of such a row is not looked at.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");

        QTest::newRow("plain") << QByteArray("xx abc") << false << plain("abc") << 0 << -1 << 3 << 3;
        QTest::newRow("plain, match case") << QByteArray("ABC abc") << false << plain("abc", true)
                                           << 0 << -1 << 4 << 3;
        QTest::newRow("plain, any ASCII case") << QByteArray("xaBc") << false << plain("AbC") << 0
                                               << -1 << 1 << 3;
        // The text holds Ä at 0 and ä at 3, each two bytes long. Although case is ignored, the
        // search for ä passes over Ä and is expected at 3.
        QTest::newRow("plain, letters above 127 not folded")
            << QByteArray("\xc3\x84 \xc3\xa4") << false << plain(QString::fromUtf8("ä")) << 0 << -1
            << 3 << 2;
        // The first "cat" starts at 3 inside "concat" with a letter before it, so the search has
        // to go on to the one at 7.
        QTest::newRow("whole word skips a word's inside")
            << QByteArray("concat cat") << false << plain("cat", false, true) << 0 << -1 << 7 << 3;
        QTest::newRow("whole word at the text's start and end")
            << QByteArray("cat") << false << plain("cat", false, true) << 0 << -1 << 0 << 3;
        QTest::newRow("whole word, none") << QByteArray("scatter") << false
                                          << plain("cat", false, true) << 0 << -1 << -1 << 0;
        // The literal is split because a hex escape takes in every hex digit that follows, and the
        // c and a of "cat" are such digits. The letter fills bytes 0 and 1, so the "cat" at 2 has
        // a word character before it and the next one starts at 6.
        QTest::newRow("whole word, a letter beyond ASCII before")
            << QByteArray("\xc3\xa4" "cat cat") << false << plain("cat", false, true) << 0 << -1
            << 6 << 3;
        // The b before the hit is a word character, but the hit itself begins with a blank, so
        // there is a word border between them and the hit counts.
        QTest::newRow("whole word, the hit's own blank end")
            << QByteArray("ab c") << false << plain(" c", false, true) << 0 << -1 << 2 << 2;
        QTest::newRow("whole word, digits are word characters")
            << QByteArray("x1 x") << false << plain("x", false, true) << 0 << -1 << 3 << 1;
        QTest::newRow("plain, not across a line break") << QByteArray("ab\ncd") << false
                                                        << plain("b\nc") << 0 << -1 << -1 << 0;
        QTest::newRow("plain in CR LF held as it is") << QByteArray("ab\r\ncd") << true
                                                      << plain("cd") << 0 << -1 << 4 << 2;
        // The hit at 0 starts before the scope, and the one at 4 ends at 7, beyond the limit of 6.
        // The next row moves the limit to 7 and gets that hit, so the end of the scope is
        // exclusive.
        QTest::newRow("plain, the hit must end in the scope")
            << QByteArray("aXa aXa") << false << plain("aXa") << 1 << 6 << -1 << 0;
        QTest::newRow("plain in a scope") << QByteArray("aXa aXa") << false << plain("aXa") << 1
                                          << 7 << 4 << 3;
        // The emoji takes four bytes: a at 0, emoji from 1 to 4, b at 5. The hit is b and the
        // second emoji, which gives a length of 5.
        QTest::newRow("plain beyond 16 bits") << QByteArray("a\xf0\x9f\x98\x80" "b\xf0\x9f\x98\x80")
                                              << false << plain(QString::fromUtf8("b😀")) << 0
                                              << -1 << 5 << 5;

        QTest::newRow("regex groups") << QByteArray("x foo=12;") << false
                                      << regex("(\\w+)=(\\d+)") << 0 << -1 << 2 << 6;
        QTest::newRow("regex any case") << QByteArray("ABC") << false << regex("b", false) << 0
                                        << -1 << 1 << 1;
        // The class \s would match a line feed, yet a pattern that does not name \n itself stays
        // within one line, so b and c on two lines are no hit.
        QTest::newRow("regex, a blank class does not cross a line")
            << QByteArray("ab\ncd") << false << regex("b\\s*c") << 0 << -1 << -1 << 0;
        // The hit is the b at 1 and the blank at 2; it stops before the line feed at 3, which \s*
        // would otherwise take too.
        QTest::newRow("regex, the part inside the line is found")
            << QByteArray("ab \ncd") << false << regex("b\\s*") << 0 << -1 << 1 << 2;
        QTest::newRow("regex holding \\n crosses") << QByteArray("ab\ncd") << false
                                                   << regex("b\\nc") << 0 << -1 << 1 << 3;
        // Position 1 is inside the first line, so the next start of a line is 3, right after the
        // line feed, with an empty hit.
        QTest::newRow("regex ^ is empty, at a line's start")
            << QByteArray("ab\ncd") << false << regex("^") << 1 << -1 << 3 << 0;
        QTest::newRow("regex $ at a line's end") << QByteArray("ab\ncd") << false << regex("$")
                                                 << 0 << -1 << 2 << 0;
        QTest::newRow("regex x* empty at the start") << QByteArray("ab") << false << regex("x*")
                                                     << 0 << -1 << 0 << 0;
        // The start of the search is not taken for the start of a line: the b at 1 still has an a
        // before it.
        QTest::newRow("regex ^ not in mid-line from") << QByteArray("ab") << false << regex("^b")
                                                      << 1 << -1 << -1 << 0;
        // The x lies before the start of the search but has to stay visible to the lookbehind, so
        // the matcher cannot simply cut the text off at that point.
        QTest::newRow("regex lookbehind sees before from")
            << QByteArray("xab") << false << regex("(?<=x)a") << 1 << -1 << 1 << 1;
        QTest::newRow("regex in CR LF held as it is, ^")
            << QByteArray("ab\r\ncd\nef") << true << regex("^c") << 0 << -1 << 4 << 1;
        QTest::newRow("regex in CR LF held as it is, $")
            << QByteArray("ab\r\ncd") << true << regex("b$") << 0 << -1 << 1 << 1;
        // One \n in the pattern covers both bytes of the break: b at 1, CR at 2, LF at 3 and c at
        // 4 make a length of 4.
        QTest::newRow("regex \\n matches a CR LF held as it is")
            << QByteArray("ab\r\ncd") << true << regex("b\\nc") << 0 << -1 << 1 << 4;
        QTest::newRow("regex, a lone CR is a break") << QByteArray("ab\rcd") << true
                                                     << regex("^c") << 0 << -1 << 3 << 1;
        // The dot has to take the whole emoji at 6 to 9 and not its last byte, so the hit with the
        // c at 10 is 5 bytes long.
        QTest::newRow("regex beyond 16 bits") << QByteArray("a\xf0\x9f\x98\x80" "b\xf0\x9f\x98\x80" "c")
                                              << false << regex(".c") << 0 << -1 << 6 << 5;
        QTest::newRow("regex whole word") << QByteArray("cats cat") << false
                                          << regex("cat\\w*|cat", true, true) << 1 << -1 << 5 << 3;
        QTest::newRow("regex, the hit must end in the scope")
            << QByteArray("abc abc") << false << regex("abc") << 1 << 6 << -1 << 0;
        QTest::newRow("regex in an empty text") << QByteArray() << false << regex("^") << 0 << -1
                                                << 0 << 0;
    }

    void findNext()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, literal);
        QFETCH(Request, request);
        QFETCH(int, from);
        QFETCH(int, to);
        const TextMatcher matcher(request.request(), literal);
        QVERIFY2(matcher.isValid(), qPrintable(matcher.errorText()));
        const SearchResult result =
            matcher.findNext([&text] { return QByteArrayView(text); }, from, to < 0 ? text.size() : to);
        // The expected start also decides the expected outcome, so one column serves both checks.
        QFETCH(int, start);
        QCOMPARE(result.outcome, start < 0 ? SearchOutcome::NotFound : SearchOutcome::Found);
        if (start >= 0) {
            QCOMPARE(int(result.hit.start), start);
            // QTEST compares with the named column of the current row, so the length needs no
            // QFETCH of its own.
            QTEST(int(result.hit.length), "length");
        }
    }

    void findPrevious_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Request>("request");
        // The limit applies to where a hit starts, and a hit starting exactly there is left out.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("start");

        // Hits may overlap when searching backwards: "aa" starts at 0, 1 and 2, and the last start
        // below 3 is 2. With a limit of 2 in the next row it is 1.
        QTest::newRow("overlapping, the last before") << QByteArray("aaaa") << plain("aa") << 3 << 2;
        QTest::newRow("overlapping, from a hit") << QByteArray("aaaa") << plain("aa") << 2 << 1;
        QTest::newRow("plain") << QByteArray("ab ab ab") << plain("AB") << 6 << 3;
        QTest::newRow("plain, none before") << QByteArray("ab ab") << plain("ab") << 0 << -1;
        QTest::newRow("plain whole word") << QByteArray("cat scatter") << plain("cat", false, true)
                                          << 11 << 0;
        // Only the start at 1 has to lie below the limit of 2; the hit itself runs on to 4.
        QTest::newRow("plain, a hit may end after before") << QByteArray("xabc") << plain("abc")
                                                           << 2 << 1;
        QTest::newRow("regex") << QByteArray("ab ab ab") << regex("a\\w") << 6 << 3;
        // Lines start at 0, 3 and 6; the last one below 5 is 3.
        QTest::newRow("regex ^") << QByteArray("ab\ncd\nef") << regex("^") << 5 << 3;
        QTest::newRow("regex, none before") << QByteArray("ab") << regex("b") << 1 << -1;
        QTest::newRow("regex overlapping") << QByteArray("aaaa") << regex("aa") << 2 << 1;
    }

    void findPrevious()
    {
        QFETCH(QByteArray, text);
        QFETCH(Request, request);
        QFETCH(int, before);
        const TextMatcher matcher(request.request(), false);
        const SearchResult result = matcher.findPrevious([&text] { return QByteArrayView(text); },
                                                         before, 0, text.size());
        QFETCH(int, start);
        QCOMPARE(result.outcome, start < 0 ? SearchOutcome::NotFound : SearchOutcome::Found);
        if (start >= 0)
            QCOMPARE(int(result.hit.start), start);
    }

    // Replace All's hits and replacements, and the same replacements inverted, which must take
    // the text back byte for byte.
    void replaceAll_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("literal");
        QTest::addColumn<Request>("request");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QByteArray>("replaced");
        QTest::addColumn<int>("count");

        QTest::newRow("plain, longer") << QByteArray("the cat the") << false
                                       << replacing(plain("the"), "a dog") << 0 << -1
                                       << QByteArray("a dog cat a dog") << 2;
        QTest::newRow("plain, any ASCII case") << QByteArray("The THE the") << false
                                               << replacing(plain("the"), "X") << 0 << -1
                                               << QByteArray("X X X") << 3;
        // Replacing goes on behind each hit, so "aaaa" has two hits at 0 and 2, not the three
        // overlapping ones that a backward search can reach.
        QTest::newRow("plain, one after the other") << QByteArray("aaaa") << false
                                                    << replacing(plain("aa"), "b") << 0 << -1
                                                    << QByteArray("bb") << 2;
        // In a plain search the replacement is taken as it stands, so the dollar sign and the
        // backslash end up in the text.
        QTest::newRow("plain, no regex groups") << QByteArray("a") << false
                                                << replacing(plain("a"), "$1\\n") << 0 << -1
                                                << QByteArray("$1\\n") << 1;
        QTest::newRow("whole word") << QByteArray("cat concat cat") << false
                                    << replacing(plain("cat", false, true), "dog") << 0 << -1
                                    << QByteArray("dog concat dog") << 2;
        // Only the middle "aa" lies between 3 and 5; what is outside the scope is kept as it is.
        QTest::newRow("in a selection") << QByteArray("aa aa aa") << false
                                        << replacing(plain("aa"), "b") << 3 << 5
                                        << QByteArray("aa b aa") << 1;
        QTest::newRow("none") << QByteArray("abc") << false << replacing(plain("x"), "y") << 0
                              << -1 << QByteArray("abc") << 0;
        QTest::newRow("regex $n groups") << QByteArray("a=1 b=2") << false
                                         << replacing(regex("(\\w)=(\\d)"), "$2=$1") << 0 << -1
                                         << QByteArray("1=a 2=b") << 2;
        QTest::newRow("regex \\n groups") << QByteArray("abcd") << false
                                          << replacing(regex("(\\w)(\\w)"), "\\2\\1") << 0 << -1
                                          << QByteArray("badc") << 2;
        QTest::newRow("regex ${n}, $$ and \\\\") << QByteArray("ab") << false
                                                 << replacing(regex("(a)"), "${1}$$\\\\") << 0
                                                 << -1 << QByteArray("a$\\b") << 1;
        QTest::newRow("regex \\n and \\t in the replacement")
            << QByteArray("a, b") << false << replacing(regex(", "), "\\n\\t") << 0 << -1
            << QByteArray("a\n\tb") << 1;
        QTest::newRow("regex a missing group is empty") << QByteArray("ab") << false
                                                        << replacing(regex("a"), "[$3]") << 0 << -1
                                                        << QByteArray("[]b") << 1;
        // The text ends with a line feed, but the empty rest behind it gets no prefix, hence two
        // hits and not three.
        QTest::newRow("regex ^ at every line's start")
            << QByteArray("a\nb\n") << false << replacing(regex("^"), "> ") << 0 << -1
            << QByteArray("> a\n> b\n") << 2;
        // The four hits are the x at 0 and empty ones at 1, 2 and 3. The empty hit right behind
        // the x counts as well, which gives the two dashes at the front.
        QTest::newRow("regex x*, empty hits") << QByteArray("xab") << false
                                              << replacing(regex("x*"), "-") << 0 << -1
                                              << QByteArray("--a-b-") << 4;
        // The mark has to go before the CR, not between CR and LF, or the line break would be torn
        // apart.
        QTest::newRow("regex $ in CR LF held as it is")
            << QByteArray("a\r\nb\r\nc") << true << replacing(regex("$"), "!") << 0 << -1
            << QByteArray("a!\r\nb!\r\nc!") << 3;
        QTest::newRow("regex \\n over CR LF held as it is")
            << QByteArray("a\r\nb\r\nc") << true << replacing(regex("b\\n"), "B") << 0 << -1
            << QByteArray("a\r\nBc") << 1;
        QTest::newRow("regex beyond 16 bits") << QByteArray("\xf0\x9f\x98\x80" "a\xf0\x9f\x98\x80")
                                              << false << replacing(regex("(.)a"), "[$1]") << 0
                                              << -1 << QByteArray("[\xf0\x9f\x98\x80]\xf0\x9f\x98\x80")
                                              << 1;
        // The scope from 2 to 8 leaves out the first "ab"; those at 3 and 6 each shrink to their
        // group, b.
        QTest::newRow("regex in a selection") << QByteArray("ab ab ab") << false
                                              << replacing(regex("a(b)"), "$1") << 2 << 8
                                              << QByteArray("ab b b") << 2;
    }

    void replaceAll()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, literal);
        QFETCH(Request, request);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, count);
        // The leading colons pick the free function; without them the name would find this slot.
        // An expected count also confirms the way back, since a failure there returns -1.
        QCOMPARE(::replaceAll(text, request, literal, from, to), std::optional<int>(count));
        QTEST(text, "replaced");
    }

    // A long text goes window after window (about a megabyte of lines, a longer line in
    // windows of its own): a hit on either side of a window's border is found once, forwards,
    // backwards and by Replace All, as plain text finds it.
    void regexWindowsAgreeWithPlainText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QByteArray lines;
        // A needle line comes every 4093 lines, about 69 KB apart, which puts 46 hits into the 3
        // MB of text.
        for (int i = 0; lines.size() < 3 * 1024 * 1024; ++i)
            lines += (i % 4093 == 0 ? "a needle here\n" : "some other words\n");
        QTest::newRow("lines") << lines;
        QByteArray longLine(9 * 1024 * 1024 + 17, 'x');
        // Each needle overwrites six bytes, so the line keeps its length, and the bound keeps the
        // last one inside it. The step is three bytes short of a megabyte, so the hits shift
        // against megabyte borders. Nine fit, and the line after the long one adds a tenth.
        for (qsizetype at = 1000; at + 6 < longLine.size(); at += 1024 * 1024 - 3)
            longLine.replace(at, 6, "needle");
        QTest::newRow("one long line") << longLine + "\nneedle";
    }

    void regexWindowsAgreeWithPlainText()
    {
        QFETCH(QByteArray, text);
        const auto source = [&text] { return QByteArrayView(text); };
        const TextMatcher words(plain("needle").request(), false);
        const TextMatcher pattern(regex("ne+dle").request(), false);
        // The plain search sets the standard; in these texts "ne+dle" can match nothing but
        // "needle", so both lists have to be equal.
        QList<qsizetype> expected;
        words.findAll(source, 0, text.size(), [&](const TextHit &hit, QByteArrayView) {
            expected.append(hit.start);
        });
        // Keeps the comparisons below from passing on lists that are empty or nearly so.
        QVERIFY(expected.size() > 5);
        QList<qsizetype> found;
        QCOMPARE(pattern.findAll(source, 0, text.size(),
                                 [&](const TextHit &hit, QByteArrayView) { found.append(hit.start); })
                     .outcome,
                 SearchOutcome::Found);
        QCOMPARE(found, expected);
        QList<qsizetype> forward;
        // Going on one byte behind the start of the last hit makes sure that the loop advances,
        // and a hit reported twice would show up as an extra entry.
        for (SearchResult r = pattern.findNext(source, 0, text.size());
             r.outcome == SearchOutcome::Found; r = pattern.findNext(source, r.hit.start + 1, text.size()))
            forward.append(r.hit.start);
        QCOMPARE(forward, expected);
        QList<qsizetype> backward;
        // The start of each hit becomes the next limit, which leaves that hit out; prepending
        // turns the falling order into the rising one of the expected list.
        for (SearchResult r = pattern.findPrevious(source, text.size(), 0, text.size());
             r.outcome == SearchOutcome::Found; r = pattern.findPrevious(source, r.hit.start, 0, text.size()))
            backward.prepend(r.hit.start);
        QCOMPARE(backward, expected);
    }

    void invalidPatternSaysWhy()
    {
        // The pattern has four characters, so character 5 is the place just behind its end, where
        // the closing parenthesis is missed.
        const TextMatcher matcher(regex("ab(c").request(), false);
        QVERIFY(!matcher.isValid());
        QCOMPARE(matcher.errorText(),
                 "Invalid regular expression: missing closing parenthesis (at character 5).");
        // A stray closing parenthesis must be refused with whole word switched on too. Only the
        // start of the message is compared, so its reason and position are left open.
        const TextMatcher wrapped(regex("a)b", true, true).request(), false);
        QVERIFY(!wrapped.isValid());
        QVERIFY(wrapped.errorText().startsWith("Invalid regular expression: "));
    }

    // Catastrophic backtracking stops at PCRE2's match limit and says where, never hangs;
    // the lines before it were searched.
    void runawayPatternIsStopped()
    {
        // Sixty letters can be split into ones and twos in a number of ways that grows like the
        // Fibonacci numbers, and the exclamation mark makes $ fail after each of them. The short
        // first line puts the start of this one at 3.
        const QByteArray text = "ok\n" + QByteArray(60, 'a') + "!\nmore";
        const TextMatcher matcher(regex("(a|aa)+$").request(), false);
        const auto source = [&text] { return QByteArrayView(text); };
        const SearchResult next = matcher.findNext(source, 0, text.size());
        QCOMPARE(next.outcome, SearchOutcome::Failed);
        // A failed search uses the hit's start to say where it gave up, here the beginning of the
        // runaway line.
        QCOMPARE(int(next.hit.start), 3);
        int taken = 0;
        QCOMPARE(matcher.findAll(source, 0, text.size(), [&](const TextHit &, QByteArrayView) { ++taken; })
                     .outcome,
                 SearchOutcome::Failed);
    }

    void piecesShowProgressAndCancel()
    {
        // The only hit is at the very end, so the search has to pass through more than nine
        // million bytes first and has reason to report progress.
        const QByteArray text = QByteArray(9 * 1024 * 1024, 'x') + "ab";
        const auto source = [&text] { return QByteArrayView(text); };
        for (const Request &request : {plain("ab"), regex("ab")}) {
            const TextMatcher matcher(request.request(), false);
            int calls = 0;
            const SearchResult cancelled = matcher.findNext(source, 0, text.size(),
                                                            [&](qsizetype done, qsizetype total) {
                                                                // Returning false cancels. The first report is let
                                                                // through and the second one refused; a report with
                                                                // everything done is refused at once.
                                                                return done < total && ++calls < 2;
                                                            });
            QCOMPARE(cancelled.outcome, SearchOutcome::Cancelled);
            // The same matcher is used again after the cancelled search and has to reach the hit,
            // so cancelling leaves nothing behind in it.
            QCOMPARE(matcher.findNext(source, 0, text.size(), [](qsizetype, qsizetype) { return true; })
                         .hit.start,
                     text.size() - 2);
        }
    }

    void wholeWord_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("start");
        // The end is exclusive, as "ab" from 0 to 2 shows.
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("whole");
        QTest::newRow("alone") << QByteArray("ab") << 0 << 2 << true;
        QTest::newRow("word before") << QByteArray("xab") << 1 << 3 << false;
        QTest::newRow("word after") << QByteArray("abx") << 0 << 2 << false;
        QTest::newRow("underscore is a word character") << QByteArray("_ab") << 1 << 3 << false;
        QTest::newRow("punctuation around") << QByteArray("(ab)") << 1 << 3 << true;
        // The range holds only the hyphen. Letters touch it on both sides, but it is no word
        // character itself, so both of its ends are borders.
        QTest::newRow("a non-word end may touch a word") << QByteArray("a-b") << 1 << 2 << true;
        // The four bytes before the hit form one letter, so the character has to be decoded as a
        // whole to be seen as part of a word. The emoji in the next row is just as long but no
        // letter, and there the hit is whole.
        QTest::newRow("letter beyond 16 bits before")
            << QByteArray("\xf0\x9d\x90\x80" "ab") << 4 << 6 << false; // MATHEMATICAL BOLD A
        QTest::newRow("symbol beyond 16 bits before")
            << QByteArray("\xf0\x9f\x98\x80" "ab") << 4 << 6 << true;
    }

    void wholeWord()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QTEST(isWholeWord(text, start, end), "whole");
    }
};

// Supplies a main() without a GUI application, which is enough for tests on bytes. Since the class
// with Q_OBJECT is declared in a source file, the moc output has to be included below it.
QTEST_GUILESS_MAIN(TestTextSearch)

#include "tst_textsearch.moc"
