#pragma once

#include "platform/Associations.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

/// Registry-like file-type associations for tests, installed for its lifetime. Keys are
/// paths such as ".htm" or "htmlfile\shell\open\command", matched without regard to case;
/// each may or may not have a default value.
class FakeAssociations : public AssociationStore
{
public:
    FakeAssociations();
    ~FakeAssociations() override;

    /// Adds keys written "key=value" (with that default value) or "key" (without one).
    FakeAssociations &add(const QStringList &entries);
    void clear() { m_keys.clear(); }

    std::optional<QString> fileType(const QString &extension) const override;
    OpenCommand openCommand(const QString &key) const override;

private:
    std::optional<QString> defaultValue(const QString &key) const;

    QHash<QString, std::optional<QString>> m_keys;
};
