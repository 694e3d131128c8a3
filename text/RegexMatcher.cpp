/*
 * Runs a regular expression over UTF-8 text in windows, so that only a part of a large text is
 * held as UTF-16 at a time, and expands replacement texts from its matches. visit walks the
 * windows forwards or backwards; each one is converted into a Subject, matched by scanRange, and
 * its hits are turned back into byte offsets for the visitor. Positions in a Window count bytes of
 * the whole text, those in scanRange and scanLines count UTF-16 units of the subject. A pattern
 * that names no line break has its hits kept within single lines.
 */
#include "RegexMatcher.h"

#include "text/Utf8Step.h"

#include <QStringView>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A window of whole lines is about this long; a line longer than `longLineBytes` is cut
// into windows of this size.
constexpr qsizetype windowBytes = 1024 * 1024;
// A break is looked for this far past the usual end of a window, so a window of whole lines can
// grow to about 5 MiB before it is cut inside a line instead.
constexpr qsizetype longLineBytes = 4 * 1024 * 1024;
// The text before a window that lookbehinds and `\b` see, when the window starts in a line.
constexpr qsizetype leadInBytes = 256;
// How far a hit may reach beyond a window cut inside a line, and beyond a window of a
// pattern that holds line breaks.
constexpr qsizetype reachBytes = 64 * 1024;
constexpr qsizetype spanBytes = 1024 * 1024;
// The converted window keeps a byte position every so many bytes, so that finding the
// bytes of a hit walks no further.
constexpr qsizetype checkpointBytes = 4096;

// Whether the pattern itself names a break, as a character or as \n, \r or \R. An escape is taken
// as a pair, so an escaped backslash followed by "n" does not count. Classes such as \s or [^x]
// can match a break too but do not count either: scanRange keeps their hits within a line.
bool holdsLineBreak(const QString &pattern)
{
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\n' || c == u'\r')
            return true;
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar escaped = pattern[++i];
            if (escaped == u'n' || escaped == u'r' || escaped == u'R')
                return true;
        }
    }
    return false;
}

} // namespace

// One step of a scan. The subject is what gets converted and matched; it may begin before
// matchFrom and end after mainEnd, so that the expression sees the surroundings of a hit. Only the
// part from matchFrom to mainEnd yields hits, and neighbouring windows share no position there, so
// none is reported twice.
struct RegexMatcher::Window
{
    qsizetype subjectStart = 0;
    qsizetype subjectEnd = 0;
    // Hits start at matchFrom or later, and before mainEnd (or at it, when inclusive).
    qsizetype matchFrom = 0;
    qsizetype mainEnd = 0;
    bool mainEndInclusive = false;
    // The subject ends where no line ends: a hit that reaches its end is not sure.
    bool cutEnd = false;
    // Where the next window's hits start; -1 after the last one.
    qsizetype next = -1;
};

/// The bytes of a window as UTF-16, every break as "\n", and the way back from UTF-16
/// positions to bytes. Text of ASCII alone (and lines ending in LF) maps one to one.
class RegexMatcher::Subject
{
public:
    Subject(QByteArrayView bytes, bool literalBreaks)
        : m_bytes(bytes), m_literalBreaks(literalBreaks), m_text(QString::fromUtf8(bytes))
    {
        // Equal sizes mean that every byte became one unit, so positions need no translation. A CR
        // that counts as a break rules this out even when it stands alone, because it still has to
        // become "\n" in the text.
        m_identity = m_text.size() == bytes.size() && !(literalBreaks && bytes.contains('\r'));
        if (!m_identity)
            decode();
    }

    const QString &text() const { return m_text; }

    qsizetype unitOf(qsizetype byte) const
    {
        if (m_identity)
            return byte;
        // The last checkpoint at or before the byte, then on by single characters. The first
        // checkpoint is at 0, so there is one to step back to.
        auto point = std::upper_bound(m_points.begin(), m_points.end(), byte,
                                      [](qsizetype b, const Point &p) { return b < p.byte; });
        Point at = *(point - 1);
        while (at.byte < byte)
            advance(at);
        return at.unit;
    }

    // The reverse of unitOf, over the same checkpoints, as bytes and units both only grow. With
    // literal breaks, "é", CR, LF, "x" are bytes 0 to 4 but units 0 to 2: unit 2 walks over two
    // bytes for "é" and two for the pair, and gives byte 4.
    qsizetype byteOf(qsizetype unit) const
    {
        if (m_identity)
            return unit;
        auto point = std::upper_bound(m_points.begin(), m_points.end(), unit,
                                      [](qsizetype u, const Point &p) { return u < p.unit; });
        Point at = *(point - 1);
        while (at.unit < unit)
            advance(at);
        return at.byte;
    }

private:
    struct Point
    {
        qsizetype byte = 0;
        qsizetype unit = 0;
    };

    // One character on: its bytes and its UTF-16 units, as decode() counts them.
    void advance(Point &at) const
    {
        const char c = m_bytes[at.byte];
        if (m_literalBreaks && c == '\r') {
            at.byte += at.byte + 1 < m_bytes.size() && m_bytes[at.byte + 1] == '\n' ? 2 : 1;
            ++at.unit;
            return;
        }
        const Utf8Character character = utf8CharacterAt(m_bytes, at.byte);
        at.byte += character.bytes;
        at.unit += character.code > 0xFFFF ? 2 : 1;
    }

    // Builds the text again with advance() as the only measure of a character, so that unit
    // positions in it agree with what unitOf and byteOf count later. The text starts as long as
    // the bytes, which is enough since a character takes no more units than bytes, and is cut to
    // the units used at the end.
    void decode()
    {
        m_text.resize(m_bytes.size());
        QChar *out = m_text.data();
        Point at;
        qsizetype nextPoint = 0;
        while (at.byte < m_bytes.size()) {
            // A checkpoint falls on the first character that starts at or after the due byte, so
            // it is never inside a character or a CR LF pair.
            if (at.byte >= nextPoint) {
                m_points.push_back(at);
                nextPoint = at.byte + checkpointBytes;
            }
            const char c = m_bytes[at.byte];
            const Point before = at;
            advance(at);
            if (m_literalBreaks && c == '\r') {
                out[before.unit] = u'\n';
                continue;
            }
            const char32_t code = utf8CharacterAt(m_bytes, before.byte).code;
            if (code > 0xFFFF) {
                out[before.unit] = QChar::highSurrogate(code);
                out[before.unit + 1] = QChar::lowSurrogate(code);
            } else {
                out[before.unit] = QChar(char16_t(code));
            }
        }
        m_points.push_back(at);
        m_text.truncate(at.unit);
    }

    QByteArrayView m_bytes;
    bool m_literalBreaks;
    QString m_text;
    bool m_identity = true;
    std::vector<Point> m_points;
};

RegexMatcher::RegexMatcher(const QString &pattern, bool matchCase, bool wholeWord,
                           bool literalBreaks)
    : m_literalBreaks(literalBreaks), m_spansLines(holdsLineBreak(pattern))
{
    QRegularExpression::PatternOptions options =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    // The bare pattern is compiled before it is wrapped: "a)(b" is an error by itself, but inside
    // the group below its parentheses would pair up and be accepted. The added groups capture
    // nothing, so the pattern's own groups keep their numbers.
    m_expression = QRegularExpression(pattern, options);
    if (m_expression.isValid() && wholeWord) {
        // Neither end inside a word: before the hit no word character, or it begins with none;
        // the same after it.
        m_expression = QRegularExpression(QStringLiteral("(?:(?<!\\w)|(?!\\w))(?:%1)(?:(?<!\\w)|(?!\\w))")
                                              .arg(pattern),
                                          options);
    }
    if (!m_expression.isValid()) {
        // The error is taken from the bare pattern where that one is wrong, so that the position
        // counts in what was typed. If only the wrapped form fails, its offset includes the added
        // text and is held to the pattern's length.
        const QRegularExpression own(pattern, options);
        const QRegularExpression &wrong = own.isValid() ? m_expression : own;
        m_error = QStringLiteral("Invalid regular expression: %1 (at character %2).")
                      .arg(wrong.errorString())
                      .arg(std::min(wrong.patternErrorOffset(), pattern.size()) + 1);
        return;
    }
    m_expression.optimize();
}

// The first break in the bytes from `from` up to, but not including, `limit`, or -1. Without
// literal breaks a CR is an ordinary character. Once an LF is found, a CR matters only before it,
// so the second search stops there.
qsizetype RegexMatcher::firstBreak(QByteArrayView text, qsizetype from, qsizetype limit) const
{
    if (from >= limit)
        return -1;
    const char *start = text.data() + from;
    const auto *lf = static_cast<const char *>(std::memchr(start, '\n', size_t(limit - from)));
    qsizetype found = lf ? lf - text.data() : -1;
    if (m_literalBreaks) {
        const qsizetype crLimit = found >= 0 ? found : limit;
        if (const auto *cr = static_cast<const char *>(std::memchr(start, '\r', size_t(crLimit - from))))
            found = cr - text.data();
    }
    return found;
}

// Searches backwards from `from`, itself not included, down to `limit`, which is the lower bound
// here and must not exceed `from`.
qsizetype RegexMatcher::lastBreak(QByteArrayView text, qsizetype from, qsizetype limit) const
{
    const QByteArrayView part = text.sliced(limit, from - limit);
    qsizetype found = part.lastIndexOf('\n');
    if (m_literalBreaks)
        found = std::max(found, part.lastIndexOf('\r'));
    return found < 0 ? -1 : limit + found;
}

namespace {

// A place that cuts neither a character nor a CR LF pair.
qsizetype characterBoundary(QByteArrayView text, qsizetype at)
{
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    if (at > 0 && at < text.size() && text[at] == '\n' && text[at - 1] == '\r')
        --at;
    return at;
}

} // namespace

// Chooses how much text around a window's main part is converted. At the front it goes back to the
// start of the line, or 256 bytes at the most: from 1000 with a break at 900 the subject starts at
// 901, with no break since 744 it starts at 744. That lead-in also keeps `^` from matching at a
// window start that lies inside a line.
void RegexMatcher::setSubject(QByteArrayView text, Window &window, qsizetype mainStart,
                              qsizetype reachFrom, qsizetype to) const
{
    const qsizetype back = std::max<qsizetype>(0, mainStart - leadInBytes);
    const qsizetype lineStart = lastBreak(text, mainStart, back);
    window.subjectStart = lineStart >= 0 ? lineStart + 1
                          : back == 0    ? 0
                                         : characterBoundary(text, back);
    if (m_spansLines) {
        const qsizetype end = std::min(reachFrom + spanBytes, to);
        window.subjectEnd = end == to ? to : characterBoundary(text, end);
        window.cutEnd = window.subjectEnd < to;
        return;
    }
    window.cutEnd = false;
    // The main part already ends at a line's end or at the end of the range, so `$` holds there
    // and nothing beyond it can lengthen a hit.
    if (reachFrom >= to || isBreak(text[reachFrom])) {
        window.subjectEnd = reachFrom;
        return;
    }
    const qsizetype limit = std::min(reachFrom + reachBytes, to);
    const qsizetype lineEnd = firstBreak(text, reachFrom, limit);
    window.subjectEnd = lineEnd >= 0 ? lineEnd : limit == to ? to : characterBoundary(text, limit);
    window.cutEnd = lineEnd < 0 && limit < to;
}

RegexMatcher::Window RegexMatcher::forwardWindow(QByteArrayView text, qsizetype from,
                                                 const Scan &scan) const
{
    Window window;
    window.matchFrom = from;
    const qsizetype end = std::min(from + windowBytes, scan.before);
    // The window is stretched to the first break at or after its usual end, so that lines stay
    // whole where they can.
    const qsizetype lineEnd =
        end >= scan.before ? -1 : firstBreak(text, end, std::min(end + longLineBytes, scan.before));
    if (lineEnd >= 0) {
        // The place of the break itself still belongs to this window, for an empty hit at the end
        // of the line. The next window starts after the break, or after both bytes of a CR LF.
        window.mainEnd = lineEnd;
        window.mainEndInclusive = true;
        const bool crLf = text[lineEnd] == '\r' && lineEnd + 1 < text.size() && text[lineEnd + 1] == '\n';
        window.next = lineEnd + (crLf ? 2 : 1);
    } else if (end >= scan.before || end + longLineBytes >= scan.before) {
        // No break was found, but what is left is short enough to be taken whole as the last
        // window.
        window.mainEnd = scan.before;
        window.mainEndInclusive = scan.atBefore;
    } else {
        // A cut inside a line leaves its position to the next window: the end is not inclusive
        // here, and the next window's hits start at that very byte.
        window.mainEnd = characterBoundary(text, end);
        window.next = window.mainEnd;
    }
    setSubject(text, window, from, window.mainEnd, scan.to);
    return window;
}

// Mirrors forwardWindow: the start moves back to the beginning of a line. Only the first window,
// which ends at the end of the range, can include its end; the end of each later one is where the
// window before it started, and is already covered.
RegexMatcher::Window RegexMatcher::backwardWindow(QByteArrayView text, qsizetype before,
                                                  const Scan &scan) const
{
    Window window;
    qsizetype start = std::max(scan.from, before - windowBytes);
    if (start > scan.from) {
        const qsizetype limit = std::max(scan.from, start - longLineBytes);
        const qsizetype lineStart = lastBreak(text, start, limit);
        start = lineStart >= 0 ? lineStart + 1 : limit == scan.from ? scan.from
                                                                    : characterBoundary(text, start);
    }
    window.matchFrom = start;
    window.mainEnd = before;
    window.mainEndInclusive = before == scan.before && scan.atBefore;
    window.next = start > scan.from ? start : -1;
    setSubject(text, window, start, before, scan.to);
    return window;
}

SearchOutcome RegexMatcher::visit(const std::function<QByteArrayView()> &text, const Scan &scan,
                                  bool backward, const Visitor &visitor,
                                  const std::function<bool(qsizetype, qsizetype)> &between,
                                  qsizetype &failedAt) const
{
    bool visited = false;
    // One after the other, a hit never starts inside the one before, also where a hit of a
    // pattern across lines reaches into the next window.
    qsizetype lastEnd = -1;
    const Visitor counted = [&](const TextHit &hit, const QRegularExpressionMatch &match) {
        // A hit from 100 to 150 in a window that ends at 120 makes a hit at 120 in the next one
        // void. Returning true skips it without stopping the scan; a hit that starts right at 150
        // counts.
        if (!scan.overlapping && hit.start < lastEnd)
            return true;
        lastEnd = hit.end();
        visited = true;
        return visitor(hit, match);
    };
    const qsizetype total = scan.before - scan.from;
    for (qsizetype at = backward ? scan.before : scan.from; at >= 0;) {
        if (between && !between(backward ? scan.before - at : at - scan.from, total))
            return SearchOutcome::Cancelled;
        // The view is fetched again for each window, after `between` has run, so none is kept
        // across that call. The offsets in `scan` are not adjusted, so they have to stay right for
        // what `text` returns.
        const QByteArrayView bytes = text();
        const Window window = backward ? backwardWindow(bytes, at, scan) : forwardWindow(bytes, at, scan);
        switch (scanWindow(bytes, window, scan.overlapping, counted, failedAt)) {
        case RangeEnd::Stopped:
            return SearchOutcome::Found;
        case RangeEnd::Failed:
            return SearchOutcome::Failed;
        case RangeEnd::Exhausted:
        case RangeEnd::PastMain:
            break;
        }
        // Backwards, the last hit of the latest window that has any is the one.
        if (backward && visited)
            return SearchOutcome::Found;
        at = window.next;
        // `next` can lie one byte past `before` when that splits a CR LF pair. When it equals
        // `before`, one more window is worth trying only if a hit may start there, such as an
        // empty one after a final break.
        if (!backward && (at > scan.before || (at == scan.before && !scan.atBefore)))
            break;
    }
    return visited ? SearchOutcome::Found : SearchOutcome::NotFound;
}

RegexMatcher::RangeEnd RegexMatcher::scanWindow(QByteArrayView text, const Window &window,
                                                bool overlapping, const Visitor &visitor,
                                                qsizetype &failedAt) const
{
    Subject subject(text.sliced(window.subjectStart, window.subjectEnd - window.subjectStart),
                    m_literalBreaks);
    // Matching starts behind the lead-in, which stays in the subject so that lookbehinds can see
    // it.
    const qsizetype from = subject.unitOf(window.matchFrom - window.subjectStart);
    return scanRange(subject, 0, subject.text().size(), from, window, overlapping, false, visitor,
                     failedAt);
}

// Matches over `length` units of the subject from `base`, from `pos` in them. A hit that
// runs across a line break, where the pattern holds none, is looked for again in its line
// alone; where PCRE2 gives up on the whole range, each line is tried alone.
RegexMatcher::RangeEnd RegexMatcher::scanRange(Subject &subject, qsizetype base, qsizetype length,
                                               qsizetype pos, const Window &window,
                                               bool overlapping, bool oneLine,
                                               const Visitor &visitor, qsizetype &failedAt) const
{
    const QStringView view = QStringView(subject.text()).sliced(base, length);
    const bool linesApart = !oneLine && !m_spansLines;
    while (pos <= length) {
        const QRegularExpressionMatch match = m_expression.match(view, pos);
        if (!match.isValid()) {
            // Picks up at the position reached, so hits already handed to the visitor are not
            // found again. For a single line, or a pattern across lines, there is nothing smaller
            // to fall back to, and the scan fails with the byte it had come to.
            if (linesApart)
                return scanLines(subject, base + pos, window, overlapping, visitor, failedAt);
            failedAt = window.subjectStart + subject.byteOf(base + pos);
            return RangeEnd::Failed;
        }
        if (!match.hasMatch())
            return RangeEnd::Exhausted;
        const qsizetype s = match.capturedStart();
        const qsizetype e = match.capturedEnd();
        // With [^x]+ on "ab\ncd" the first hit is all five characters. The line it starts in is
        // scanned alone and gives "ab", then matching goes on at position 3 and gives "cd". The
        // inner call has `oneLine` set, so it does not split again.
        if (linesApart && view.sliced(s, e - s).contains(u'\n')) {
            // The test for 0 is needed because lastIndexOf takes -1 as the last character and
            // would search the whole view.
            const qsizetype lineStart = s == 0 ? 0 : view.lastIndexOf(u'\n', s - 1) + 1;
            qsizetype lineEnd = view.indexOf(u'\n', s);
            if (lineEnd < 0)
                lineEnd = length;
            const RangeEnd end = scanRange(subject, base + lineStart, lineEnd - lineStart,
                                           s - lineStart, window, overlapping, true, visitor,
                                           failedAt);
            if (end != RangeEnd::Exhausted)
                return end;
            pos = lineEnd + 1;
            continue;
        }
        const qsizetype start = window.subjectStart + subject.byteOf(base + s);
        // Hits come in rising order, so the first one past the main part ends this window.
        if (start > window.mainEnd || (start == window.mainEnd && !window.mainEndInclusive))
            return RangeEnd::PastMain;
        if (window.cutEnd && base + e == subject.text().size())
            return RangeEnd::PastMain;
        const qsizetype end = window.subjectStart + subject.byteOf(base + e);
        if (!visitor({start, end - start}, match))
            return RangeEnd::Stopped;
        // An empty hit has to move on by a character or it would be found forever, and overlapping
        // hits do the same: "aa" in "aaa" is then found at 0 and at 1. A surrogate pair is stepped
        // over whole. After an empty hit at the very end, `pos` exceeds `length` and the loop
        // ends.
        const qsizetype step = s + 1 < length && view[s].isHighSurrogate() ? 2 : 1;
        pos = overlapping || e == s ? s + step : e;
    }
    return RangeEnd::Exhausted;
}

// Tries the lines one at a time from the one that holds `pos`, so that the expression has less
// text to work through in each attempt. A line on which it still gives up ends the scan as failed.
RegexMatcher::RangeEnd RegexMatcher::scanLines(Subject &subject, qsizetype pos, const Window &window,
                                               bool overlapping, const Visitor &visitor,
                                               qsizetype &failedAt) const
{
    const QStringView all(subject.text());
    // The bound is inclusive so that the empty line after a final break is tried too.
    for (qsizetype lineStart = pos == 0 ? 0 : all.lastIndexOf(u'\n', pos - 1) + 1;
         lineStart <= all.size();) {
        qsizetype lineEnd = all.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = all.size();
        // Only the first line can start before `pos`; the others are matched from their beginning.
        const RangeEnd end = scanRange(subject, lineStart, lineEnd - lineStart,
                                       std::max(pos, lineStart) - lineStart, window, overlapping,
                                       true, visitor, failedAt);
        if (end != RangeEnd::Exhausted)
            return end;
        lineStart = lineEnd + 1;
    }
    return RangeEnd::Exhausted;
}

// Builds the text that replaces a hit: \1, $1 and ${1} stand for groups, with 0 for the whole hit,
// and a group that took no part adds nothing. A backslash takes a single digit, so \12 is group 1
// and "2". Other escapes it does not know stay as written, backslash included.
QByteArray RegexMatcher::expand(const QString &replacement, const QRegularExpressionMatch &match)
{
    const int groups = match.regularExpression().captureCount();
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        const QChar next = i + 1 < replacement.size() ? replacement[i + 1] : QChar();
        if (c == u'\\' && !next.isNull()) {
            ++i;
            if (next.isDigit())
                out += match.capturedView(next.digitValue());
            else if (next == u'n')
                out += u'\n';
            else if (next == u't')
                out += u'\t';
            else if (next == u'\\' || next == u'$')
                out += next;
            else
                out += QStringView(replacement).sliced(i - 1, 2);
        } else if (c == u'$' && next == u'$') {
            out += u'$';
            ++i;
        } else if (c == u'$' && next == u'{' && replacement.indexOf(u'}', i + 2) > i + 2) {
            // Braces set the number apart from a digit after it, as in ${1}2. If they hold no
            // number, only the "$" is written here and the rest follows as ordinary text.
            const qsizetype close = replacement.indexOf(u'}', i + 2);
            bool number = false;
            const int group = QStringView(replacement).sliced(i + 2, close - i - 2).toInt(&number);
            if (!number) {
                out += c;
                continue;
            }
            out += match.capturedView(group);
            i = close;
        } else if (c == u'$' && next.isDigit()) {
            int group = next.digitValue();
            ++i;
            // Two digits where there are that many groups: $12 is group 12, else group 1 and "2".
            if (i + 1 < replacement.size() && replacement[i + 1].isDigit()
                && group * 10 + replacement[i + 1].digitValue() <= groups) {
                group = group * 10 + replacement[++i].digitValue();
            }
            out += match.capturedView(group);
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}
