#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QObject>
#include <QPointer>

#include <functional>

class QMimeData;
class PrimarySelectionData;

/// The X11 primary selection of the editing control, served when another program (or a
/// middle click) asks for it rather than copied when the text is selected: selecting all of
/// a large text costs nothing. Positions are the editor's display positions. Where the
/// system has no primary selection the offer is kept here, unseen.
///
/// The same serves the clipboard (Copy): the text is read when a program first asks for
/// it, and that copy serves every later request until another program takes the clipboard,
/// when Qt drops the offer and its memory. The clipboard's text outlives any change, so it
/// is copied, however long, before a change reaches it; a cut text is offered as a copy.
class PrimarySelection : public QObject
{
    Q_OBJECT

public:
    /// The bytes of the editor's text between two positions, as they are now.
    using TextRange = std::function<QByteArray(qint64 start, qint64 end)>;

    /// Selected text that is about to change is copied when it is at most this long; a
    /// longer one is no longer offered.
    static constexpr qint64 keptLength = 16 * 1024 * 1024;

    explicit PrimarySelection(TextRange textRange, QObject *parent = nullptr,
                              QClipboard::Mode mode = QClipboard::Selection);
    ~PrimarySelection() override;

    /// Offers the text between start and end as the primary selection (or the clipboard).
    void offer(qint64 start, qint64 end);
    /// Offers text that no longer is in the editor.
    void offerCopy(const QByteArray &text);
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

    void hand(PrimarySelectionData *data);

    TextRange m_textRange;
    const QClipboard::Mode m_mode;
    QPointer<PrimarySelectionData> m_offered;
};
