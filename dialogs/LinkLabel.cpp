/*
 * Shows a caption that may act as a link, decided by the scheme of its address. Web and file
 * addresses become active in the constructor; a mailto: address starts plain and may turn active
 * later, when a background query answers. setActive() changes the flag, the font, the colour and
 * the cursor together, so look and behaviour agree. A click on an active label hands the address
 * to shellLauncher().
 */
#include "LinkLabel.h"

#include "platform/Contrast.h"
#include "platform/ShellLaunch.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>

LinkLabel::LinkLabel(const QString &caption, const QUrl &address, QWidget *parent)
    : QLabel(caption, parent), m_address(address)
{
    if (!address.isEmpty())
        setToolTip(address.toString());
    const QString scheme = address.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("file")) {
        setActive(true);
    } else {
        setActive(false);
        if (scheme == QLatin1String("mailto"))
            askForMailHandler();
    }
}

void LinkLabel::setActive(bool active)
{
    m_active = active;
    // Built on the current font, so a caption set in another size or weight keeps it and only the
    // underline changes.
    QFont look = font();
    look.setUnderline(active);
    setFont(look);
    // The palette's link colour, in a shade that stands out from its background.
    const QPalette palette = QGuiApplication::palette();
    QPalette colours = this->palette();
    colours.setColor(QPalette::WindowText,
                     active ? readableColour(palette.color(QPalette::Link),
                                             palette.color(QPalette::Window), TextContrast)
                            : palette.color(QPalette::WindowText));
    setPalette(colours);
    if (active)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

// The desktop opener cannot say in advance whether anything takes mailto: links, so ask
// the MIME database in the background; the label stays plain unless a handler turns up.
void LinkLabel::askForMailHandler()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return;
    // As a child of the label, the query is destroyed with it if the label goes first.
    auto *query = new QProcess(this);
    query->setStandardErrorFile(QProcess::nullDevice());
    connect(query, &QProcess::finished, this, [this, query](int exitCode) {
        // Exit code 0 alone is not enough: an empty answer means that no handler is registered.
        if (exitCode == 0 && !query->readAllStandardOutput().trimmed().isEmpty())
            setActive(true);
        query->deleteLater();
    });
    // Started only after the connection is made, so the end of the process cannot be missed.
    query->start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                           QStringLiteral("x-scheme-handler/mailto")});
}

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    // Set anew on every press, so pressing another button in between cancels a click that was
    // under way.
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the label before letting go cancels the click, as with a push button.
    const bool clicked = m_pressed && event->button() == Qt::LeftButton
                         && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (clicked && m_active)
        shellLauncher().openUrl(m_address);
    QLabel::mouseReleaseEvent(event);
}
