#pragma once

#include <QString>

/// The files the benchmarks open. Their bytes are the same on every run and every machine,
/// so figures from different runs measure the same work.
struct TestFiles
{
    /// About 100 MB of CR LF lines, 1.6 million of them, about 64 bytes each: words,
    /// numbers, and every few lines a link or an e-mail address.
    QString text;
    /// The first 13 MB of the same text (208,000 lines): printing it takes seconds, not
    /// minutes.
    QString shortText;
    /// 10 MB of words and links with no line break at all.
    QString singleLine;
    /// 10 MB of random bytes, NULs included.
    QString binary;
    /// One line: "http://x" and 16,000 closing parentheses, the worst a link's end can be.
    QString linkParentheses;
    /// One line as long, of words and parentheses that close what they open.
    QString linkControl;
};

/// Writes the files into folder (made as needed) and returns their paths.
TestFiles generateTestFiles(const QString &folder);
