#include "WindowList.h"

#include "platform/Globals.h"

QList<qsizetype> windowListPlaces(qsizetype count, qsizetype active)
{
    QList<qsizetype> places;
    for (qsizetype place = 0; place < qMin(count, WindowListLength); ++place)
        places.append(place);
    if (active >= WindowListLength && active < count)
        places.append(active);
    return places;
}

QString windowListCaption(qsizetype place, const QString &name)
{
    // From 10 on a digit would be the access key of an earlier entry as well.
    const QString number = QString::number(place + 1);
    return (place < WindowListLength ? u'&' + number : number) + u' ' + literalCaption(name);
}

QString windowChoiceEntry(qsizetype place, const QString &name)
{
    return QString::number(place + 1) + u' ' + name;
}
