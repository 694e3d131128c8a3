#include "LinkDetector.h"

#include <algorithm>
#include <iterator>

namespace {

// The text under examination, counting every look at its bytes: each byte is looked at a
// few times at most, whatever the text, and the fuzz test holds detection to that.
class Text
{
public:
    explicit Text(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype size() const { return m_bytes.size(); }

    char operator[](qsizetype at) const
    {
        ++m_looked;
        return m_bytes[at];
    }

    // What is done with a slice may look at all of it, twice.
    QByteArrayView sliced(qsizetype start, qsizetype length) const
    {
        m_looked += 2 * length;
        return m_bytes.sliced(start, length);
    }

    qsizetype looked() const { return m_looked; }

private:
    QByteArrayView m_bytes;
    mutable qsizetype m_looked = 0;
};

const QByteArrayView schemes[] = {
    "http:", "https:", "ftp:", "mailto:", "file:", "news:",
    "nntp:", "telnet:", "gopher:", "wais:", "prospero:",
};

bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool startsWithNoCase(const Text &text, qsizetype at, QByteArrayView prefix)
{
    if (text.size() - at < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (lower(text[at + i]) != prefix[i])
            return false;
    }
    return true;
}

// The no-break space, in UTF-8, separates words like a blank.
bool isNoBreakSpace(const Text &text, qsizetype at)
{
    return at + 1 < text.size() && text[at] == '\xC2' && text[at + 1] == '\xA0';
}

bool endsUrl(const Text &text, qsizetype at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    return c <= ' ' || c == 0x7F || c == '<' || c == '>' || c == '"' || isNoBreakSpace(text, at);
}

// A scheme or "www." starts a link only at the start of a word: "xhttp:" is no URL.
bool atWordStart(const Text &text, qsizetype at)
{
    if (at == 0)
        return true;
    const char c = text[at - 1];
    return !isAsciiAlnum(c) && c != '.' && c != '@' && c != '-' && c != '_' && c != '+';
}

bool isLocalPartChar(char c)
{
    return isAsciiAlnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-'
           || static_cast<unsigned char>(c) >= 0x80;
}

bool isHostChar(char c)
{
    return isAsciiAlnum(c) || c == '.' || c == '-' || static_cast<unsigned char>(c) >= 0x80;
}

// Drops what reads as the end of the sentence around the link. The parentheses are counted
// once: counting them again for each one dropped made a run of them cost its square.
qsizetype trimmedEnd(const Text &text, qsizetype start, qsizetype end)
{
    const QByteArrayView link = text.sliced(start, end - start);
    const qsizetype opened = link.count('(');
    qsizetype closed = link.count(')');
    while (end > start) {
        const char c = text[end - 1];
        if (c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?') {
            --end;
        } else if (c == ')' && opened < closed) {
            --closed;
            --end;
        } else {
            break;
        }
    }
    return end;
}

qsizetype urlEnd(const Text &text, qsizetype start)
{
    qsizetype end = start;
    while (end < text.size() && !endsUrl(text, end))
        ++end;
    return trimmedEnd(text, start, end);
}

// The length of the link starting at `at` with a scheme or "www.", or 0.
qsizetype schemeLinkAt(const Text &text, qsizetype at)
{
    if (!atWordStart(text, at) || !isAsciiAlnum(text[at]))
        return 0;
    qsizetype prefix = 0;
    if (startsWithNoCase(text, at, "www.")) {
        prefix = 4;
    } else {
        const auto scheme = std::find_if(std::begin(schemes), std::end(schemes),
                                         [&](QByteArrayView s) {
                                             return startsWithNoCase(text, at, s);
                                         });
        if (scheme == std::end(schemes))
            return 0;
        prefix = scheme->size();
    }
    const qsizetype end = urlEnd(text, at);
    // Something beyond the scheme and its slashes, or beyond "www.".
    qsizetype rest = at + prefix;
    while (rest < end && text[rest] == '/')
        ++rest;
    return rest < end ? end - at : 0;
}

// The e-mail address around the "@" at `at`, starting no earlier than `from`.
LinkRange mailLinkAround(const Text &text, qsizetype at, qsizetype from)
{
    qsizetype start = at;
    while (start > from && isLocalPartChar(text[start - 1]))
        --start;
    while (start < at && text[start] == '.')
        ++start;
    qsizetype end = at + 1;
    while (end < text.size() && isHostChar(text[end]))
        ++end;
    while (end > at + 1 && (text[end - 1] == '.' || text[end - 1] == '-'))
        --end;
    const QByteArrayView host = text.sliced(at + 1, end - at - 1);
    const qsizetype dot = host.lastIndexOf('.');
    if (start == at || dot <= 0 || dot + 1 == host.size() || host.contains(".."))
        return {};
    return {start, end - start};
}

} // namespace

QList<LinkRange> findLinks(QByteArrayView bytes, qsizetype *looked)
{
    const Text text(bytes);
    QList<LinkRange> links;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '@') {
            const LinkRange mail = mailLinkAround(text, i, from);
            if (mail.length > 0) {
                links.append(mail);
                from = mail.start + mail.length;
                i = from - 1;
            }
        } else if (const qsizetype length = schemeLinkAt(text, i); length > 0) {
            links.append({i, length});
            from = i + length;
            i = from - 1;
        }
    }
    if (looked)
        *looked = text.looked();
    return links;
}
