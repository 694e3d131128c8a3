/*
 * Checks how starts of the program on one display find each other, so that one serves and later
 * ones hand it their files. The first tests try the parts alone: the encoded handover, the name
 * made from the display, the option for a separate instance and the folder check. The others run
 * starts, servers and locks in a fresh private folder from init(). As start() blocks while it
 * hands over, the later start often runs in a thread of its own while the test's thread takes
 * events for the serving side. Tests that fork a process of another user need root.
 */
#include "app/SingleInstance.h"
#include "app/StartupOptions.h"
#include "platform/InstanceChannel.h"

#include "Unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <QMutex>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <grp.h>
#include <latch>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Needed for the data columns and for reading the Handover back out of the arguments a QSignalSpy
// records.
Q_DECLARE_METATYPE(Handover)

using FolderCheck = InstanceChannel::FolderCheck;
using Role = SingleInstance::Role;

namespace {

const QString Name = QStringLiteral("quillnote-x11-:5");

sockaddr_un addressOf(const QString &path)
{
    // Zeroed first: strncpy() copies one byte less than the array holds, so the last zero stays
    // and ends the path. A longer path would be cut, so the test folders have to stay short.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
    return address;
}

Handover handoverOf(const QString &file, int line = 0)
{
    return {{{file, line}}, QString()};
}

// A start of the program in a thread of its own, as another process would be: it blocks
// while it hands over, so the instance it hands to must go on running here.
struct LaterStart
{
    QString folder;
    Handover handover;
    bool separate = false;
    Role role = Role::Alone;

    // The thread works on this object through the captured pointer, so the LaterStart must stay
    // where it is until the thread has ended.
    std::unique_ptr<QThread> run()
    {
        std::unique_ptr<QThread> thread(QThread::create([this] {
            // Made inside the thread, so that its Qt objects belong there, and gone again before
            // the thread counts as finished.
            SingleInstance instance(folder, Name);
            role = instance.start(handover, separate);
        }));
        thread->start();
        return thread;
    }
};

// Waits up to ten seconds while taking events. QThread::wait() would block this thread, and with
// it the first instance, which could then answer nobody.
bool finish(QThread &thread)
{
    return QTest::qWaitFor([&] { return thread.isFinished(); }, 10000);
}

// A process of the unprivileged user that listens on a socket in `folder` (which that user
// may write) until it has taken one connection or three seconds have passed; it reports
// through a pipe first that it listens, then how many bytes the connection brought (-1: no
// connection).
struct ForeignListener
{
    pid_t pid = -1;
    int report = -1;

    // Returns true once the child has said that it listens, so the caller may move the socket file
    // or change its owner without racing it.
    bool start(const QString &socketPath)
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return false;
        // Built before the fork, because encoding the path allocates memory and the child should
        // keep to plain system calls.
        sockaddr_un address = addressOf(socketPath);
        pid = ::fork();
        // The child leaves by _exit() on each path, so it never runs the exit handlers of the test
        // program it was copied from.
        if (pid == 0) {
            ::close(channel[0]);
            // Groups go first and the user last: after setuid() the process no longer has the
            // right to change the others.
            if (::setgroups(0, nullptr) != 0 || ::setgid(UnprivilegedUser) != 0
                || ::setuid(UnprivilegedUser) != 0)
                ::_exit(2);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // Bound after the change of user, so the socket file belongs to that user.
            if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
                || ::listen(fd, 4) != 0)
                ::_exit(3);
            char ready = 'L';
            if (::write(channel[1], &ready, 1) != 1)
                ::_exit(4);
            // Stays -1 if nobody connects in three seconds; a connection that sends nothing gives
            // 0. socketOfAnotherUserIsNotUsed() tells the two apart.
            int got = -1;
            pollfd waiting{fd, POLLIN, 0};
            if (::poll(&waiting, 1, 3000) == 1) {
                const int connection = ::accept(fd, nullptr, nullptr);
                char buffer[4096];
                got = 0;
                for (ssize_t n; (n = ::read(connection, buffer, sizeof buffer)) > 0;)
                    got += int(n);
            }
            ::_exit(::write(channel[1], &got, sizeof got) == sizeof got ? 0 : 5);
        }
        ::close(channel[1]);
        report = channel[0];
        char ready = 0;
        // The parent closed its write end, so a child that fails before it listens brings an end
        // of file here, not an endless wait.
        return pid > 0 && ::read(report, &ready, 1) == 1 && ready == 'L';
    }

    // The bytes the connection brought, -1 for none; once the listener has ended.
    std::optional<int> bytesReceived()
    {
        int got = 0;
        const bool read = ::read(report, &got, sizeof got) == sizeof got;
        ::close(report);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return read ? std::optional<int>(got) : std::nullopt;
    }
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void handoverRoundTrip_data();
    void handoverRoundTrip();
    void malformedHandover_data();
    void malformedHandover();
    void instanceName_data();
    void instanceName();
    void newInstanceOption_data();
    void newInstanceOption();
    void privateFolder_data();
    void privateFolder();

    void laterStartHandsOverToTheFirst();
    void separateStartServesNobody();
    void startsAloneInAFolderOthersMayEnter();
    void noAnswerInTimeStartsAlone_data();
    void noAnswerInTimeStartsAlone();
    void socketOfADeadInstanceIsReplaced();
    void stoppedInstanceLetsTheNextServe();
    void lockNotInheritedByStartedPrograms();
    void simultaneousStartsEndAsOne();
    void socketOfAnotherUserIsNotUsed_data();
    void socketOfAnotherUserIsNotUsed();
    void connectionOfAnotherUserIsDropped();

private:
    // These two names have to match the ones SingleInstance builds from folder and name, as some
    // tests put their own lock or socket there first.
    QString socketPath() const { return m_folder + "/" + Name + ".socket"; }
    QString lockPath() const { return m_folder + "/" + Name + ".lock"; }

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_folder;
};

// QtTest calls this before each test function and each row. Replacing the QTemporaryDir deletes
// the previous one with all it held. The chmod after mkdir() fixes the mode at 0700 whatever the
// umask; with rights for others the starts would end as Role::Alone.
void TestSingleInstance::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_folder = m_root->path() + "/runtime";
    QVERIFY(QDir().mkdir(m_folder));
    QCOMPARE(::chmod(QFile::encodeName(m_folder).constData(), 0700), 0);
}

void TestSingleInstance::handoverRoundTrip_data()
{
    QTest::addColumn<Handover>("handover");
    QTest::newRow("no files: the frame only comes to the front") << Handover{};
    QTest::newRow("files and their lines")
        << Handover{{{"/home/u/a.txt", 0}, {"/home/u/b.txt", 12}, {"/home/u/a.txt", 3}}, ""};
    QTest::newRow("names with line breaks, tabs, blanks and other scripts")
        << Handover{{{"/tmp/line\nbreak\t.txt", 1}, {"/tmp/  Grüße 文字.txt", 0}}, ""};
    QTest::newRow("the desktop's activation token")
        << Handover{{{"/a", 0}}, "kwin-1234_TIME5678"};
}

void TestSingleInstance::handoverRoundTrip()
{
    QFETCH(Handover, handover);
    QCOMPARE(decodeHandover(encodeHandover(handover)), std::optional<Handover>(handover));
}

void TestSingleInstance::malformedHandover_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = encodeHandover(Handover{{{"/a.txt", 2}}, "t"});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another program's message") << QByteArray("GET / HTTP/1.0\r\n\r\n");
    QTest::newRow("another version") << QByteArray(good).replace("handover-1", "handover-2");
    QTest::newRow("cut short") << good.left(good.size() - 3);
    QTest::newRow("bytes after the end") << good + "x";
    // encodeHandover() lets this name and the negative line below through, so decodeHandover() has
    // to refuse them. A relative name would mean another file in a receiver with another working
    // folder.
    QTest::newRow("a relative name") << encodeHandover(Handover{{{"a.txt", 0}}, ""});
    QTest::newRow("a negative line") << encodeHandover(Handover{{{"/a.txt", -4}}, ""});
    QByteArray huge = encodeHandover(Handover{});
    // An empty handover ends in its four-byte file count. Putting 7fffffff there claims 2147483647
    // files with none following, which has to be refused.
    huge.chop(4);
    QTest::newRow("more files than any command line")
        << huge + QByteArray::fromHex("7fffffff");
}

void TestSingleInstance::malformedHandover()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!decodeHandover(bytes).has_value());
}

void TestSingleInstance::instanceName_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("name");

    QTest::newRow("X11") << "xcb" << QStringList{} << ":0" << "wayland-0"
                         << "quillnote-x11-:0";
    // The screen number after the dot is dropped, so :1.2 gives :1 and all screens of a display
    // share one instance.
    QTest::newRow("X11 screens are one display")
        << "xcb" << QStringList{} << ":1.2" << "" << "quillnote-x11-:1";
    QTest::newRow("unix: is the local display") << "xcb" << QStringList{} << "unix:3" << ""
                                                << "quillnote-x11-:3";
    QTest::newRow("X11 over the network")
        << "xcb" << QStringList{} << "localhost:10.0" << "" << "quillnote-x11-localhost:10";
    QTest::newRow("-display wins over DISPLAY")
        << "xcb" << QStringList{"-display", ":7"} << ":0" << "" << "quillnote-x11-:7";
    QTest::newRow("--display too") << "xcb" << QStringList{"--display", ":8.0"} << ":0" << ""
                                   << "quillnote-x11-:8";
    QTest::newRow("no X display") << "xcb" << QStringList{} << "" << "" << "";
    QTest::newRow("Wayland") << "wayland" << QStringList{} << ":0" << "wayland-1"
                             << "quillnote-wayland-wayland-1";
    QTest::newRow("Wayland's default display")
        << "wayland" << QStringList{} << "" << "" << "quillnote-wayland-wayland-0";
    // The name becomes part of a file name, so the slashes and the blank turn into underscores; a
    // slash kept would point into another folder.
    QTest::newRow("a Wayland display given by its path")
        << "wayland-egl" << QStringList{} << "" << "/run/user/1000/w 1"
        << "quillnote-wayland-_run_user_1000_w_1";
    QTest::newRow("offscreen has no display to share")
        << "offscreen" << QStringList{} << ":0" << "wayland-0" << "";
}

void TestSingleInstance::instanceName()
{
    QFETCH(QString, platform);
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, name);
    QByteArrayList qtArguments{"quillnote"};
    for (const QString &argument : arguments)
        qtArguments.append(argument.toUtf8());
    // The leading colons are needed: this method has the same name as the free function and would
    // hide it.
    QCOMPARE(::instanceName(platform, qtArguments, display, wayland), name);
}

void TestSingleInstance::newInstanceOption_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<bool>("separate");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("not asked for") << QByteArrayList{"a.txt"} << false << QStringList{"a.txt"};
    QTest::newRow("taken out before the files")
        << QByteArrayList{"--new-instance", "a.txt", "b c"} << true
        << QStringList{"a.txt", "b c"};
    QTest::newRow("between files") << QByteArrayList{"a.txt", "--new-instance", "b.txt"} << true
                                   << QStringList{"a.txt", "b.txt"};
    QTest::newRow("after the separator it is a file name")
        << QByteArrayList{"--", "--new-instance"} << false << QStringList{"--new-instance"};
}

void TestSingleInstance::newInstanceOption()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(bool, separate);
    QFETCH(QStringList, files);
    arguments.prepend("quillnote");
    // These pointers lead into the byte arrays in arguments, so that list must not change from
    // here on.
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    // argv ends in a null pointer that argc does not count, hence arguments.size() below and not
    // argv.size().
    argv.push_back(nullptr);

    StartupOptions options(int(arguments.size()), argv.data());
    QCOMPARE(options.newInstance(), separate);
    QCOMPARE(options.fileArguments(), files);
    // Once taken as an option, it must not reach Qt. As a file name after the separator it may
    // still be in the list.
    QVERIFY(!options.qtArguments().contains("--new-instance") || !separate);
}

void TestSingleInstance::privateFolder_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<int>("mode");
    QTest::addColumn<FolderCheck>("check");

    QTest::newRow("the user's alone") << "folder" << 0700 << FolderCheck::Private;
    // One right for others is enough: 0711 lets them enter without listing, and 0740 lets the
    // group list.
    QTest::newRow("others may enter") << "folder" << 0711 << FolderCheck::OpenToOthers;
    QTest::newRow("the group may list it") << "folder" << 0740 << FolderCheck::OpenToOthers;
    QTest::newRow("open to all") << "folder" << 01777 << FolderCheck::OpenToOthers;
    // The link itself is judged, not the private folder it leads to.
    QTest::newRow("a link to a private folder") << "link" << 0700 << FolderCheck::NotAFolder;
    QTest::newRow("a file") << "file" << 0600 << FolderCheck::NotAFolder;
    QTest::newRow("missing") << "nothing" << 0 << FolderCheck::Missing;
    QTest::newRow("another user's") << "other" << 0700 << FolderCheck::OtherOwner;
}

void TestSingleInstance::privateFolder()
{
    QFETCH(QString, make);
    QFETCH(int, mode);
    QFETCH(FolderCheck, check);
    const QString real = m_root->path() + "/real";
    const QString path = m_root->path() + "/candidate";
    if (make == "folder" || make == "other") {
        QVERIFY(QDir().mkdir(path));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    } else if (make == "link") {
        QVERIFY(QDir().mkdir(real));
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), mode_t(mode)), 0);
        QVERIFY(QFile::link(real, path));
    } else if (make == "file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (make == "other") {
        if (::geteuid() != 0) {
            // Someone else's folder: the root folder stands for it.
            QCOMPARE(InstanceChannel::checkPrivateFolder("/"), check);
            return;
        }
        // Same mode as the first row, so only the owner can decide.
        QCOMPARE(::chown(QFile::encodeName(path).constData(), UnprivilegedUser, UnprivilegedUser), 0);
    }
    QCOMPARE(InstanceChannel::checkPrivateFolder(path), check);
}

void TestSingleInstance::laterStartHandsOverToTheFirst()
{
    SingleInstance first(m_folder, Name);
    // Spied from before the first start: the single signal expected below also shows that an
    // instance's own files are not reported as handed over.
    QSignalSpy handed(&first, &SingleInstance::handedOver);
    QCOMPARE(first.start(handoverOf("/first.txt"), false), Role::Primary);

    LaterStart later{m_folder, {{{"/x/a b.txt", 7}, {"/x/c.txt", 0}}, "token"}};
    const std::unique_ptr<QThread> thread = later.run();
    QVERIFY(finish(*thread));
    QCOMPARE(later.role, Role::HandedOver);
    QTRY_COMPARE(handed.size(), 1);
    QCOMPARE(handed.at(0).at(0).value<Handover>(), later.handover);
}

void TestSingleInstance::separateStartServesNobody()
{
    SingleInstance first(m_folder, Name);
    QSignalSpy handed(&first, &SingleInstance::handedOver);
    QCOMPARE(first.start(handoverOf("/first.txt"), false), Role::Primary);

    LaterStart separate{m_folder, handoverOf("/b.txt"), true};
    const std::unique_ptr<QThread> thread = separate.run();
    QVERIFY(finish(*thread));
    QCOMPARE(separate.role, Role::Alone);
    QTest::qWait(200);
    QCOMPARE(handed.size(), 0);

    // With none running, a separate start serves the display itself.
    first.stop();
    SingleInstance alone(m_folder, Name);
    QCOMPARE(alone.start(Handover{}, true), Role::Primary);
}

void TestSingleInstance::startsAloneInAFolderOthersMayEnter()
{
    QCOMPARE(::chmod(QFile::encodeName(m_folder).constData(), 0755), 0);
    for (int start = 1; start <= 2; ++start) {
        SingleInstance instance(m_folder, Name);
        QCOMPARE(instance.start(handoverOf("/a.txt"), false), Role::Alone);
    }
    // QDir::System is needed for sockets to be listed; without it a socket left behind would go
    // unseen.
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{});
}

void TestSingleInstance::noAnswerInTimeStartsAlone_data()
{
    QTest::addColumn<bool>("listening");
    // Either way the later start waits its patience out, no longer.
    QTest::newRow("the running one is busy") << true;
    QTest::newRow("the running one never began to listen") << false;
}

void TestSingleInstance::noAnswerInTimeStartsAlone()
{
    QFETCH(bool, listening);
    // The instance that holds the lock runs here and takes no events while the later start
    // waits: it cannot answer.
    InstanceLock lock;
    QVERIFY(lock.tryLock(lockPath()));
    InstanceServer server;
    QSignalSpy received(&server, &InstanceServer::received);
    // Listening without taking events is enough for the kernel to queue a connection, so the later
    // start can connect and then waits in vain. Without listen() it finds no socket at all.
    if (listening)
        QVERIFY(server.listen(socketPath()));

    SingleInstance later(m_folder, Name);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(later.start(handoverOf("/a.txt"), false, 400), Role::Alone);
    // The patience given is 400 ms. The lower bound leaves 50 ms for coarse timers, the upper one
    // room for a loaded machine.
    QVERIFY2(clock.elapsed() >= 350 && clock.elapsed() < 1500,
             qPrintable(QString::number(clock.elapsed())));
    // The late message is not taken: the start that sent it opens the files itself.
    QTest::qWait(200);
    QCOMPARE(received.size(), 0);
}

void TestSingleInstance::socketOfADeadInstanceIsReplaced()
{
    // A killed instance leaves its socket; nobody holds the lock any more.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = addressOf(socketPath());
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QCOMPARE(::listen(fd, 1), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(socketPath()));

    SingleInstance next(m_folder, Name);
    QSignalSpy handed(&next, &SingleInstance::handedOver);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(next.start(handoverOf("/a.txt"), false), Role::Primary);
    // The free lock shows that nobody serves, so the start must not wait for an answer from the
    // old socket.
    QVERIFY(clock.elapsed() < 1000);

    LaterStart later{m_folder, handoverOf("/b.txt")};
    const std::unique_ptr<QThread> thread = later.run();
    QVERIFY(finish(*thread));
    QCOMPARE(later.role, Role::HandedOver);
    QTRY_COMPARE(handed.size(), 1);
}

void TestSingleInstance::stoppedInstanceLetsTheNextServe()
{
    SingleInstance first(m_folder, Name);
    QCOMPARE(first.start(Handover{}, false), Role::Primary);
    first.stop();
    QVERIFY(!QFileInfo::exists(socketPath()));
    SingleInstance next(m_folder, Name);
    QCOMPARE(next.start(Handover{}, false, 300), Role::Primary);
}

void TestSingleInstance::lockNotInheritedByStartedPrograms()
{
    // A program the editor starts (a browser for a link) may outlive it; it must not keep
    // the display's lock, or every later start would wait and then run alone.
    SingleInstance first(m_folder, Name);
    QCOMPARE(first.start(Handover{}, false), Role::Primary);
    QProcess child;
    // Started while the lock is held, and still running when the next start tries for it.
    child.start("sleep", {"5"});
    QVERIFY(child.waitForStarted());
    first.stop();
    SingleInstance next(m_folder, Name);
    QCOMPARE(next.start(Handover{}, false, 300), Role::Primary);
    child.kill();
    child.waitForFinished();
}

void TestSingleInstance::simultaneousStartsEndAsOne()
{
    constexpr int Starts = 4;
    // Holds the threads until all four are ready, so that their starts overlap as much as
    // possible.
    std::latch ready(Starts);
    std::atomic<int> served{0};
    std::vector<Role> roles(Starts, Role::Alone);
    QList<Handover> taken;
    QMutex takenLock;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < Starts; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            SingleInstance instance(m_folder, Name);
            QObject::connect(&instance, &SingleInstance::handedOver, [&](const Handover &h) {
                const QMutexLocker locked(&takenLock);
                taken.append(h);
            });
            ready.arrive_and_wait();
            roles[i] = instance.start(handoverOf(QString("/file%1.txt").arg(i)), false);
            if (roles[i] != Role::Primary)
                return;
            ++served;
            // The one that serves runs until all the others are in.
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 8000) {
                // Events are taken before the mutex is locked: the handler locks it too, and
                // QMutex is not recursive.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                const QMutexLocker locked(&takenLock);
                if (taken.size() == Starts - 1)
                    break;
            }
        }));
        threads.back()->start();
    }
    for (const auto &thread : threads)
        QVERIFY(thread->wait(15000));
    QCOMPARE(served.load(), 1);
    QCOMPARE(std::count(roles.begin(), roles.end(), Role::HandedOver), Starts - 1);
    QCOMPARE(taken.size(), Starts - 1);
}

void TestSingleInstance::socketOfAnotherUserIsNotUsed_data()
{
    QTest::addColumn<bool>("socketFileOurs");
    QTest::newRow("the socket file is another user's") << false;
    QTest::newRow("our socket file, another user behind it") << true;
}

void TestSingleInstance::socketOfAnotherUserIsNotUsed()
{
    QFETCH(bool, socketFileOurs);
    if (::geteuid() != 0)
        QSKIP("only root can run a listener of another user");
    // The other user listens in a folder of its own; root moves the socket into ours.
    const QString theirs = m_root->path() + "/theirs";
    QVERIFY(QDir().mkdir(theirs));
    // QTemporaryDir makes its folder for the owner alone; the other user has to pass through it to
    // reach its own.
    QCOMPARE(::chmod(QFile::encodeName(m_root->path()).constData(), 0755), 0);
    QCOMPARE(::chown(QFile::encodeName(theirs).constData(), UnprivilegedUser, UnprivilegedUser), 0);
    ForeignListener listener;
    QVERIFY(listener.start(theirs + "/s"));
    // A listening socket stays tied to its file across a rename, so connections to the new path
    // still reach the other user's process.
    QCOMPARE(::rename(QFile::encodeName(theirs + "/s").constData(),
                      QFile::encodeName(socketPath()).constData()),
             0);
    // With the file owned by root, the user of the process behind the socket is the only thing
    // left that can give it away.
    if (socketFileOurs)
        QCOMPARE(::chown(QFile::encodeName(socketPath()).constData(), 0, 0), 0);
    // Its owner holds the lock, as a running instance would.
    InstanceLock lock;
    QVERIFY(lock.tryLock(lockPath()));

    SingleInstance later(m_folder, Name);
    QCOMPARE(later.start(handoverOf("/secret/plans.txt"), false, 1000), Role::Alone);
    const std::optional<int> got = listener.bytesReceived();
    QVERIFY(got.has_value());
    // With a foreign file no connection may be made, hence -1. With our file a connection is
    // needed to learn who listens, and it must be dropped before one byte of the handover is sent,
    // hence 0.
    QCOMPARE(*got, socketFileOurs ? 0 : -1);
}

void TestSingleInstance::connectionOfAnotherUserIsDropped()
{
    if (::geteuid() != 0)
        QSKIP("only root can connect as another user");
    QCOMPARE(::chmod(QFile::encodeName(m_root->path()).constData(), 0755), 0);
    // Folder and socket are opened to all, so that file rights do not stop the other user and the
    // server itself has to. SingleInstance would end as Alone in such a folder, hence the bare
    // InstanceServer.
    QCOMPARE(::chmod(QFile::encodeName(m_folder).constData(), 0755), 0);
    InstanceServer server;
    QSignalSpy received(&server, &InstanceServer::received);
    const QString path = socketPath();
    QVERIFY(server.listen(path));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0777), 0);

    // The other user's answer comes from a process of its own, while the server runs here.
    const QByteArray message = encodeHandover(handoverOf("/etc/shadow"));
    sockaddr_un address = addressOf(path);
    int channel[2];
    QCOMPARE(::pipe(channel), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(UnprivilegedUser) != 0
            || ::setuid(UnprivilegedUser) != 0)
            ::_exit(2);
        // No Qt here: the child of a Qt program may use only plain system calls.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // What the child reports: C if it could not connect, N if no answer came, or else the byte
        // the server answered with.
        char verdict = 'C';
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            const quint32 length = htonl(quint32(message.size()));
            [[maybe_unused]] ssize_t sent = ::write(fd, &length, 4);
            sent = ::write(fd, message.constData(), size_t(message.size()));
            char answer = 0;
            pollfd waiting{fd, POLLIN, 0};
            // A connection closed by the server makes read() return 0, which counts as no answer.
            verdict = ::poll(&waiting, 1, 2000) == 1 && ::read(fd, &answer, 1) == 1 ? answer
                                                                                    : 'N';
        }
        ::_exit(::write(channel[1], &verdict, 1) == 1 ? 0 : 3);
    }
    ::close(channel[1]);
    char verdict = 0;
    // The server lives in this thread, so the wait has to run events; poll() with a timeout of 0
    // only looks and returns.
    QVERIFY(QTest::qWaitFor(
        [&] {
            pollfd waiting{channel[0], POLLIN, 0};
            return ::poll(&waiting, 1, 0) == 1;
        },
        5000));
    QCOMPARE(::read(channel[0], &verdict, 1), 1);
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    // N, not C: the other user did get through to the socket, and the server gave it no answer.
    QCOMPARE(verdict, 'N');
    QTest::qWait(100);
    QCOMPARE(received.size(), 0);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
