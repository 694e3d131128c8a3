/*
 * Runs work in a forked child and brings its text back through a pipe as UTF-8. An exit status
 * other than 0 turns the result into nullopt, which keeps a failure apart from an empty answer.
 */
#include "Unprivileged.h"

#include <QByteArray>

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

std::optional<QString> runInChild(const std::function<bool()> &prepare,
                                  const std::function<QString()> &work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (!prepare())
            ::_exit(2);
        const QByteArray answer = work().toUtf8();
        const bool sent = ::write(channel[1], answer.constData(), size_t(answer.size()))
                          == answer.size();
        ::_exit(sent ? 0 : 3);
    }
    ::close(channel[1]);
    // Read to the end before waitpid: an answer larger than the pipe holds would block the child
    // in write while the parent waited for its exit.
    QByteArray answer;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            answer.append(buffer, got);
        else if (errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int exitStatus = 0;
    if (child < 0 || ::waitpid(child, &exitStatus, 0) != child || !WIFEXITED(exitStatus)
        || WEXITSTATUS(exitStatus) != 0)
        return std::nullopt;
    return QString::fromUtf8(answer);
}

std::optional<QString> runUnprivileged(const std::function<QString()> &work)
{
    if (::geteuid() != 0)
        return work();
    return runInChild(
        [] {
            // Groups and group id go first, since after setuid the process no longer has the right
            // to change them.
            return ::setgroups(0, nullptr) == 0 && ::setgid(UnprivilegedUser) == 0
                   && ::setuid(UnprivilegedUser) == 0;
        },
        work);
}
