/*
 * Loads one collection's folders from the repository; it has no write operations of its own.
 */
#include "providers/folder_list.h"

#include "domain/repositories/folder_repository.h"
#include "providers/repository_providers.h"

namespace vantiro {

const Family<FolderList> folderListProvider{
    [](ProviderScope&, const QString& collectionId) { return std::make_unique<FolderList>(collectionId); }};

FolderList::FolderList(QString collectionId) : m_collectionId(std::move(collectionId)) {}

std::vector<Folder> FolderList::load() {
    // An exception here ends in runLoad(), which sets the error state and keeps the last folders
    // readable.
    return folderRepositoryProvider().getByCollectionId(m_collectionId.toStdString());
}

} // namespace vantiro
