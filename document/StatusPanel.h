#pragma once

#include <QLabel>
#include <QStringList>

/// A panel of a document window's status bar, of a fixed width: the width it was laid out
/// with, or more where the current font needs more room for the longest of the texts it shows.
/// A panel laid out without a width takes the rest of the bar instead.
class StatusPanel : public QLabel
{
public:
    StatusPanel(const QString &text, int layoutWidth, const QStringList &texts,
                Qt::Alignment alignment, QFrame::Shape shape);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitWidth();

    int m_layoutWidth;
    QStringList m_texts;
};
