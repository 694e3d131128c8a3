#pragma once

#include "app/CommandLine.h"
#include "platform/InstanceChannel.h"

#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

/// What a second start hands to the running instance: the files of its command line, found
/// from its working folder (full paths, and the line to show), and the desktop's token that
/// lets the running frame come to the front.
struct Handover
{
    QList<CommandLineFile> files;
    QString activationToken;
    bool operator==(const Handover &) const = default;
};

QByteArray encodeHandover(const Handover &handover);
/// Nothing when the bytes are no handover this version wrote.
std::optional<Handover> decodeHandover(const QByteArray &bytes);

/// The files the command line names, as commandLineFiles finds them from the working folder,
/// with full paths.
QList<CommandLineFile> commandLineFilesHere(const QStringList &arguments);

/// The name of the socket of one display: "quillnote-x11-:0", "quillnote-wayland-wayland-0".
/// `platformName` is Qt's (xcb, wayland), `qtArguments` the options Qt was given (-display),
/// the other two the environment's DISPLAY and WAYLAND_DISPLAY. Empty where the program does
/// not show on a desktop's display (offscreen, a platform of no known display).
QString instanceName(const QString &platformName, const QByteArrayList &qtArguments,
                     const QString &x11Display, const QString &waylandDisplay);

/// One instance per user and display: the first start serves the display, a later one hands
/// its files over and ends. Lives for the whole run.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        HandedOver, ///< the running instance took the files: this start ends
        Primary,    ///< this start serves the display
        Alone,      ///< a separate instance that serves nobody
    };

    /// `folder` is the user's runtime folder; an empty `name` means no display to share.
    SingleInstance(const QString &folder, const QString &name);

    /// Hands the work to the running instance, or, if there is none, becomes the one that
    /// serves. A running instance that does not answer within `patienceMs`, a channel that is
    /// not the user's alone, or `separate` (--new-instance) make this start one of its own.
    Role start(const Handover &handover, bool separate, int patienceMs = 2000);
    /// No more handovers: the frame is closing.
    void stop();

signals:
    /// A later start handed this over.
    void handedOver(const Handover &handover);

private:
    bool serve();

    QString m_socketPath;
    QString m_lockPath;
    InstanceLock m_lock;
    InstanceServer m_server;
};
