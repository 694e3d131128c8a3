#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>

class QMimeData;
class PrimarySelectionData;

/// The X11 primary selection of the editing control, served when another program (or a
/// middle click) asks for it rather than copied when the text is selected: selecting all of
/// a large text costs nothing. Positions are the editor's byte positions. Where the system
/// has no primary selection the offer is kept here, unseen.
class PrimarySelection : public QObject
{
    Q_OBJECT

public:
    /// The bytes of the editor's text between two positions, as they are now.
    using TextRange = std::function<QByteArray(qint64 start, qint64 end)>;

    /// Selected text that is about to change is copied when it is at most this long; a
    /// longer one is no longer offered.
    static constexpr qint64 keptLength = 16 * 1024 * 1024;

    explicit PrimarySelection(TextRange textRange, QObject *parent = nullptr);
    ~PrimarySelection() override;

    /// Offers the text between start and end as the primary selection.
    void offer(qint64 start, qint64 end);
    /// True while an offer of ours stands that follows the text.
    bool isFollowingText() const;
    /// What is offered now, or null.
    const QMimeData *offered() const;

    /// The text is about to change: `length` bytes go in at `position`, or go from there.
    void inserting(qint64 position, qint64 length);
    void deleting(qint64 position, qint64 length);

private:
    friend class PrimarySelectionData;
    QByteArray read(qint64 start, qint64 end) const { return m_textRange(start, end); }
    // The offered text is about to change: copied, or no longer offered.
    void letGo();

    TextRange m_textRange;
    QPointer<PrimarySelectionData> m_offered;
};
