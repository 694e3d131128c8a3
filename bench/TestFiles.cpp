/*
 * Writes the documents that the benchmarks open: lines of random words, single huge lines, random
 * bytes, zeros, and a pair of lines for link detection. TextMaker produces the content from a
 * seeded generator, the write functions gather it in chunks, and OutputFile puts it on disk;
 * generateTestFiles calls them in turn and returns the paths. Each writer that needs random
 * content makes its own TextMaker, so a file's bytes do not depend on the files written before it.
 * Failures are thrown as std::runtime_error.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace {

// At about 64 bytes a line this makes some 102 million bytes; the 208,000 lines of the short text
// make some 13 million.
constexpr int TextLines = 1'600'000;
constexpr int ShortTextLines = 208'000;
constexpr int ShortLines = 200;
constexpr int WideLines = 20;
constexpr qint64 BinaryBytes = 10 * 1024 * 1024;
constexpr size_t LinkLineParentheses = 16'000;
// Written in pieces, so that generating does not inflate the resident set measured later.
constexpr size_t ChunkBytes = 4 * 1024 * 1024;

// Words are picked by index, so a change to the list or its order changes the generated texts. The
// search benchmark relies on "no such words here" not occurring: "such" is not in the list and
// should stay out.
const char *const Words[] = {
    "the",      "of",        "and",     "to",       "in",        "is",       "that",
    "for",      "it",        "as",      "was",      "with",      "be",       "by",
    "on",       "not",       "he",      "this",     "are",       "or",       "his",
    "from",     "at",        "which",   "but",      "have",      "an",       "had",
    "they",     "you",       "were",    "their",    "one",       "all",      "we",
    "can",      "her",       "has",     "there",    "been",      "if",       "more",
    "when",     "will",      "would",   "who",      "so",        "no",       "editor",
    "document", "window",    "line",    "break",    "selection", "caret",    "toolbar",
    "status",   "settings",  "search",  "replace",  "clipboard", "printer",  "keyboard",
    "number",   "character", "version", "February", "Tuesday",   "London",   "quickly",
    "measured", "resident",  "memory",  "whatever", "perhaps",   "although", "because",
};

// Words of several scripts: most of their characters take two or three bytes in UTF-8.
const char *const NonAsciiWords[] = {
    "редактор", "строка", "окно",    "κείμενο", "γραμμή", "Straße", "über", "München",
    "naïve",    "café",   "fenêtre", "日本語",  "文字",   "テキスト", "編集", "中文",
    "مستند",    "טקסט",   "ça",      "€",       "—",
};

// Every draw moves the one generator on, so the sequence of calls decides the bytes. An extra draw
// anywhere changes all that follows it.
class TextMaker
{
public:
    // A fixed start, so that every run produces the same bytes.
    TextMaker() : m_random(0x51'75'69'6c'6c'6e'6f'74ULL) {}

    // Gives 0 to below - 1; `below` must not be 0. The generator's sequence is fixed by the C++
    // standard, and the remainder keeps it so, whereas the results of the standard distributions
    // may differ between libraries.
    unsigned number(unsigned below) { return static_cast<unsigned>(m_random() % below); }

    void appendWord(std::string &out)
    {
        // About one token in six is a number from 0 to 99999, in the non-ASCII text too.
        if (number(6) == 0)
            out += std::to_string(number(100000));
        else if (m_nonAscii)
            out += NonAsciiWords[number(std::size(NonAsciiWords))];
        else
            out += Words[number(std::size(Words))];
    }

    /// Words of other scripts instead of English ones.
    void useNonAsciiWords() { m_nonAscii = true; }

    void appendLink(std::string &out)
    {
        // Three forms with equal chance: a full URL, an address starting with www, and a mail
        // address.
        switch (number(3)) {
        case 0:
            out += "http://example.org/docs/page";
            out += std::to_string(number(10000));
            out += ".html";
            break;
        case 1:
            out += "www.example.com/item/";
            out += std::to_string(number(100000));
            break;
        default:
            out += "user";
            out += std::to_string(number(1000));
            out += "@example.net";
            break;
        }
    }

    // One line without its line break, about `length` bytes long.
    void appendLine(std::string &out, size_t length, bool withLink)
    {
        // `out` usually holds earlier lines already, so the length is counted from here, in bytes
        // and not in characters.
        const size_t start = out.size();
        // The link takes the place of one of the first four tokens; size_t(-1) is a position no
        // line reaches. A short line can be full before the link's turn and then has none.
        const size_t linkAfter = withLink ? number(4) : size_t(-1);
        // The length is tested before each token, so the last one runs over: a length of 1 gives
        // exactly one whole token.
        for (size_t token = 0; out.size() - start < length; ++token) {
            if (token > 0)
                out += ' ';
            if (token == linkAfter)
                appendLink(out);
            else
                appendWord(out);
        }
    }

    unsigned char byte() { return static_cast<unsigned char>(m_random()); }

private:
    std::mt19937_64 m_random;
    bool m_nonAscii = false;
};

// Owns the C file handle from construction to close() and turns each failed step into an
// exception.
class OutputFile
{
public:
    explicit OutputFile(const QString &path)
        : m_path(path), m_file(std::fopen(QFile::encodeName(path).constData(), "wb"))
    {
        if (!m_file)
            throw std::runtime_error("cannot create " + path.toStdString());
    }
    ~OutputFile()
    {
        // Reached with an open file only when an exception cut the writing short. The result of
        // fclose is ignored here, as a destructor should not throw.
        if (m_file)
            std::fclose(m_file);
    }

    void write(const std::string &bytes)
    {
        if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
            throw std::runtime_error("cannot write " + m_path.toStdString());
    }

    void close()
    {
        // fclose writes out what is still buffered, so a full disk may show only now. That is why
        // the writers end with close() instead of leaving it to the destructor.
        const bool failed = std::fclose(m_file) != 0;
        // Cleared before the throw: after a failed fclose the handle is gone too, and the
        // destructor must not close it again.
        m_file = nullptr;
        if (failed)
            throw std::runtime_error("cannot write " + m_path.toStdString());
    }

private:
    QString m_path;
    std::FILE *m_file;
};

// Lines of at least `shortest` to `shortest + spread - 1` bytes of words, the last word running
// over, and the CR LF.
void writeText(const QString &path, int lines, size_t shortest = 32, unsigned spread = 53,
               bool nonAscii = false)
{
    TextMaker maker;
    if (nonAscii)
        maker.useNonAsciiWords();
    OutputFile file(path);
    std::string chunk;
    // The spare 256 bytes take the line that crosses the chunk size, so the string need not grow
    // for it.
    chunk.reserve(ChunkBytes + 256);
    // Every fourth line, starting with the second, is asked to hold a link.
    for (int i = 0; i < lines; ++i) {
        // By default 64 bytes on average.
        maker.appendLine(chunk, shortest + maker.number(spread), i % 4 == 1);
        chunk += "\r\n";
        if (chunk.size() >= ChunkBytes) {
            file.write(chunk);
            chunk.clear();
        }
    }
    // The rest that did not fill a chunk; if it is empty, zero bytes are written and the check
    // still holds.
    file.write(chunk);
    file.close();
}

// Makes a file of exactly `bytes` bytes without any line break, built from pieces of at least 48
// bytes with a space after each.
void writeSingleLine(const QString &path, qint64 bytes)
{
    TextMaker maker;
    OutputFile file(path);
    std::string chunk;
    chunk.reserve(ChunkBytes + 256);
    qint64 written = 0;
    while (written < bytes) {
        maker.appendLine(chunk, 48, true);
        chunk += ' ';
        // The second condition catches the last chunk, which may be far from full: a 1 MB file is
        // written by it alone, in one go.
        if (chunk.size() >= ChunkBytes || written + qint64(chunk.size()) >= bytes) {
            // Cuts the last chunk to what is still missing, even in the middle of a word. The
            // words are ASCII here, so no character is split.
            chunk.resize(std::min<qint64>(chunk.size(), bytes - written));
            file.write(chunk);
            written += chunk.size();
            chunk.clear();
        }
    }
    file.close();
}

// Random bytes include about one NUL in 256, some 40,000 in the 10 MB, so the file is not plain
// text.
void writeBinary(const QString &path)
{
    TextMaker maker;
    OutputFile file(path);
    std::string chunk(ChunkBytes, '\0');
    for (qint64 written = 0; written < BinaryBytes; written += chunk.size()) {
        // The chunks are 4, 4 and 2 MB. The loop's step reads the size after this resize, so
        // `written` ends exactly at BinaryBytes.
        chunk.resize(std::min<qint64>(ChunkBytes, BinaryBytes - written));
        for (char &c : chunk)
            c = static_cast<char>(maker.byte());
        file.write(chunk);
    }
    file.close();
}

void writeSparseZeros(const QString &path, qint64 bytes)
{
    QFile file(path);
    // Growing an emptied file by resize writes no data. The new part reads as zeros, and a file
    // system with sparse files gives it hardly any blocks.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(bytes))
        throw std::runtime_error("cannot write " + path.toStdString());
}

void writeLine(const QString &path, const std::string &line)
{
    OutputFile file(path);
    file.write(line + "\n");
    file.close();
}

} // namespace

TestFiles generateTestFiles(const QString &folder, bool large)
{
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create " + folder.toStdString());
    // Absolute paths stay right for a program started in another working folder.
    const QDir dir(folder);
    TestFiles files;
    files.text = dir.absoluteFilePath(QStringLiteral("text-100MB.txt"));
    files.shortText = dir.absoluteFilePath(QStringLiteral("text-13MB.txt"));
    files.singleLine = dir.absoluteFilePath(QStringLiteral("single-line-10MB.txt"));
    files.singleLine1MB = dir.absoluteFilePath(QStringLiteral("single-line-1MB.txt"));
    files.singleLine100MB = dir.absoluteFilePath(QStringLiteral("single-line-100MB.txt"));
    files.binary = dir.absoluteFilePath(QStringLiteral("binary-10MB.bin"));
    files.linkParentheses = dir.absoluteFilePath(QStringLiteral("links-parentheses.txt"));
    files.linkControl = dir.absoluteFilePath(QStringLiteral("links-control.txt"));
    files.shortLines = dir.absoluteFilePath(QStringLiteral("short-lines.txt"));
    files.wideLines = dir.absoluteFilePath(QStringLiteral("wide-lines.txt"));
    files.nonAsciiText = dir.absoluteFilePath(QStringLiteral("text-utf8-100MB.txt"));
    writeText(files.text, TextLines);
    writeText(files.nonAsciiText, TextLines, 32, 53, true);
    // Same start and same line lengths as the 100 MB text, so this is its first 208,000 lines.
    writeText(files.shortText, ShortTextLines);
    writeSingleLine(files.singleLine, 10 * 1024 * 1024);
    writeSingleLine(files.singleLine1MB, 1024 * 1024);
    writeSingleLine(files.singleLine100MB, 100 * 1024 * 1024);
    writeBinary(files.binary);
    // 8 + 16,000 = 16,008 bytes, nearly all of them closing parentheses right behind a link.
    const std::string parentheses = "http://x" + std::string(LinkLineParentheses, ')');
    std::string control = "http://x";
    while (control.size() < parentheses.size())
        control += " (word) and";
    // The control must be equally long, so that the two lines differ only in content. 1455 pieces
    // of 11 bytes bring it to 16,013, and 5 are cut off.
    control.resize(parentheses.size());
    writeLine(files.linkParentheses, parentheses);
    writeLine(files.linkControl, control);
    // Length 1 with spread 1 gives lines of a single token, a word, a number or now and then a
    // link.
    writeText(files.shortLines, ShortLines, 1, 1);
    writeText(files.wideLines, WideLines, 1300, 1);
    // The paths of the large files are filled in only here, so figures that use them need `large`.
    if (large) {
        files.text1GB = dir.absoluteFilePath(QStringLiteral("text-1GB.txt"));
        files.singleLine256MB = dir.absoluteFilePath(QStringLiteral("single-line-256MB.txt"));
        files.zeros1GiB = dir.absoluteFilePath(QStringLiteral("zeros-1GiB.bin"));
        writeText(files.text1GB, 10 * TextLines);
        writeSingleLine(files.singleLine256MB, 256 * 1024 * 1024);
        writeSparseZeros(files.zeros1GiB, qint64(1) << 30);
    }
    return files;
}
