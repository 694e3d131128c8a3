#pragma once

#include "text/TextSearch.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

class RegexMatcher;

/// What a search found: the hit, and its replacement when asked for; for `Failed`, where in
/// the text the regular expression gave up.
struct SearchResult
{
    SearchOutcome outcome = SearchOutcome::NotFound;
    TextHit hit;
    QByteArray replacement;
};

/// A search request made ready to run over the UTF-8 text of a document, in bytes: plain
/// text (ASCII letters folded without Match case, found only inside a line) or a regular
/// expression (see RegexMatcher), whole words or not. Long searches go in pieces: `text()`
/// gives the text afresh before each, and `between(searched, total)`, if given, runs before
/// each; when it returns false the search stops, `Cancelled`.
class TextMatcher
{
public:
    using TextSource = std::function<QByteArrayView()>;
    using Between = std::function<bool(qsizetype, qsizetype)>;

    /// `literalBreaks`: the text holds CR LF and CR as they are (a file of mixed breaks).
    TextMatcher(const SearchRequest &request, bool literalBreaks);
    ~TextMatcher();
    TextMatcher(const TextMatcher &) = delete;
    TextMatcher &operator=(const TextMatcher &) = delete;

    /// False for an empty text or an invalid regular expression.
    bool isValid() const { return !m_request.text.isEmpty() && m_error.isEmpty(); }
    /// Why a regular expression does not compile, for the user.
    QString errorText() const { return m_error; }

    /// The first hit that starts in [from, to] and ends by `to`; with its replacement when
    /// `withReplacement`.
    SearchResult findNext(const TextSource &text, qsizetype from, qsizetype to,
                          const Between &between = {}, bool withReplacement = false) const;
    /// The last hit that starts in [lowest, before) and ends by `to`.
    SearchResult findPrevious(const TextSource &text, qsizetype before, qsizetype lowest,
                              qsizetype to, const Between &between = {}) const;
    /// Every hit in [from, to] as Replace All takes them, one after the other (the next looked
    /// for from the end of one, an empty one never twice at the same place), with the bytes
    /// that replace it. `Found` when the text was searched through, whatever it held.
    using HitTaker = std::function<void(const TextHit &hit, QByteArrayView replacement)>;
    SearchResult findAll(const TextSource &text, qsizetype from, qsizetype to,
                         const HitTaker &take, const Between &between = {}) const;

private:
    SearchResult plainNext(const TextSource &text, qsizetype from, qsizetype to,
                           const Between &between) const;
    SearchResult plainPrevious(const TextSource &text, qsizetype before, qsizetype lowest,
                               qsizetype to, const Between &between) const;
    bool isHit(QByteArrayView text, qsizetype start) const;

    SearchRequest m_request;
    QByteArray m_needle;
    QByteArray m_replacement;
    std::unique_ptr<RegexMatcher> m_regex;
    QString m_error;
};
