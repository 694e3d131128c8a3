#include "PrimarySelection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QString plainText = QStringLiteral("text/plain");
const QString utf8Text = QStringLiteral("text/plain;charset=utf-8");

} // namespace

/// The offered text, read from the editor on request while it is unchanged, or its copy
/// once the editor has let it go.
class PrimarySelectionData : public QMimeData
{
public:
    PrimarySelectionData(PrimarySelection *source, qint64 start, qint64 end, bool clipboard)
        : m_source(source), m_start(start), m_end(end), m_clipboard(clipboard)
    {
    }

    explicit PrimarySelectionData(const QByteArray &kept)
        : m_source(nullptr), m_start(0), m_end(0), m_clipboard(true), m_kept(kept)
    {
    }

    QStringList formats() const override
    {
        return m_source || !m_kept.isNull() ? QStringList{utf8Text, plainText} : QStringList();
    }

    bool hasFormat(const QString &mimeType) const override
    {
        return formats().contains(mimeType);
    }

    /// Follows a change of the text before it.
    void shift(qint64 by)
    {
        m_start += by;
        m_end += by;
    }

    /// Takes a copy of the text, or ends the offer when it is too long to keep.
    void keepOrDrop() const
    {
        if (m_source && (m_clipboard || m_end - m_start <= PrimarySelection::keptLength))
            m_kept = m_source->read(m_start, m_end);
        m_source = nullptr;
    }

    bool isFollowing() const { return m_source != nullptr; }
    qint64 start() const { return m_start; }
    qint64 end() const { return m_end; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType) const override
    {
        if (mimeType != plainText && mimeType != utf8Text)
            return QVariant();
        // The clipboard's text is read once, when a program first asks for it.
        if (m_source && m_clipboard)
            keepOrDrop();
        if (m_source)
            return m_source->read(m_start, m_end);
        return m_kept.isNull() ? QVariant() : QVariant(m_kept);
    }

private:
    // Until the text is kept here.
    mutable PrimarySelection *m_source;
    qint64 m_start;
    qint64 m_end;
    const bool m_clipboard;
    mutable QByteArray m_kept;
};

PrimarySelection::PrimarySelection(TextRange textRange, QObject *parent, QClipboard::Mode mode)
    : QObject(parent), m_textRange(std::move(textRange)), m_mode(mode)
{
}

PrimarySelection::~PrimarySelection()
{
    letGo();
}

void PrimarySelection::offer(qint64 start, qint64 end)
{
    hand(new PrimarySelectionData(this, start, end, m_mode == QClipboard::Clipboard));
}

void PrimarySelection::offerCopy(const QByteArray &text) { hand(new PrimarySelectionData(text)); }

void PrimarySelection::hand(PrimarySelectionData *data)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The offer before is the clipboard's to delete, or this object's.
    if (m_mode == QClipboard::Clipboard || clipboard->supportsSelection()) {
        // The clipboard owns it from now on, and deletes it when another takes the selection.
        clipboard->setMimeData(data, m_mode);
    } else {
        data->setParent(this);
        delete m_offered;
    }
    m_offered = data;
}

bool PrimarySelection::isFollowingText() const
{
    return m_offered && m_offered->isFollowing();
}

const QMimeData *PrimarySelection::offered() const { return m_offered; }

void PrimarySelection::inserting(qint64 position, qint64 length)
{
    if (!isFollowingText() || position >= m_offered->end())
        return;
    if (position <= m_offered->start())
        m_offered->shift(length);
    else
        letGo();
}

void PrimarySelection::deleting(qint64 position, qint64 length)
{
    if (!isFollowingText() || position >= m_offered->end())
        return;
    if (position + length <= m_offered->start())
        m_offered->shift(-length);
    else
        letGo();
}

void PrimarySelection::letGo()
{
    if (!isFollowingText())
        return;
    m_offered->keepOrDrop();
    if (m_offered->formats().isEmpty()) {
        // Nothing left to offer: the selection goes back to nobody, once the change is done.
        QPointer<PrimarySelectionData> gone = m_offered;
        QMetaObject::invokeMethod(
            QGuiApplication::clipboard(),
            [gone] {
                QClipboard *clipboard = QGuiApplication::clipboard();
                if (gone && clipboard->mimeData(QClipboard::Selection) == gone)
                    clipboard->clear(QClipboard::Selection);
            },
            Qt::QueuedConnection);
    }
}
