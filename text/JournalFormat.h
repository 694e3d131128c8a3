#pragma once

#include "platform/FileStamp.h"
#include "text/TextEdit.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

/// What a journal's edits apply to: the file as it was loaded or last saved, known by its
/// stamp and sample hash (no path: a document never saved, whose text started empty), and the
/// length in bytes of its text in the editing control.
struct JournalBase
{
    QString path;
    FileStamp stamp;
    QByteArray hash;
    qint64 length = 0;

    bool operator==(const JournalBase &) const = default;
};

/// A journal file read back: its base and the edits up to the last whole, consistent record.
struct JournalContent
{
    bool valid = false; ///< the base could be read
    bool newer = false; ///< written in a later version of the format, which this one cannot read
    JournalBase base;
    QList<TextEdit> edits;
    qint64 validSize = 0; ///< bytes of the file up to the end of the last edit taken
    qint64 cursor = 0;    ///< where the last edit left off, for the records that follow
};

/// The bytes that start a journal.
QByteArray encodeJournalBase(const JournalBase &base);
/// The bytes of one edit's record. `cursor` is where the edit before it left off (0 at
/// first) and becomes where this one does: typing and deleting next to the last edit take
/// a record of two or three bytes and the characters typed.
QByteArray encodeJournalEdit(const TextEdit &edit, qint64 &cursor);
/// Reads a journal file's bytes. A record cut short (the program died while writing it), or
/// one that does not fit the text as the edits before it left it, ends the edits taken: the
/// bytes from `validSize` on are then not read.
JournalContent decodeJournal(QByteArrayView bytes);

/// The text the edits put into a base of `baseLength` bytes that is not at hand (the file
/// changed since): the inserted text still there after all of them, in text order. Runs of
/// it that the base's text stands between are joined by a line break.
QByteArray survivingInsertions(qint64 baseLength, const QList<TextEdit> &edits);
