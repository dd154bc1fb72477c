#pragma once

#include "domain/entities/collection.h"
#include "providers/async_holder.h"
#include "providers/provider.h"

#include <QString>

#include <vector>

namespace vantiro {

/// The collections of one workspace, in their stored order.
class CollectionList final : public AsyncHolder<std::vector<Collection>> {
public:
    explicit CollectionList(QString workspaceId);

    /// Validates and stores a new collection of `workspaceId`, then reloads; returns it.
    Collection createCollection(const QString& name, const QString& workspaceId);
    void updateCollection(const Collection& collection);
    /// Deletes the collection (its requests stay stored) and reloads.
    void deleteCollection(const QString& collectionId);

    [[nodiscard]] const QString& workspaceId() const { return m_workspaceId; }

protected:
    std::vector<Collection> load() override;

private:
    QString m_workspaceId;
};

/// One CollectionList per workspace id.
extern const Family<CollectionList> collectionListProvider;

} // namespace vantiro
