/*
 * Checks what a save does to the real file system: content, mode, inode, links, attributes and
 * leftovers are compared before and after each call. Most tests build a small tree in a fresh
 * temporary home, take a snapshot, call the function under test and compare again, with a data
 * function supplying the rows. Faults come from a file size limit, from injected system call
 * errors or from killing a child process. Process-wide state such as the umask, injected errors
 * and the choice of temporaries must be put back after use, because later rows run in the same
 * process.
 */
#include "platform/AtomicFile.h"
#include "platform/FileName.h"
#include "platform/SafeSave.h"

#include "SystemCallFaults.h"
#include "TempHome.h"
#include "Unprivileged.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <cstring>
#include <functional>
#include <grp.h>
#include <memory>
#include <new>
#include <optional>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Uses lstat so that a symbolic link is described itself and not what it points to. If the call
// fails, the zeroed struct is returned, so a missing path reads as mode 0 and inode 0.
struct stat status(const QString &path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// The expected messages are built from strerror at run time, so they match the system's own
// wording instead of a text fixed in the test.
QString errorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Makes content in which misplaced or missing blocks show. The letters would repeat every 26
// bytes, but i / 251 moves them on by one every 251 bytes: byte 251 is 'q' (1758 % 26 = 16), where
// it would otherwise be 'p'. The whole repeats only after 6526 bytes, which divides neither 64 KiB
// nor 1 MiB.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

// Creates missing parent folders too, so a name such as "real/file.txt" needs no separate "real/"
// step. An existing file is truncated and written again.
void makeFile(const QString &path, const QByteArray &content, int mode)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();
    // The mode is set explicitly because a mode given at creation would be cut down by the umask.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

// Builds a small tree from lines such as "sub/" (a folder), "name" (a file holding its own
// name), "name->target" (a symbolic link; a target starting with '/' is taken from `folder`
// and made absolute), "name=>other" (a hard link to other) and "name|" (a named pipe).
void build(const QString &folder, const QStringList &setup)
{
    // The lines are carried out in order, so the other name of a hard link must exist before its
    // line, and a folder must come before a link placed in it. Symbolic links may dangle.
    for (const QString &line : setup) {
        // The arrows are looked for before the endings, so "a->b/" would be a link and not a
        // folder.
        if (line.contains("->")) {
            const QString link = folder + '/' + line.section("->", 0, 0);
            QString target = line.section("->", 1);
            // With the folder "/tmp/w", "sub/link.txt->/real/file.txt" points to
            // "/tmp/w/real/file.txt". A target without the leading slash is stored as written and
            // resolved from the link's own folder.
            if (target.startsWith('/'))
                target.prepend(folder);
            QVERIFY(::symlink(QFile::encodeName(target).constData(),
                              QFile::encodeName(link).constData())
                    == 0);
        } else if (line.contains("=>")) {
            const QByteArray name = QFile::encodeName(folder + '/' + line.section("=>", 0, 0));
            const QByteArray other = QFile::encodeName(folder + '/' + line.section("=>", 1));
            QVERIFY(::link(other.constData(), name.constData()) == 0);
        } else if (line.endsWith('/')) {
            QVERIFY(QDir().mkpath(folder + '/' + line));
        } else if (line.endsWith('|')) {
            // The trailing '|' is only a mark and is cut off the name before the pipe is made.
            QVERIFY(::mkfifo(QFile::encodeName(folder + '/' + line.chopped(1)).constData(), 0644)
                    == 0);
        } else {
            makeFile(folder + '/' + line, line.toUtf8(), 0644);
        }
    }
}

// Everything under a folder, hidden entries included, one line each, so that a changed,
// added or left-over entry shows up in a comparison. Folder times are left out: making and
// removing a temporary file changes them.
QStringList snapshot(const QString &folder, bool withFileTimes = false)
{
    QStringList lines;
    // Without Hidden the dot-named temporaries and backups would be missed, and without System the
    // pipes and dangling links. A folder that does not exist gives an empty list, just as an empty
    // one does.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System
                                | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const struct stat info = status(path);
        QString line = QDir(folder).relativeFilePath(path) + ' ';
        // Links are tested for first and only their target is recorded, so the file behind one is
        // not read through it. A pipe falls to the last branch and is not opened, as that could
        // block.
        if (S_ISLNK(info.st_mode)) {
            line += "link to " + QFileInfo(path).symLinkTarget();
        } else if (S_ISDIR(info.st_mode)) {
            // The mask 07777 keeps the permission bits together with setuid, setgid and sticky,
            // and the base 8 prints them as they are usually written, such as 755.
            line += QString("folder %1").arg(info.st_mode & 07777, 0, 8);
        } else if (S_ISREG(info.st_mode)) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            // The inode tells a file written in place from one replaced by rename, even when
            // content and mode are equal. The words in this line matter: withoutContent in two
            // tests cuts it at " content ", and without() takes the path before the first space.
            line += QString("file %1 inode %2 owner %3:%4 content %5 %6")
                        .arg(info.st_mode & 07777, 0, 8)
                        .arg(info.st_ino)
                        .arg(info.st_uid)
                        .arg(info.st_gid)
                        .arg(info.st_size)
                        .arg(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5)
                                 .toHex());
            // Times are asked for when a call must not touch a file at all: rewriting the same
            // bytes would leave content and inode equal but move the modification time.
            if (withFileTimes)
                line += QString(" modified %1.%2")
                            .arg(info.st_mtim.tv_sec)
                            .arg(info.st_mtim.tv_nsec);
        } else {
            line += "other";
        }
        lines << line;
    }
    // The iterator promises no order, so two snapshots can be compared only once sorted.
    lines.sort();
    return lines;
}

// Leaves out the lines of the named entries, whose content or inode a save is expected to change.
// Names are paths relative to the snapshot's folder, such as "real/file.txt", and must hold no
// space, because the path is read up to the first one.
QStringList without(QStringList lines, const QStringList &names)
{
    lines.removeIf([&](const QString &line) { return names.contains(line.section(' ', 0, 0)); });
    return lines;
}

// A file's mode and its extended attributes (the ACL among them) with their values, one a
// line.
QStringList attributes(const QString &path)
{
    // The link variants of the attribute calls are used, in keeping with status(), so that both
    // describe the same entry.
    const QByteArray name = QFile::encodeName(path);
    QStringList lines = {QString("mode %1").arg(status(path).st_mode & 07777, 0, 8)};
    QByteArray list(64 * 1024, Qt::Uninitialized);
    // Linux limits both a list of attribute names and a single value to 64 KiB, so one buffer of
    // that size is enough and no first call for the length is needed.
    const ssize_t size = ::llistxattr(name.constData(), list.data(), size_t(list.size()));
    // The list holds names each ended by a zero byte, so the split leaves an empty last part,
    // which is skipped. A failed call returns -1, which becomes length 0 and so no attributes.
    for (const QByteArray &attribute : list.left(qMax<ssize_t>(size, 0)).split('\0')) {
        if (attribute.isEmpty())
            continue;
        QByteArray value(64 * 1024, Qt::Uninitialized);
        const ssize_t got = ::lgetxattr(name.constData(), attribute.constData(), value.data(),
                                        size_t(value.size()));
        // Values are written in hex because an ACL is binary. "user.comment" with the value "my
        // notes" gives "user.comment 6d79206e6f746573".
        lines << QString::fromUtf8(attribute) + ' ' + value.left(qMax<ssize_t>(got, 0)).toHex();
    }
    lines.sort();
    return lines;
}

bool setAcl(const QString &path, const QStringList &arguments)
{
    // With no arguments setfacl is not run at all, so rows without an ACL work where the tool is
    // not installed. A tool that cannot be started gives a non-zero result as well, hence false.
    return arguments.isEmpty() || QProcess::execute("setfacl", arguments + QStringList{path}) == 0;
}

// A file size limit stands in for a full disk: writes past it fail with EFBIG, for root
// too. Only the call under test runs inside it, so that the test log is never cut short.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        // Passing the limit raises SIGXFSZ, whose default action ends the process. Ignoring it
        // first lets the write return EFBIG instead.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_previous;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the signal handler returns, so that at no moment can a write meet
    // the low limit with the default action in place.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    struct rlimit m_previous {};
    void (*m_handler)(int) = nullptr;
};

// Every entry of a folder, hidden ones included.
QStringList entries(const QString &folder)
{
    // Sorted by name, so callers can compare the result with a sorted list. A missing folder gives
    // an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                      | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The content handed over a mebibyte at a time, as a document's encoder hands it.
AtomicFile::ContentSource inPieces(const QByteArray &content)
{
    // The content is captured by reference and must outlive the returned source. The last piece is
    // the remainder, and empty content succeeds without calling the sink.
    return [&content](const AtomicFile::ContentSink &sink) {
        constexpr qsizetype piece = 1024 * 1024;
        for (qsizetype at = 0; at < content.size(); at += piece) {
            // A refusing sink ends the source at once, and the false is handed on so that the
            // caller learns that the content is incomplete.
            if (!sink(QByteArrayView(content).sliced(at, qMin(piece, content.size() - at))))
                return false;
        }
        return true;
    };
}

// Saves content over path in a child process, with unnamed temporaries or named ones only,
// and kills the child `delay` microseconds after it has started (a negative delay: never).
// Returns the microseconds from its start to its end.
qint64 saveInChild(const QString &path, const QByteArray &content, bool named, qint64 delay)
{
    // The pipe carries one byte from the child when it is about to save. Without it the delay
    // would also cover the time taken by the fork, and short delays could kill the child before
    // the save began.
    int started[2];
    if (::pipe(started) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(started[0]);
        // Set in the child only, after the fork, so the choice does not reach the parent's own
        // saves.
        AtomicFile::allowUnnamedTemporaries(!named);
        const char go = 1;
        // The child leaves through _exit, so it neither unwinds into the test framework nor
        // flushes output buffers inherited from the parent a second time.
        if (::write(started[1], &go, 1) != 1)
            ::_exit(2);
        ::_exit(saveFileSafely(path, inPieces(content)).isEmpty() ? 0 : 1);
    }
    ::close(started[1]);
    // The parent has closed its own write end, so if the child dies before sending the byte, the
    // read returns 0 instead of waiting for ever.
    char go = 0;
    const bool running = child > 0 && ::read(started[0], &go, 1) == 1;
    ::close(started[0]);
    // The clock starts once the child has reported in, so the time returned and the delay are
    // counted from the same moment.
    QElapsedTimer timer;
    timer.start();
    if (running && delay >= 0) {
        ::usleep(useconds_t(delay));
        ::kill(child, SIGKILL);
    }
    // Waiting also matters after a kill: once waitpid returns the child is gone, its files are
    // closed and its locks released, so the caller can look at the folder.
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    // Nanoseconds are divided down to microseconds, the unit of `delay`, so one result can set the
    // range of later delays. -1 means that the child did not start.
    return running ? timer.nsecsElapsed() / 1000 : -1;
}

// How a source of content in pieces ends.
enum class Ending { Complete, GivesUp, OutOfMemory };

} // namespace

// Lets Ending be used as a column type in the test data, whose values travel by metatype. The
// macro has to stand outside the namespace.
Q_DECLARE_METATYPE(Ending)

class TestSafeSave : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase and cleanupTestCase once around the whole run, but init and
    // cleanup around each data row, so a row does not see the files of the one before.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a function with the one of the same name ending in _data, which supplies its
    // rows. The column names there must match the QFETCH names here.
    void writabilityLeavesFilesAlone_data();
    void writabilityLeavesFilesAlone();
    void saveReplacesContent_data();
    void saveReplacesContent();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void withoutSpecialRights_data();
    void withoutSpecialRights();
    void contentInPieces_data();
    void contentInPieces();
    void folderSyncFailure_data();
    void folderSyncFailure();
    void fileSyncFailure_data();
    void fileSyncFailure();
    void mountPointWrittenInPlace_data();
    void mountPointWrittenInPlace();
    void attributesKept_data();
    void attributesKept();
    void staleTemporariesGo_data();
    void staleTemporariesGo();
    void unfinishedSaveIsFound_data();
    void unfinishedSaveIsFound();
    void killedSaves_data();
    void killedSaves();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void unfinishedSaveOfANameThatIsNotUtf8();

private:
    // Both folders come from m_home and so can be used only between init() and cleanup().
    QString work() const { return m_home->workFolder(); }
    // This location holds only while XDG_CACHE_HOME is unset, which initTestCase() sees to. The
    // folder need not exist.
    QString cacheFolder() const { return m_home->home() + "/.cache/quillnote"; }

    std::unique_ptr<TempHome> m_home;
    // The umask the process started with, kept so that cleanupTestCase() can restore it.
    mode_t m_umask = 0;
};

void TestSafeSave::initTestCase()
{
    // Backups that cannot go beside the file go to the cache folder, which must be the
    // test's own.
    qunsetenv("XDG_CACHE_HOME");
    // A fixed mask makes the mode of new files predictable: 0666 without 022 is the 0644 that
    // saveReplacesContent() expects of a file that did not exist.
    m_umask = ::umask(022);
}

void TestSafeSave::cleanupTestCase()
{
    ::umask(m_umask);
}

void TestSafeSave::init()
{
    // A new home for each row, so leftover checks can compare whole folders.
    m_home = std::make_unique<TempHome>();
}

void TestSafeSave::cleanup()
{
    m_home.reset();
}

// A path can be writable because the file can be opened for writing or because it could be
// created. The two refusals differ in whether something already exists at the path.
void TestSafeSave::writabilityLeavesFilesAlone_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Writability>("expected");

    QTest::newRow("existing file") << QStringList{"file.txt"} << "file.txt"
                                   << Writability::Writable;
    QTest::newRow("link to a file") << QStringList{"real.txt", "link.txt->real.txt"}
                                    << "link.txt" << Writability::Writable;
    QTest::newRow("missing file") << QStringList{} << "new.txt" << Writability::Writable;
    // The answer concerns the link's target, which could be created. The test must find it still
    // missing afterwards.
    QTest::newRow("dangling link") << QStringList{"link.txt->new.txt"} << "link.txt"
                                   << Writability::Writable;
    // Linux allows names of 255 bytes. This one fits, but with a dot before it and
    // ".quillnote-tmp-" after it would need 266, so a probe under such a longer name would wrongly
    // fail.
    QTest::newRow("name near the length limit")
        << QStringList{} << QString(250, 'n') << Writability::Writable;
    QTest::newRow("missing folder") << QStringList{} << "missing/new.txt"
                                    << Writability::CannotCreate;
    QTest::newRow("parent is a file") << QStringList{"blocker"} << "blocker/new.txt"
                                      << Writability::CannotCreate;
    QTest::newRow("dangling link into a missing folder")
        << QStringList{"link.txt->missing/new.txt"} << "link.txt" << Writability::CannotCreate;
    // 300 bytes are over the limit of 255 by themselves, so no file of this name can be made.
    QTest::newRow("name too long") << QStringList{} << QString(300, 'n')
                                   << Writability::CannotCreate;
    QTest::newRow("folder") << QStringList{"folder/", "folder/inside"} << "folder"
                            << Writability::ExistingNotWritable;
    QTest::newRow("link to a folder") << QStringList{"folder/", "link->folder"} << "link"
                                      << Writability::ExistingNotWritable;
    // Opening a pipe for writing would wait for a reader.
    QTest::newRow("named pipe") << QStringList{"pipe|"} << "pipe"
                                << Writability::ExistingNotWritable;
}

void TestSafeSave::writabilityLeavesFilesAlone()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, path);
    QFETCH(Writability, expected);
    build(work(), setup);
    // Taken with file times, so a probe that truncates, rewrites or creates anything shows in the
    // second comparison.
    const QStringList before = snapshot(work(), true);

    QCOMPARE(testWritability(work() + '/' + path), expected);
    QCOMPARE(snapshot(work(), true), before);
}

void TestSafeSave::saveReplacesContent_data()
{
    // `target` is the file that ends up holding the content; `old` its content before
    // (none: it does not exist); `mode` the permission bits it is given before the save.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("content");

    // Longer than most of the new contents, so that a write in place that forgot to cut the file
    // would leave a visible tail.
    const QByteArray old = "old content, longer than the new one\n";
    // The null QByteArray, unlike an empty one, says that no file is made beforehand. The mode -1
    // goes with it and stands for the default of a new file.
    QTest::newRow("new file") << QStringList{} << "new.txt" << "new.txt" << QByteArray() << -1
                              << QByteArray("fresh\n");
    QTest::newRow("existing file") << QStringList{} << "file.txt" << "file.txt" << old << 0644
                                   << QByteArray("new\n");
    QTest::newRow("empty content") << QStringList{} << "file.txt" << "file.txt" << old << 0644
                                   << QByteArray("");
    // The 17 bytes beyond 3 MiB make the size no multiple of a usual block, so the last, short
    // part is checked too.
    QTest::newRow("large content") << QStringList{} << "file.txt" << "file.txt" << old << 0644
                                   << pattern(3 * 1024 * 1024 + 17);
    QTest::newRow("executable") << QStringList{} << "run.sh" << "run.sh" << old << 0755
                                << QByteArray("#!/bin/sh\n");
    QTest::newRow("0640") << QStringList{} << "file.txt" << "file.txt" << old << 0640
                          << QByteArray("new\n");
    QTest::newRow("name near the length limit")
        << QStringList{} << QString(250, 'n') << QString(250, 'n') << old << 0644
        << QByteArray("new\n");
    // A rename would give only one of the two names the new content, so such a file has to be
    // written in place.
    QTest::newRow("hard link") << QStringList{"other.txt=>file.txt"} << "file.txt"
                               << "file.txt" << old << 0644 << QByteArray("new\n");
    QTest::newRow("hard link, saved by its other name")
        << QStringList{"other.txt=>file.txt"} << "other.txt" << "file.txt" << old << 0755
        << QByteArray("new\n");
    QTest::newRow("hard link, big old content")
        << QStringList{"other.txt=>file.txt"} << "file.txt" << "file.txt"
        << pattern(300 * 1024) << 0644 << QByteArray("new\n");
    // The backup's name beside the file would be a dot, 250 bytes and ".quillnote-backup", 268 in
    // all and over the limit of 255, so this row has the backup in the cache folder.
    QTest::newRow("hard link, name near the length limit")
        << QStringList{"other.txt=>" + QString(250, 'n')} << QString(250, 'n')
        << QString(250, 'n') << old << 0644 << QByteArray("new\n");
    // The earlier backup holds its own name as content and is part of the snapshot, so overwriting
    // or removing it would fail the row.
    QTest::newRow("hard link, earlier backup kept")
        << QStringList{"other.txt=>file.txt", ".file.txt.quillnote-backup"} << "file.txt"
        << "file.txt" << old << 0644 << QByteArray("new\n");
    QTest::newRow("symbolic link") << QStringList{"link.txt->real/file.txt"} << "link.txt"
                                   << "real/file.txt" << old << 0640 << QByteArray("new\n");
    // Both links must survive: only the file at the end of the chain changes.
    QTest::newRow("chain of links")
        << QStringList{"second->real/file.txt", "first->second"} << "first"
        << "real/file.txt" << old << 0755 << QByteArray("new\n");
    QTest::newRow("link by absolute path")
        << QStringList{"sub/", "sub/link.txt->/real/file.txt"} << "sub/link.txt"
        << "real/file.txt" << old << 0644 << QByteArray("new\n");
    // The missing target is created, and the link stays a link instead of being replaced by a
    // regular file.
    QTest::newRow("dangling link") << QStringList{"link.txt->new.txt"} << "link.txt"
                                   << "new.txt" << QByteArray() << -1 << QByteArray("new\n");
    QTest::newRow("dangling link into another folder")
        << QStringList{"sub/", "link.txt->sub/new.txt"} << "link.txt" << "sub/new.txt"
        << QByteArray() << -1 << QByteArray("new\n");
}

void TestSafeSave::saveReplacesContent()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, path);
    QFETCH(QString, target);
    QFETCH(QByteArray, old);
    QFETCH(int, mode);
    QFETCH(QByteArray, content);

    const QString targetPath = work() + '/' + target;
    // The file is made before build(), as the hard links in `setup` need it to exist. The test is
    // for null and not for empty.
    if (!old.isNull())
        makeFile(targetPath, old, mode);
    build(work(), setup);
    const ino_t inode = status(targetPath).st_ino;
    // Collects the names that share the saved file: for "other.txt=>file.txt" these are file.txt
    // and other.txt. They are checked one by one for content and mode, and the rest of the tree
    // must stay exactly as it was.
    QStringList sharing = {target};
    for (const QString &line : std::as_const(setup))
        if (line.contains("=>"))
            sharing << line.section("=>", 0, 0);
    const QStringList before = without(snapshot(work()), sharing);

    // An empty message means success. Anything else is the text shown to the user, which the
    // comparison prints on failure.
    QCOMPARE(saveFileSafely(work() + '/' + path, content), QString());

    for (const QString &name : std::as_const(sharing)) {
        QCOMPARE(TempHome::readFile(work() + '/' + name), content);
        QCOMPARE(int(status(work() + '/' + name).st_mode & 07777), mode >= 0 ? mode : 0644);
    }
    // Only hard-linked files must keep their inode. A save by rename gives the file another one,
    // so nothing is asked of it there.
    if (sharing.size() > 1)
        QCOMPARE(status(targetPath).st_ino, inode);
    // Links, other files and folders as they were, and nothing left over.
    QCOMPARE(without(snapshot(work()), sharing), before);
    // The cache folder may be missing or empty, and both pass: no backup may outlive a save that
    // succeeded.
    QVERIFY(snapshot(cacheFolder()).isEmpty());
}

void TestSafeSave::failedSaveKeepsOldFile_data()
{
    // `file` is made first, holding `old` with mode 0754 (a mode no new file gets), then the
    // rest of `setup`; `path` is saved with a file size limit of `limit` bytes (0: none), and
    // the message must contain `reason`.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("reason");

    const QByteArray old = "old content\n";
    const QByteArray big = pattern(4096);
    const QString full = errorText(EFBIG);
    // 4096 bytes against a limit of 1024, so the write fails after some of the content could
    // already have been stored.
    QTest::newRow("full disk, new file")
        << QString() << QByteArray() << QStringList{} << "new.txt" << big << 1024 << full;
    QTest::newRow("full disk, existing file")
        << "file.txt" << old << QStringList{} << "file.txt" << big << 1024 << full;
    QTest::newRow("full disk through a link")
        << "file.txt" << old << QStringList{"link.txt->file.txt"} << "link.txt" << big << 1024
        << full;
    // Here the file itself has been partly overwritten when the error comes, so the message must
    // say that the old content was put back, and the snapshot proves that it was.
    QTest::newRow("full disk, hard link, old content put back")
        << "file.txt" << old << QStringList{"other.txt=>file.txt"} << "file.txt" << big << 1024
        << "put back";
    // The limit of 256 KiB lies between the sizes: the 200 KiB of old content can be copied to a
    // backup and written back, while the 1 MiB of new content cannot be stored.
    QTest::newRow("full disk, hard link, big old content put back")
        << "file.txt" << pattern(200 * 1024) << QStringList{"other.txt=>file.txt"}
        << "other.txt" << pattern(1024 * 1024) << 256 * 1024 << "put back";
    QTest::newRow("folder") << QString() << QByteArray()
                            << QStringList{"folder/", "folder/inside"} << "folder"
                            << QByteArray("new") << 0 << "it is a folder";
    QTest::newRow("named pipe") << QString() << QByteArray() << QStringList{"pipe|"} << "pipe"
                                << QByteArray("new") << 0 << "not a regular file";
    QTest::newRow("missing folder") << QString() << QByteArray() << QStringList{}
                                    << "missing/new.txt" << QByteArray("new") << 0
                                    << errorText(ENOENT);
    QTest::newRow("parent is a file") << QString() << QByteArray() << QStringList{"blocker"}
                                      << "blocker/new.txt" << QByteArray("new") << 0
                                      << errorText(ENOTDIR);
    QTest::newRow("dangling link into a missing folder")
        << QString() << QByteArray() << QStringList{"link.txt->missing/new.txt"} << "link.txt"
        << QByteArray("new") << 0 << errorText(ENOENT);
}

void TestSafeSave::failedSaveKeepsOldFile()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, old);
    QFETCH(QStringList, setup);
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(int, limit);
    QFETCH(QString, reason);
    if (!file.isEmpty())
        makeFile(work() + '/' + file, old, 0754);
    build(work(), setup);
    // Taken without times, because putting old content back rewrites the file and moves its
    // modification time.
    const QStringList before = snapshot(work());

    QString message;
    if (limit > 0) {
        // The block ends right after the call, so the limit is gone before a failed check writes
        // to the log.
        FileSizeLimit small(limit);
        message = saveFileSafely(work() + '/' + path, content);
    } else {
        message = saveFileSafely(work() + '/' + path, content);
    }

    // The message must name the path the caller gave. For a save through link.txt that is the link
    // and not the file it leads to.
    QVERIFY2(message.startsWith("The file \"" + work() + '/' + path + "\" could not be written: "),
             qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY2(message.endsWith('.'), qPrintable(message));
    // The same files with the same content, mode and inode, and nothing left over.
    QCOMPARE(snapshot(work()), before);
    QVERIFY(snapshot(cacheFolder()).isEmpty());
}

void TestSafeSave::withoutSpecialRights_data()
{
    // Files and folders belong to the test's user, so when that is root they belong to
    // someone else for the unprivileged writer.
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("othersFile");
    QTest::addColumn<Writability>("writability");
    QTest::addColumn<QString>("reason"); // empty: the save succeeds

    const QString denied = errorText(EACCES);
    // The file may be written, but a replacement would belong to the writer. It must therefore be
    // written in place, which the owner and inode in the snapshot show.
    QTest::newRow("another user's file") << 0777 << 0666 << true << Writability::Writable
                                         << QString();
    // With 0644 the owner could write, so this row depends on the file belonging to another user.
    QTest::newRow("another user's read-only file")
        << 0777 << 0644 << true << Writability::ExistingNotWritable << denied;
    // Neither a temporary nor a backup can be made in a folder of mode 0555, so the save has to
    // write in place with its backup in the cache folder.
    QTest::newRow("folder allows no new file")
        << 0555 << 0666 << false << Writability::Writable << QString();
    QTest::newRow("read-only file in a read-only folder")
        << 0555 << 0444 << false << Writability::ExistingNotWritable << denied;
    // The file mode -1 means that no file is made, only the folder.
    QTest::newRow("missing file in a read-only folder")
        << 0555 << -1 << false << Writability::CannotCreate << denied;
}

void TestSafeSave::withoutSpecialRights()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(bool, othersFile);
    QFETCH(Writability, writability);
    QFETCH(QString, reason);
    if (othersFile && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");

    // The unprivileged writer must reach the folders, and the cache folder is open to it.
    const QString root = QFileInfo(m_home->home()).path();
    QCOMPARE(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    QVERIFY(QDir().mkpath(cacheFolder()));
    QCOMPARE(::chmod(QFile::encodeName(m_home->home() + "/.cache").constData(), 0777), 0);
    QCOMPARE(::chmod(QFile::encodeName(cacheFolder()).constData(), 0777), 0);
    const QString folder = work() + "/closed";
    const QString path = folder + "/file.txt";
    const QByteArray old = "old content\n";
    if (fileMode >= 0) {
        makeFile(path, old, fileMode);
    } else {
        QVERIFY(QDir().mkpath(folder));
    }
    // Closed only after the file has been made, since a mode of 0555 would keep a test running
    // without root from creating it.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
    // Runs on early returns too, as a failed check or a skip leaves the function. Without it a
    // user other than root could not delete the file inside when the home is cleared away.
    const auto reopen = qScopeGuard(
        [&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });
    const QStringList before = snapshot(work(), true);

    // The result comes back as text, so the enum value travels as a number. No value means that
    // the rights could not be given up, and the row is skipped.
    const std::optional<QString> tested =
        runUnprivileged([&] { return QString::number(int(testWritability(path))); });
    if (!tested)
        QSKIP("root cannot give up its rights here");
    QCOMPARE(tested->toInt(), int(writability));
    QCOMPARE(snapshot(work(), true), before);

    const std::optional<QString> message =
        runUnprivileged([&] { return saveFileSafely(path, "new\n"); });
    // The first call could give up its rights, so a missing result here is a failure and no longer
    // a reason to skip.
    QVERIFY(message);
    if (reason.isEmpty()) {
        QCOMPARE(*message, QString());
        // Written in place: the same inode, owner and mode.
        const auto withoutContent = [](QStringList lines) {
            for (QString &line : lines)
                line = line.section(" content ", 0, 0);
            return lines;
        };
        // `before` was taken with times and the new snapshot without. Cutting at " content "
        // removes content and times alike, leaving path, mode, inode and owner to compare.
        QCOMPARE(withoutContent(snapshot(work())), withoutContent(before));
        QCOMPARE(TempHome::readFile(path), QByteArray("new\n"));
    } else {
        QVERIFY2(message->contains(reason), qPrintable(*message));
        QCOMPARE(snapshot(work(), true), before);
    }
    QVERIFY(snapshot(cacheFolder()).isEmpty());
}

void TestSafeSave::contentInPieces_data()
{
    // "file.txt" holds old content with mode 0754, then `setup` is built; the file is saved
    // from a source handing over its content in pieces and ending as `ending` says, with a
    // file size limit of `limit` bytes (0: none). An empty `reason` means the save succeeds.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("reason");

    const QStringList replaced;
    // A second name for the file is what makes the save write in place. The default-constructed
    // list above means a file with one name, which is replaced by rename.
    const QStringList inPlace = {"other.txt=>file.txt"};
    QTest::newRow("replaced") << replaced << Ending::Complete << 0 << QString();
    QTest::newRow("in place") << inPlace << Ending::Complete << 0 << QString();
    // A source that returns false gives no error code of its own, so the save is expected to
    // report EIO.
    QTest::newRow("replaced, source gives up")
        << replaced << Ending::GivesUp << 0 << errorText(EIO);
    QTest::newRow("in place, source gives up")
        << inPlace << Ending::GivesUp << 0 << "put back";
    QTest::newRow("replaced, out of memory")
        << replaced << Ending::OutOfMemory << 0 << errorText(ENOMEM);
    QTest::newRow("in place, out of memory")
        << inPlace << Ending::OutOfMemory << 0 << "put back";
    // Three pieces of 64 KiB are 196608 bytes and fit below the limit of 204800, while the fourth
    // passes it. The 100 KiB of old content fit as well, so it can be backed up and put back.
    QTest::newRow("replaced, full disk")
        << replaced << Ending::Complete << 200 * 1024 << errorText(EFBIG);
    QTest::newRow("in place, full disk")
        << inPlace << Ending::Complete << 200 * 1024 << "put back";
}

void TestSafeSave::contentInPieces()
{
    QFETCH(QStringList, setup);
    QFETCH(Ending, ending);
    QFETCH(int, limit);
    QFETCH(QString, reason);
    const QString path = work() + "/file.txt";
    makeFile(path, pattern(100 * 1024), 0754);
    build(work(), setup);
    const QStringList before = snapshot(work());

    // 1048593 bytes. Since each 'a' becomes a line break, the new content differs from the old in
    // its very first byte, and a partial overwrite cannot pass for the old file.
    const QByteArray content = pattern(1024 * 1024 + 17).replace('a', '\n');
    constexpr qsizetype piece = 64 * 1024;
    int calls = 0;
    const AtomicFile::ContentSource source = [&](const AtomicFile::ContentSink &sink) {
        ++calls;
        for (qsizetype at = 0; at < content.size(); at += piece) {
            // Half the size is 524296. The piece at 524288 is still handed over and the next one,
            // at 589824, is not, so nine pieces are written before the source gives up.
            if (at > content.size() / 2 && ending == Ending::GivesUp)
                return false;
            // The exception leaves the source through the save's own code, which must turn it into
            // a message and still clean up or put the old content back.
            if (at > content.size() / 2 && ending == Ending::OutOfMemory)
                throw std::bad_alloc();
            if (!sink(QByteArrayView(content).sliced(at, qMin(piece, content.size() - at))))
                return false;
        }
        return true;
    };
    QString message;
    if (limit > 0) {
        FileSizeLimit small(limit);
        message = saveFileSafely(path, source);
    } else {
        message = saveFileSafely(path, source);
    }
    // A source may be run only once: a save that started it again for a second way of writing
    // would be noticed here.
    QCOMPARE(calls, 1);

    if (reason.isEmpty()) {
        QCOMPARE(message, QString());
        const QStringList sharing = {"file.txt", "other.txt"};
        // other.txt exists only in the rows that write in place. Both names must show the new
        // content there.
        for (const QString &name : sharing)
            if (QFileInfo::exists(work() + '/' + name))
                QCOMPARE(TempHome::readFile(work() + '/' + name), content);
        QCOMPARE(without(snapshot(work()), sharing), without(before, sharing));
    } else {
        QVERIFY2(message.startsWith("The file \"" + path + "\" could not be written: "),
                 qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(snapshot(work()), before);
    }
    QVERIFY(snapshot(cacheFolder()).isEmpty());
}

void TestSafeSave::folderSyncFailure_data()
{
    // `file.txt` is saved, with `setup` built first; fsync on a folder fails with `error`.
    // An empty `reason` means the save succeeds; `replaced` whether the file holds the new
    // content afterwards.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("replaced");

    const QStringList byRename;
    const QStringList inPlace = {"other.txt=>file.txt"};
    const QString io = errorText(EIO);
    // The folder is synced after the rename, so the new content is already visible when the error
    // comes. The save reports the problem although the file has been replaced.
    QTest::newRow("by rename, disk error") << byRename << EIO << io + ". The new content is "
                                                                     "in place, but its folder "
                                                                     "could not be synced"
                                           << true;
    // In place, the folder sync belongs to the backup and comes before the file is touched. If the
    // backup cannot be made durable, writing must not begin, so the old content stays.
    QTest::newRow("in place, disk error")
        << inPlace << EIO << "no backup copy could be made before writing it (" + io + ")"
        << false;
    // File systems that cannot sync folders say so in these ways.
    for (const int error : {EINVAL, EOPNOTSUPP, EROFS}) {
        const QByteArray name = errorText(error).toUtf8();
        QTest::newRow(("by rename, " + name).constData()) << byRename << error << QString()
                                                          << true;
        QTest::newRow(("in place, " + name).constData()) << inPlace << error << QString()
                                                         << true;
    }
}

void TestSafeSave::folderSyncFailure()
{
    QFETCH(QStringList, setup);
    QFETCH(int, error);
    QFETCH(QString, reason);
    QFETCH(bool, replaced);
    const QString path = work() + "/file.txt";
    makeFile(path, "old\n", 0644);
    build(work(), setup);
    const QStringList before = snapshot(work());

    // The fault is switched on just for the one call and off before the first check, since a
    // failing check returns at once and would leave it on for later rows.
    SystemCallFaults::failFolderSync(error);
    const QString message = saveFileSafely(path, QByteArray("new\n"));
    SystemCallFaults::failFolderSync(0);

    if (reason.isEmpty())
        QCOMPARE(message, QString());
    else
        QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(TempHome::readFile(path), replaced ? QByteArray("new\n") : QByteArray("old\n"));
    if (!replaced)
        QCOMPARE(snapshot(work()), before);
    // The folder must hold just the names it started with, so neither a temporary nor the backup
    // remains, even where a message was given.
    QCOMPARE(entries(work()), QStringList(setup.isEmpty() ? QStringList{"file.txt"}
                                                          : QStringList{"file.txt", "other.txt"}));
}

void TestSafeSave::fileSyncFailure_data()
{
    // `file.txt` is saved, with `setup` built first, with unnamed temporaries or `named`
    // ones only; the fsync of a regular file after `skipped` others fails.
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QString>("reason");

    const QStringList inPlace = {"other.txt=>file.txt"};
    const QString io = errorText(EIO);
    QTest::newRow("by rename") << QStringList{} << false << 0 << io;
    QTest::newRow("by rename, named temporary") << QStringList{} << true << 0 << io;
    // The backup's own fsync goes first.
    QTest::newRow("in place") << inPlace << false << 1 << "put back";
}

// A save whose content never reached the disk must not say it succeeded.
void TestSafeSave::fileSyncFailure()
{
    QFETCH(QStringList, setup);
    QFETCH(bool, named);
    QFETCH(int, skipped);
    QFETCH(QString, reason);
    const QString path = work() + "/file.txt";
    makeFile(path, "old\n", 0644);
    build(work(), setup);
    const QStringList before = snapshot(work());

    AtomicFile::allowUnnamedTemporaries(!named);
    SystemCallFaults::failFileSync(EIO, skipped);
    const QString message = saveFileSafely(path, QByteArray("new\n"));
    SystemCallFaults::failFileSync(0);
    // Both process-wide settings return to their normal state before the checks, which can leave
    // the function early.
    AtomicFile::allowUnnamedTemporaries(true);

    QVERIFY2(message.startsWith("The file \"" + path + "\" could not be written: "),
             qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    // The old file as it was, and neither temporary nor backup left over.
    QCOMPARE(snapshot(work()), before);
    QVERIFY(snapshot(cacheFolder()).isEmpty());
}

void TestSafeSave::mountPointWrittenInPlace_data()
{
    // `file.txt` is a single-file bind mount of another file (in a mount namespace of the
    // test's own), or its rename fails with `renameError`. An empty `reason` means the save
    // succeeds, in place.
    QTest::addColumn<bool>("bindMount");
    QTest::addColumn<int>("renameError");
    QTest::addColumn<QString>("reason");

    QTest::newRow("bind mount") << true << 0 << QString();
    // EBUSY is what Linux returns for a rename over a mount point, so this row covers the same
    // fallback without needing root.
    QTest::newRow("rename refused as busy") << false << EBUSY << QString();
    // Other errors must not lead to writing in place: the save fails and the old file stays.
    QTest::newRow("rename fails otherwise") << false << EIO << errorText(EIO);
}

// Containers mount single files (/etc/hosts) that cannot be renamed over, only written.
void TestSafeSave::mountPointWrittenInPlace()
{
    QFETCH(bool, bindMount);
    QFETCH(int, renameError);
    QFETCH(QString, reason);
    const QString path = work() + "/file.txt";
    makeFile(path, "old\n", 0644);
    // Kept outside the work folder, so the snapshot of that folder shows only the file beneath the
    // mount.
    const QString source = m_home->home() + "/mounted/source.txt";
    makeFile(source, "mounted\n", 0644);
    const QStringList before = snapshot(work());

    QString message;
    if (bindMount) {
        if (::geteuid() != 0)
            QSKIP("a bind mount needs root");
        // The first function prepares the child and the second gives its result. If the
        // preparation fails there is no result, and the row is skipped.
        const std::optional<QString> result = runInChild(
            [&] {
                // The order matters: first a mount namespace of its own, then all mounts in it
                // made private, so that the bind mount made last does not spread back to the rest
                // of the system.
                return ::unshare(CLONE_NEWNS) == 0
                       && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                       && ::mount(QFile::encodeName(source).constData(),
                                  QFile::encodeName(path).constData(), nullptr, MS_BIND,
                                  nullptr)
                              == 0;
            },
            [&] { return saveFileSafely(path, QByteArray("new\n")); });
        if (!result)
            QSKIP("no mount namespace of the test's own here");
        message = *result;
    } else {
        SystemCallFaults::failRename(renameError);
        message = saveFileSafely(path, QByteArray("new\n"));
        SystemCallFaults::failRename(0);
    }

    // The mount exists only in the child, so this process still sees the covered file under
    // `path`. What was written through the mount shows in the source file.
    const QString written = bindMount ? source : path;
    if (reason.isEmpty()) {
        QCOMPARE(message, QString());
        QCOMPARE(TempHome::readFile(written), QByteArray("new\n"));
    } else {
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(TempHome::readFile(written), QByteArray(bindMount ? "mounted\n" : "old\n"));
    }
    // Under the mount the file was never touched; in place it keeps its inode; no backup or
    // temporary is left.
    const auto withoutContent = [](QStringList lines) {
        for (QString &line : lines)
            line = line.section(" content ", 0, 0);
        return lines;
    };
    QCOMPARE(withoutContent(snapshot(work())), withoutContent(before));
    if (bindMount)
        QCOMPARE(snapshot(work()), before);
    // A temporary or backup placed beside the mounted file would show up here.
    QCOMPARE(entries(QFileInfo(source).path()), QStringList{"source.txt"});
    QVERIFY(snapshot(cacheFolder()).isEmpty());
}

void TestSafeSave::attributesKept_data()
{
    // `file.txt`, mode 0640, gets the ACL `acl` (setfacl's arguments) and the attributes
    // `extra` ("name=value") after the work folder got `folderAcl`; setting attributes whose
    // names begin with `failing` then fails with `error`. It is saved by rename, or `inPlace`;
    // afterwards it has the same mode and attributes but those named in `dropped`.
    QTest::addColumn<QStringList>("folderAcl");
    QTest::addColumn<QStringList>("acl");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QStringList>("dropped");

    const QStringList acl = {"-m", "u:nobody:rw-,g:users:r--"};
    const QStringList user = {"user.comment=my notes", "user.mime_type=text/plain"};
    QTest::newRow("ACL") << QStringList{} << acl << QStringList{} << QString() << 0 << false
                         << QStringList{};
    QTest::newRow("user attributes") << QStringList{} << QStringList{} << user << QString() << 0
                                     << false << QStringList{};
    QTest::newRow("ACL and user attributes")
        << QStringList{} << acl << user << QString() << 0 << false << QStringList{};
    QTest::newRow("security attribute")
        << QStringList{} << QStringList{} << QStringList{"security.quillnote=label"} << QString()
        << 0 << false << QStringList{};
    // The folder's default ACL passes to new files, a temporary included, while "-b" strips it
    // from the file itself. The save must remove the inherited ACL, or the file would open up to
    // the group.
    QTest::newRow("no ACL in a folder that gives one to new files")
        << QStringList{"-d", "-m", "g:users:rwx"} << QStringList{"-b"} << user << QString() << 0
        << false << QStringList{};
    // If the replacement cannot carry the ACL, renaming it into place would lose the access rules.
    // The save must write in place instead, which the unchanged inode shows.
    QTest::newRow("ACL that cannot be given to a new file")
        << QStringList{} << acl << user << "system.posix_acl_access" << EOPNOTSUPP << true
        << QStringList{};
    QTest::newRow("user attribute that cannot be given to a new file")
        << QStringList{} << acl << user << "user." << ENOSPC << true << QStringList{};
    // A refused security attribute is no reason to write in place: the file is still replaced, and
    // only this attribute is missing afterwards.
    QTest::newRow("security attribute the system keeps for itself")
        << QStringList{} << acl << QStringList{"security.quillnote=label"} << "security." << EPERM
        << false << QStringList{"security.quillnote"};
}

// A save must not drop what else says who may read the file, nor what the user noted on it.
void TestSafeSave::attributesKept()
{
    QFETCH(QStringList, folderAcl);
    QFETCH(QStringList, acl);
    QFETCH(QStringList, extra);
    QFETCH(QString, failing);
    QFETCH(int, error);
    QFETCH(bool, inPlace);
    QFETCH(QStringList, dropped);
    const QString path = work() + "/file.txt";
    // Set before the file is made, so the file and any later temporary start from the same
    // inherited ACL.
    if (!setAcl(work(), folderAcl))
        QSKIP("no ACLs here (setfacl failed)");
    makeFile(path, "old\n", 0640);
    if (!setAcl(path, acl))
        QSKIP("no ACLs here (setfacl failed)");
    for (const QString &attribute : std::as_const(extra)) {
        // The name ends at the first '=', and the value is all that follows, so a value may itself
        // contain '='.
        const QByteArray name = attribute.section('=', 0, 0).toUtf8();
        const QByteArray value = attribute.section('=', 1).toUtf8();
        if (::setxattr(QFile::encodeName(path).constData(), name.constData(), value.constData(),
                       size_t(value.size()), 0)
            != 0)
            QSKIP(qPrintable("cannot set " + name + " here: " + errorText(errno)));
    }
    // Read after the ACL is set, because the group bits of the mode then show the ACL's mask and
    // may no longer be those of 0640.
    const QStringList before = attributes(path);
    const ino_t inode = status(path).st_ino;

    SystemCallFaults::failSetAttribute(failing.toUtf8().constData(), error);
    const QString message = saveFileSafely(path, QByteArray("new\n"));
    SystemCallFaults::failSetAttribute("", 0);

    QCOMPARE(message, QString());
    QCOMPARE(TempHome::readFile(path), QByteArray("new\n"));
    // One comparison for both cases: the inode must stay when written in place and must change
    // when replaced.
    QCOMPARE(status(path).st_ino == inode, inPlace);
    QStringList expected = before;
    expected.removeIf([&](const QString &line) { return dropped.contains(line.section(' ', 0, 0)); });
    QCOMPARE(attributes(path), expected);
    QCOMPARE(entries(work()), QStringList{"file.txt"});
    QVERIFY(snapshot(cacheFolder()).isEmpty());
}

void TestSafeSave::staleTemporariesGo_data()
{
    // Entries in the folder before another file is saved there: of ours and left by a killed
    // writer (gone afterwards), of ours and held by a writer at work, or not of ours (both
    // stay).
    QTest::addColumn<QStringList>("stale");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<bool>("named");

    // The second name is 247 bytes long, 1 + 230 + 15 + 1, and so still fits the limit of 255. Its
    // random part is a single letter.
    const QStringList stale = {".notes.txt.quillnote-tmp-1x3k9z",
                               "." + QString(230, 'n') + ".quillnote-tmp-a"};
    const QStringList others = {
        "notes.txt.quillnote-tmp-abc",      // not hidden
        ".notes.txt.quillnote-tmp-",        // no random part
        ".notes.txt.quillnote-tmp-ABC",     // not one of our random parts
        ".notes.txt.quillnote-tmp-abc.bak", // something else
        ".notes.txt.quillnote-tmp-dir/",    // a folder
        ".notes.txt.quillnote-tmp-lnk->notes.txt", // a link
        "notes.txt",
    };
    for (const bool named : {false, true}) {
        const QByteArray way = named ? "named temporaries" : "unnamed temporaries";
        QTest::newRow(("left by killed writers, " + way).constData())
            << stale << others << named;
        // "held" is itself a valid random part, so the name alone would mark this file as stale.
        // Only the lock says that its writer is still at work.
        QTest::newRow(("one held by a writer at work, " + way).constData())
            << QStringList{".Quillnote.ini.quillnote-tmp-held"} << QStringList() << named;
    }
}

void TestSafeSave::staleTemporariesGo()
{
    QFETCH(QStringList, stale);
    QFETCH(QStringList, kept);
    QFETCH(bool, named);
    build(work(), stale + kept);
    // A writer at work holds a lock on its temporary.
    int held = -1;
    for (const QString &name : std::as_const(stale)) {
        if (name.endsWith("-held")) {
            // flock belongs to the opened file and not to the process, so the save sees this lock
            // as foreign although it runs in the same process.
            held = ::open(QFile::encodeName(work() + '/' + name).constData(), O_RDWR);
            QVERIFY(held >= 0);
            QCOMPARE(::flock(held, LOCK_EX), 0);
        }
    }
    // Closing the descriptor releases the lock. The guard also restores the default temporaries if
    // a check ends the function early.
    const auto release = qScopeGuard([&] {
        if (held >= 0)
            ::close(held);
        AtomicFile::allowUnnamedTemporaries(true);
    });
    AtomicFile::allowUnnamedTemporaries(!named);

    // The file saved has a different name from those in the stale entries, so the sweep must cover
    // the folder and not just the temporaries of the file being saved.
    QCOMPARE(saveFileSafely(work() + "/saved.txt", QByteArray("saved\n")), QString());

    QStringList expected = kept + QStringList{"saved.txt"};
    if (held >= 0)
        expected += stale;
    // Turns the setup notation back into plain names: "lnk->notes.txt" becomes "lnk" and "dir/"
    // becomes "dir".
    for (QString &name : expected)
        name = name.section("->", 0, 0).remove(QRegularExpression("/$"));
    expected.sort();
    QCOMPARE(entries(work()), expected);
}

void TestSafeSave::unfinishedSaveIsFound_data()
{
    // `file.txt` holds "content"; `backups` are made holding `held` (in the cache folder
    // where the name says so), and `found` is the one announced, if any, and `left` what
    // stays of them.
    QTest::addColumn<QStringList>("backups");
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QStringList>("left");

    const QString beside = ".file.txt.quillnote-backup";
    // The placeholders stand for values known only while the test runs and are filled in by
    // place().
    const QString cache = "<cache>/file.txt.<hash>.quillnote-backup";
    QTest::newRow("none") << QStringList() << QByteArray() << QString() << QStringList();
    QTest::newRow("beside the file") << QStringList{beside} << QByteArray("old")
                                     << beside << QStringList{beside};
    QTest::newRow("numbered") << QStringList{beside + "-3"} << QByteArray("old")
                              << beside + "-3" << QStringList{beside + "-3"};
    QTest::newRow("in the cache folder") << QStringList{cache} << QByteArray("old") << cache
                                         << QStringList{cache};
    // A backup equal to the file tells of nothing lost, so none is announced and the copy is
    // removed.
    QTest::newRow("the same as the file") << QStringList{beside} << QByteArray("content")
                                          << QString() << QStringList();
    // Neither a backup named after another file beside this one nor one in the cache with a
    // different hash may be announced or removed.
    QTest::newRow("another file's") << QStringList{".other.txt.quillnote-backup",
                                                   "<cache>/file.txt.0badf00d.quillnote-backup"}
                                    << QByteArray("old") << QString()
                                    << QStringList{".other.txt.quillnote-backup",
                                                   "<cache>/file.txt.0badf00d.quillnote-backup"};
    QTest::newRow("held by a save at work") << QStringList{beside + "-held"}
                                            << QByteArray("old") << QString()
                                            << QStringList{beside + "-held"};
}

void TestSafeSave::unfinishedSaveIsFound()
{
    QFETCH(QStringList, backups);
    QFETCH(QByteArray, held);
    QFETCH(QString, found);
    QFETCH(QStringList, left);
    const QString path = work() + "/file.txt";
    makeFile(path, "content", 0644);
    // The name in the cache carries the first 8 hex digits of the SHA-1 of the full path, which
    // tells files of the same name in different folders apart. The test works it out itself, so
    // both sides must keep the same rule.
    const QString hash = QCryptographicHash::hash(QFile::encodeName(path),
                                                  QCryptographicHash::Sha1)
                             .toHex()
                             .left(8);
    const auto place = [&](QString name) {
        name.replace("<hash>", hash);
        return name.startsWith("<cache>") ? name.replace("<cache>", cacheFolder())
                                          : work() + '/' + name;
    };
    int lock = -1;
    for (QString name : std::as_const(backups)) {
        const bool atWork = name.endsWith("-held");
        // "-held" is only a mark for the test: ".file.txt.quillnote-backup-held" is made as
        // ".file.txt.quillnote-backup-2". The mark has to be read before it is removed.
        name = place(name.remove("-held").append(atWork ? "-2" : ""));
        makeFile(name, held, 0600);
        if (atWork) {
            lock = ::open(QFile::encodeName(name).constData(), O_RDWR);
            // The lock is kept until the end of the test and stands for a save still running,
            // whose backup must be neither announced nor deleted.
            QCOMPARE(::flock(lock, LOCK_EX), 0);
        }
    }
    const auto release = qScopeGuard([&] {
        if (lock >= 0)
            ::close(lock);
    });

    QCOMPARE(unfinishedSaveBackup(path), found.isEmpty() ? QString() : place(found));
    for (QString name : std::as_const(left)) {
        const bool atWork = name.endsWith("-held");
        name = place(name.remove("-held").append(atWork ? "-2" : ""));
        QCOMPARE(TempHome::readFile(name), held);
    }
    // The one extra entry is file.txt itself. Counting both folders shows removed and added
    // backups alike.
    QCOMPARE(entries(work()).size() + entries(cacheFolder()).size(), left.size() + 1);
    QCOMPARE(TempHome::readFile(path), QByteArray("content"));
}

void TestSafeSave::killedSaves_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("by rename") << false;
    QTest::newRow("in place, hard-linked") << true;
}

// Saves of 100 MB killed at random moments, with unnamed and named temporaries by turns:
// the file is always the old or the new content, or the next open tells of the kept copy
// of the old one; and once the next save into the folder is done, nothing of ours is left.
void TestSafeSave::killedSaves()
{
    QFETCH(bool, inPlace);
    constexpr qsizetype size = 100 * 1024 * 1024;
    constexpr int runs = 20;
    // Two contents of equal size that differ only in the case of one letter, so the size alone
    // cannot tell the outcomes apart.
    QByteArray contents[2] = {pattern(size), pattern(size)};
    contents[1].replace('a', 'A');
    const QString folder = work();
    const QString path = folder + "/file.txt";
    makeFile(path, contents[0], 0644);
    QStringList files = {"file.txt", "next.txt"};
    if (inPlace) {
        build(folder, {"link.txt=>file.txt"});
        files.insert(1, "link.txt");
    }
    // Creates next.txt beforehand, so the list of expected names is the same in each run.
    QCOMPARE(saveFileSafely(folder + "/next.txt", QByteArray("next")), QString());

    // The origin appears in the failure messages, so the same sequence of delays can be drawn
    // again.
    const quint32 origin = QRandomGenerator::global()->generate();
    QRandomGenerator random(origin);
    // One whole save, to know when to kill the others.
    const qint64 whole = saveInChild(path, contents[1], false, -1);
    QVERIFY(whole > 0);
    QCOMPARE(TempHome::readFile(path), contents[1]);
    int current = 1;
    int outcomes[3] = {}; // old content, new content, torn and told
    for (int run = 0; run < runs; ++run) {
        const QString where = QString("run %1 from random origin %2").arg(run).arg(origin);
        const int next = 1 - current;
        const bool named = run % 2 == 1;
        // The delay is drawn from 0 up to 10 % beyond a whole save: at 200000 microseconds it
        // stays below 220000. Some kills may so come after the end and leave the new content.
        saveInChild(path, contents[next], named, random.bounded(whole + whole / 10));

        const QByteArray now = TempHome::readFile(path);
        const QString backup = unfinishedSaveBackup(path);
        // 0 is the content from before this run, 1 the new one and 2 neither. With `current` 1, a
        // file equal to contents[1] means 0 and one equal to contents[0] means 1.
        const int outcome = now == contents[current] ? 0 : now == contents[next] ? 1 : 2;
        ++outcomes[outcome];
        QVERIFY2(outcome < 2 || !backup.isEmpty(), qPrintable(where + ": torn, and not told"));
        // A backup may also be announced when all the new content is there but the child died
        // before removing it. It must hold the full old content in either case.
        if (!backup.isEmpty())
            QVERIFY2(TempHome::readFile(backup) == contents[current], qPrintable(where));

        // The next save clears the dead child's temporaries from the folder. The backup is
        // expected to survive it, because it may be the only whole copy.
        QCOMPARE(saveFileSafely(folder + "/next.txt", QByteArray("next")), QString());
        QStringList expected = files;
        if (!backup.isEmpty())
            expected += QFileInfo(backup).fileName();
        expected.sort();
        QVERIFY2(entries(folder) == expected, qPrintable(where + ": " + entries(folder).join(' ')));
        QVERIFY(snapshot(cacheFolder()).isEmpty());

        if (!backup.isEmpty()) {
            // The user takes the old content back, in place.
            QFile file(path);
            // Writing through the existing file keeps the inode and with it the hard link.
            // `current` stays as it is, since the old content is back.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(contents[current]), size);
            file.close();
            QVERIFY(QFile::remove(backup));
        } else {
            // With no backup the file is whole, and `current` follows what it holds, so the next
            // run knows old from new.
            current = outcome == 1 ? next : current;
        }
    }
    qInfo("%d saves of %lld us each, killed within %lld us: %d left the old content, %d the "
          "new one, %d a torn file with the old content kept and told",
          runs, whole, whole + whole / 10, outcomes[0], outcomes[1], outcomes[2]);
}

namespace {

// Opens the file by its raw bytes, so the setup does not depend on the conversion of names that
// these tests are checking.
void writeBytes(const QByteArray &name, const QByteArray &content)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY2(fd >= 0, name.constData());
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
}

QByteArray readBytes(const QByteArray &name)
{
    QFile file;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    // QFile takes over the descriptor and closes it. The marker text is returned for a file that
    // cannot be opened, so that it is not mistaken for an empty one.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<unreadable>";
    return file.readAll();
}

} // namespace

// A name that is not UTF-8 is saved by its own bytes, whichever way the save goes: no file
// of another name appears, its stale temporaries go, and its backup is found again.
void TestSafeSave::namesThatAreNotUtf8_data()
{
    // Lines: "name" a file holding "old", "name=>other" a hard link, "name->target" a
    // symbolic link, "name~" a stale temporary; then the name saved to, the file that must
    // hold the content, and the names the folder holds afterwards.
    QTest::addColumn<QByteArrayList>("setup");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArrayList>("after");
    // The byte E9 opens a three-byte sequence in UTF-8, and the '.' after it cannot continue one,
    // so these names cannot be decoded as UTF-8.
    QTest::newRow("a new file") << QByteArrayList{} << QByteArray("new\xe9.txt")
                                << QByteArray("new\xe9.txt") << QByteArrayList{"new\xe9.txt"};
    QTest::newRow("an existing file") << QByteArrayList{"caf\xe9.txt"} << QByteArray("caf\xe9.txt")
                                      << QByteArray("caf\xe9.txt") << QByteArrayList{"caf\xe9.txt"};
    // Saved under one name and read back under the other, which shows that the file was written in
    // place.
    QTest::newRow("in place, hard-linked")
        << QByteArrayList{"caf\xe9.txt", "o\xe8=>caf\xe9.txt"} << QByteArray("caf\xe9.txt")
        << QByteArray("o\xe8") << QByteArrayList{"caf\xe9.txt", "o\xe8"};
    QTest::newRow("through a link")
        << QByteArrayList{"caf\xe9.txt", "l\xe9->caf\xe9.txt"} << QByteArray("l\xe9")
        << QByteArray("caf\xe9.txt") << QByteArrayList{"caf\xe9.txt", "l\xe9"};
    QTest::newRow("through a dangling link")
        << QByteArrayList{"l\xe9->new\xe9.txt"} << QByteArray("l\xe9")
        << QByteArray("new\xe9.txt") << QByteArrayList{"l\xe9", "new\xe9.txt"};
    // The '~' marks the line as a temporary and is taken off before the file is made, so the name
    // on disk ends in "-tmp-abc1234".
    QTest::newRow("a stale temporary of the name goes")
        << QByteArrayList{"caf\xe9.txt", ".caf\xe9.txt.quillnote-tmp-abc1234~"}
        << QByteArray("caf\xe9.txt") << QByteArray("caf\xe9.txt")
        << QByteArrayList{"caf\xe9.txt"};
}

void TestSafeSave::namesThatAreNotUtf8()
{
    QFETCH(QByteArrayList, setup);
    QFETCH(QByteArray, saved);
    QFETCH(QByteArray, target);
    QFETCH(QByteArrayList, after);
    QVERIFY(QDir().mkpath(work()));
    const QByteArray folder = QFile::encodeName(work()) + '/';
    for (const QByteArray &line : std::as_const(setup)) {
        if (line.contains("=>"))
            QCOMPARE(::link((folder + line.split('=').last().mid(1)).constData(),
                            (folder + line.left(line.indexOf("=>"))).constData()), 0);
        else if (line.contains("->"))
            QCOMPARE(::symlink(line.mid(line.indexOf("->") + 2).constData(),
                               (folder + line.left(line.indexOf("->"))).constData()), 0);
        else
            writeBytes(folder + QByteArray(line).replace('~', ""), "old");
    }

    QCOMPARE(saveFileSafely(fileNameFromBytes(folder + saved), QByteArray("new\n")), QString());

    QCOMPARE(readBytes(folder + target), QByteArray("new\n"));
    QCOMPARE(readBytes(folder + saved), QByteArray("new\n"));
    // Names are compared as bytes and not through entries(), whose strings could make two
    // different undecodable names look alike. They are sorted to match the order in `after`.
    QList<QByteArray> names = folderEntries(work());
    std::sort(names.begin(), names.end());
    QCOMPARE(names, after);
    QVERIFY(snapshot(cacheFolder()).isEmpty());
}

// The backup an in-place save of such a name left is found by its bytes.
void TestSafeSave::unfinishedSaveOfANameThatIsNotUtf8()
{
    QVERIFY(QDir().mkpath(work()));
    const QByteArray folder = QFile::encodeName(work()) + '/';
    writeBytes(folder + "caf\xe9.txt", "content");
    writeBytes(folder + ".caf\xe9.txt.quillnote-backup", "old");
    // Differs from the wanted name in a single byte. Decoding that replaced bad bytes would make
    // the two equal, so only a comparison by bytes finds the right backup.
    writeBytes(folder + ".caf\xe8.txt.quillnote-backup", "another's");
    QCOMPARE(fileNameBytes(unfinishedSaveBackup(fileNameFromBytes(folder + "caf\xe9.txt"))),
             folder + ".caf\xe9.txt.quillnote-backup");
}

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestSafeSave)
#include "tst_safesave.moc"
