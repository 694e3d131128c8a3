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
    /// The same, 1 MB.
    QString singleLine1MB;
    /// The same, 100 MB.
    QString singleLine100MB;
    /// 10 MB of random bytes, NULs included.
    QString binary;
    /// One line: "http://x" and 16,000 closing parentheses, the worst a link's end can be.
    QString linkParentheses;
    /// One line as long, of words and parentheses that close what they open.
    QString linkControl;
    /// 200 lines of one word each: with 30 characters typed into one, it still fits the
    /// view of a new document window.
    QString shortLines;
    /// 20 lines of about 1.3 KB, each wider than the view.
    QString wideLines;
    /// About 100 MB of lines like those of `text`, in words of other scripts: most of its
    /// characters take two or three bytes in UTF-8.
    QString nonAsciiText;

    // Written only when asked for (large files):
    /// About 1 GB of lines like those of `text`, 16 million of them.
    QString text1GB;
    /// 256 MB of words and links with no line break.
    QString singleLine256MB;
    /// 1 GiB of NUL bytes, sparse: it takes no room on the disk.
    QString zeros1GiB;
};

/// Writes the files into folder (made as needed) and returns their paths; the large ones
/// too when `large` is set.
TestFiles generateTestFiles(const QString &folder, bool large);
