#pragma once

#include <QLabel>
#include <QUrl>

/// A caption that opens an address when clicked, where the desktop can open it: http(s)
/// and file: addresses always, mailto: once a mail handler is known to be registered. Such
/// a link is drawn blue and underlined under a hand pointer; otherwise the caption is plain
/// and a click does nothing. The address is the tooltip.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    /// An empty address makes a caption that never links.
    LinkLabel(const QString &caption, const QUrl &address, QWidget *parent = nullptr);

    QUrl address() const { return m_address; }
    bool isActive() const { return m_active; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setActive(bool active);
    void askForMailHandler();

    QUrl m_address;
    bool m_active = false;
    bool m_pressed = false;
};
