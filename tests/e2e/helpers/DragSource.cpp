// Stands for a file manager in the end-to-end tests: a window of its own whose files, named on
// the command line, are dragged away with the mouse as file URLs (their paths as text too,
// as file managers add), through the window system's own drag and drop. When a drag ends it
// prints what the target did with it: "dropped copy", "dropped move" or "refused".

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cstdio>

namespace {

class DragSource : public QLabel
{
public:
    explicit DragSource(const QStringList &files) : m_files(files)
    {
        setText(QStringLiteral("Drag %1 file(s) from here").arg(files.size()));
        setAlignment(Qt::AlignCenter);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressedAt = event->position().toPoint();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressedAt).manhattanLength()
                   < QApplication::startDragDistance())
            return;
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const QString &file : m_files)
            urls.append(QUrl::fromLocalFile(file));
        data->setUrls(urls);
        data->setText(m_files.join('\n'));
        QDrag drag(this);
        drag.setMimeData(data);
        const Qt::DropAction done = drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("%s\n", done == Qt::CopyAction   ? "dropped copy"
                            : done == Qt::MoveAction ? "dropped move"
                                                     : "refused");
        std::fflush(stdout);
    }

private:
    QStringList m_files;
    QPoint m_pressedAt;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    DragSource window(application.arguments().mid(1));
    window.setWindowTitle(QStringLiteral("Drag source"));
    window.resize(240, 160);
    window.show();
    return application.exec();
}
