#pragma once

#include "platform/WaitCursor.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QDialog>

#include <optional>

class QLabel;

/// What the properties dialog shows of a file.
struct FileFacts
{
    bool exists = false;
    qint64 size = 0;
    /// "Hidden " for a name that begins with ".", then "Read only " when the owner may not
    /// write; System and Archive have no meaning here and never appear.
    QString attributes;
    /// Invalid where the file system does not record the time.
    QDateTime created;
    QDateTime modified;
    QDateTime accessed;
};

/// The facts of the directory entry `path` names, of whatever kind; `exists` is false
/// when there is none.
FileFacts fileFacts(const QString &path);

/// A time stamp in UTC as day.month.year hour:minute:second, no leading zeros
/// ("5.3.2000 9:7:3"); "?" for an invalid time.
QString FormatFileTime(const QDateTime &time);

/// A size in bytes, its digits grouped by three with ".", then " Bytes.".
QString fileSizeText(qint64 size);

/// What the Properties dialog reads of its document, anew at every activation.
class PropertiesSource
{
public:
    virtual ~PropertiesSource() = default;
    /// The document's file, or empty for a document that was never saved.
    virtual QString filePath() const = 0;
    /// The lines as the user sees them.
    virtual int lineCount() const = 0;
    /// The text as UTF-8, valid until the program next handles events; its line breaks are
    /// "\n", or CR LF, LF and CR as they are where literalBreaks() says so.
    virtual QByteArrayView text() const = 0;
    virtual bool literalBreaks() const { return false; }
    /// The encoding and the line breaks the document is saved with ("UTF-8", "CR LF").
    virtual QString encoding() const = 0;
    virtual QString lineBreaks() const = 0;
};

/// The Properties dialog of a document: its file's facts and the counts of its text.
class TStatisticsForm : public QDialog
{
    Q_OBJECT

public:
    static inline const QString UnsavedText =
        QStringLiteral("Untitled, this file has not been saved yet...");

    TStatisticsForm(QWidget *parent, const PropertiesSource &document);

    /// Shows the dialog modally over the document window and destroys it when it closes.
    static void execute(QWidget *parent, const PropertiesSource &document);

    /// Fills every field: the file facts, then the counts, repainting after each. Runs
    /// whenever the dialog becomes the active window again. A long count shows its progress;
    /// cancelled, it leaves the words, spaces and characters at "?".
    void OnActivate();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    /// The General page: the file's name, size, attributes, format and times.
    QWidget *generalPage();
    /// The Statistics page: the counts of the text.
    QWidget *statisticsPage();
    void showFileFacts();
    void showCounts();

    const PropertiesSource &m_document;
    QLabel *m_image1;
    QLabel *m_image2;
    QLabel *m_path;
    QLabel *m_size;
    QLabel *m_attributes;
    QLabel *m_encoding;
    QLabel *m_lineBreaks;
    QLabel *m_created;
    QLabel *m_modified;
    QLabel *m_accessed;
    QLabel *m_statisticsPath;
    QLabel *m_lines;
    QLabel *m_words;
    QLabel *m_spaces;
    QLabel *m_characters;
    std::optional<WaitCursor> m_busy;
    bool m_filled = false;
    bool m_filling = false;
    bool m_deactivated = false;
};
