#pragma once

#include "text/TextMatcher.h"

#include <QString>

#include <functional>
#include <optional>

class EditorBuffer;
class Replacements;

/// Searches through the text of a buffer: positions given and returned in characters, the
/// text read as it is held, without a copy, in pieces of a few megabytes.
class BufferSearch
{
public:
    explicit BufferSearch(const EditorBuffer &buffer) : m_buffer(buffer) {}

    /// The position of the first occurrence of `text` at or after `from`, or -1. Without
    /// `matchCase` only the ASCII letters match in either case. The text is searched in pieces
    /// of a few megabytes; `between(searched, total)`, in bytes, runs before each if given,
    /// and when it returns false the search stops and returns nothing.
    std::optional<qint64> find(const QString &text, qint64 from, bool matchCase,
                               const std::function<bool(qint64, qint64)> &between = {}) const;

    /// A search through the text in characters: the first hit of `matcher` that starts at or
    /// after `from` and ends by `to`, or with `backward` the last one that starts before
    /// `from`. The hit (and where a regular expression gave up) in characters; the
    /// replacement as bytes of this text. `between(searched, total)` as for find().
    SearchResult search(const TextMatcher &matcher, qint64 from, qint64 to, bool backward,
                        const std::function<bool(qint64, qint64)> &between = {},
                        bool withReplacement = false) const;
    /// Every hit of `matcher` in the characters [from, to], with its replacement, for Replace
    /// All; the outcome as for TextMatcher::findAll.
    SearchResult replacements(const TextMatcher &matcher, qint64 from, qint64 to,
                              Replacements &found,
                              const std::function<bool(qint64, qint64)> &between = {}) const;

private:
    const EditorBuffer &m_buffer;
};
