#pragma once

#include <QTabBar>

/// The tab strip `PageCtrl` of the frame: a tab per document window, each tab's data the
/// document's number (its Tag), the only link between a tab and its window. The frame selects
/// tabs from here without its change handler running, so that no window comes forward.
class DocumentTabs : public QTabBar
{
    Q_OBJECT

public:
    DocumentTabs();

    /// A tab for document `tag`, made the current one.
    void add(int tag, const QString &text);
    /// Makes the tab of document `tag` the current one, where a tab is current and another.
    void select(int tag);
    void remove(int tag);
    void setText(int tag, const QString &text);
    /// The tab of a read-only document shows a lock.
    void setLocked(int tag, bool locked);
    bool isLocked(int tag) const;
    /// The number of the document whose tab is current, or 0.
    int currentTag() const;

private:
    int indexOf(int tag) const;
};
