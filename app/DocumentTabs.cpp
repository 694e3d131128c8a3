/*
 * Keeps one tab per document and finds it by the number stored in the tab's data, since a tab's
 * index shifts when others are removed. Changes of the current tab made through add, select and
 * remove are silent, so currentChanged reports those made otherwise, such as a click. Calls for a
 * number without a tab do nothing.
 */
#include "DocumentTabs.h"

#include "app/ToolbarIcons.h"
#include "platform/Globals.h"

DocumentTabs::DocumentTabs()
{
    setObjectName(QStringLiteral("PageCtrl"));
    setFocusPolicy(Qt::NoFocus);
    setUsesScrollButtons(true);
    setExpanding(false);
    setDrawBase(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(22);
}

void DocumentTabs::add(int tag, const QString &text)
{
    // Blocked before addTab, because the first tab of an empty bar becomes current at once, before
    // its number is set.
    const QSignalBlocker quiet(this);
    const int index = addTab(literalCaption(text));
    setTabData(index, tag);
    setCurrentIndex(index);
}

int DocumentTabs::indexOf(int tag) const
{
    for (int i = 0; i < count(); ++i) {
        if (tabData(i).toInt() == tag)
            return i;
    }
    return -1;
}

void DocumentTabs::select(int tag)
{
    const int current = currentIndex();
    // A bar without a current tab is empty, so there is nothing to select.
    if (current < 0 || tabData(current).toInt() == tag)
        return;
    const int index = indexOf(tag);
    if (index < 0)
        return;
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

void DocumentTabs::remove(int tag)
{
    const int index = indexOf(tag);
    if (index < 0)
        return;
    // The document that becomes active next selects its own tab.
    const QSignalBlocker quiet(this);
    removeTab(index);
}

void DocumentTabs::setText(int tag, const QString &text)
{
    const int index = indexOf(tag);
    if (index >= 0)
        setTabText(index, literalCaption(text));
}

void DocumentTabs::setLocked(int tag, bool locked)
{
    const int index = indexOf(tag);
    if (index < 0)
        return;
    // Drawn anew in the palette's colours whenever it is shown, as the toolbar pictures are.
    setTabIcon(index, locked ? toolbarIcon(QStringLiteral("object-locked")) : QIcon());
    setTabToolTip(index, locked ? QStringLiteral("Read only") : QString());
}

bool DocumentTabs::isLocked(int tag) const
{
    const int index = indexOf(tag);
    return index >= 0 && !tabIcon(index).isNull();
}

int DocumentTabs::currentTag() const
{
    const int current = currentIndex();
    // 0 can stand for no tab because DocumentWindows::addTab numbers from 1.
    return current < 0 ? 0 : tabData(current).toInt();
}
