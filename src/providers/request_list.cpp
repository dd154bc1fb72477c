/*
 * Reads one collection's requests through the request repository, and deletes single ones followed
 * by a reload.
 */
#include "providers/request_list.h"

#include "domain/repositories/request_repository.h"
#include "providers/repository_providers.h"

namespace vantiro {

const Family<RequestList> requestListProvider{
    [](ProviderScope&, const QString& collectionId) { return std::make_unique<RequestList>(collectionId); }};

RequestList::RequestList(QString collectionId) : m_collectionId(std::move(collectionId)) {}

std::vector<HttpRequest> RequestList::load() {
    return requestRepositoryProvider().getByCollectionId(m_collectionId.toStdString());
}

void RequestList::deleteRequest(const QString& requestId) {
    requestRepositoryProvider().remove(requestId.toStdString());
    // Comes after the removal so the next load no longer finds the request; if remove() throws,
    // the list is not invalidated.
    invalidate();
}

} // namespace vantiro
