/*
 * Keeps association keys in lower case in one hash and answers both lookups through
 * defaultValue(), so a key added without a value and a key not added at all both come back as
 * nullopt.
 */
#include "FakeAssociations.h"

FakeAssociations::FakeAssociations() { setAssociationStore(this); }

FakeAssociations::~FakeAssociations() { setAssociationStore(nullptr); }

FakeAssociations &FakeAssociations::add(const QStringList &entries)
{
    for (const QString &entry : entries) {
        // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c".
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            m_keys.insert(entry.toLower(), std::nullopt);
        else
            m_keys.insert(entry.left(equals).toLower(), entry.mid(equals + 1));
    }
    return *this;
}

std::optional<QString> FakeAssociations::fileType(const QString &extension) const
{
    return defaultValue(extension);
}

OpenCommand FakeAssociations::openCommand(const QString &key) const
{
    return defaultValue(key + QStringLiteral("\\shell\\open\\command")).value_or(QString());
}

std::optional<QString> FakeAssociations::defaultValue(const QString &key) const
{
    return m_keys.value(key.toLower(), std::nullopt);
}
