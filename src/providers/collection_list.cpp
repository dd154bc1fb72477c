/*
 * Serves one workspace's collections from the repository. Each change is written there first and
 * then invalidates the list, so the state is never edited in place but read back by the queued
 * load; if the write throws, the list stays as it was.
 */
#include "providers/collection_list.h"

#include "domain/repositories/collection_repository.h"
#include "providers/repository_providers.h"

namespace vantiro {

const Family<CollectionList> collectionListProvider{
    [](ProviderScope&, const QString& workspaceId) { return std::make_unique<CollectionList>(workspaceId); }};

CollectionList::CollectionList(QString workspaceId) : m_workspaceId(std::move(workspaceId)) {}

std::vector<Collection> CollectionList::load() {
    return collectionRepositoryProvider().getByWorkspaceId(m_workspaceId.toStdString());
}

Collection CollectionList::createCollection(const QString& name, const QString& workspaceId) {
    Collection collection = Collection::create(workspaceId.toStdString(), name.toStdString());
    collectionRepositoryProvider().save(collection);
    // Only queues the reload: the caller gets the new collection back before state() includes it.
    invalidate();
    return collection;
}

void CollectionList::updateCollection(const Collection& collection) {
    collectionRepositoryProvider().update(collection);
    invalidate();
}

void CollectionList::deleteCollection(const QString& collectionId) {
    collectionRepositoryProvider().remove(collectionId.toStdString());
    invalidate();
}

} // namespace vantiro
