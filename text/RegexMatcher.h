#pragma once

#include "text/TextSearch.h"

#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>

#include <functional>

/// A regular expression over UTF-8 text without a copy of the whole text: the text is
/// matched in windows of about a megabyte of whole lines (a longer line in windows of its
/// own), each converted to UTF-16 for QRegularExpression. A hit lies inside one line unless
/// the pattern holds a line break (`\n`, `\r`, `\R`); such a hit may reach a megabyte beyond
/// its window. In a line longer than a window, a hit reaches at most 64 KB beyond the window
/// it starts in. Where the text holds CR LF and CR as they are, the expression sees every
/// break as `\n`.
class RegexMatcher
{
public:
    RegexMatcher(const QString &pattern, bool matchCase, bool wholeWord, bool literalBreaks);

    /// Why the pattern does not compile, for the user; empty when it does.
    QString errorText() const { return m_error; }

    /// Called for each hit, in bytes, with its match (groups in UTF-16 of the window); false
    /// stops the scan.
    using Visitor = std::function<bool(const TextHit &, const QRegularExpressionMatch &)>;
    /// Where and how hits are looked for: those starting in [from, before) (or at `before`
    /// too when `atBefore`), ending by `to`; overlapping hits (the next one looked for from
    /// the character after a hit's start) or one after the other (from its end).
    struct Scan
    {
        qsizetype from = 0;
        qsizetype before = 0;
        bool atBefore = true;
        qsizetype to = 0;
        bool overlapping = false;
    };
    /// Visits the hits of `scan` in the text, window after window forward (or backward, each
    /// window still forward), `between(searched, total)` before each.
    SearchOutcome visit(const std::function<QByteArrayView()> &text, const Scan &scan,
                        bool backward, const Visitor &visitor,
                        const std::function<bool(qsizetype, qsizetype)> &between,
                        qsizetype &failedAt) const;

    /// The replacement template with `$1`, `\1`, `${1}`, `\n`, `\t`, `\\`, `$$` made.
    static QByteArray expand(const QString &replacement, const QRegularExpressionMatch &match);

private:
    struct Window;
    class Subject;
    enum class RangeEnd { Exhausted, PastMain, Stopped, Failed };

    Window forwardWindow(QByteArrayView text, qsizetype from, const Scan &scan) const;
    Window backwardWindow(QByteArrayView text, qsizetype before, const Scan &scan) const;
    void setSubject(QByteArrayView text, Window &window, qsizetype mainStart, qsizetype reachFrom,
                    qsizetype to) const;
    RangeEnd scanWindow(QByteArrayView text, const Window &window, bool overlapping,
                        const Visitor &visitor, qsizetype &failedAt) const;
    RangeEnd scanRange(Subject &subject, qsizetype base, qsizetype length, qsizetype pos,
                       const Window &window, bool overlapping, bool oneLine,
                       const Visitor &visitor, qsizetype &failedAt) const;
    RangeEnd scanLines(Subject &subject, qsizetype pos, const Window &window, bool overlapping,
                       const Visitor &visitor, qsizetype &failedAt) const;
    bool isBreak(char c) const { return c == '\n' || (m_literalBreaks && c == '\r'); }
    qsizetype firstBreak(QByteArrayView text, qsizetype from, qsizetype limit) const;
    qsizetype lastBreak(QByteArrayView text, qsizetype from, qsizetype limit) const;

    QRegularExpression m_expression;
    QString m_error;
    bool m_literalBreaks;
    bool m_spansLines;
};
