/*
 * Loads one request's versions from the request repository. It has no writing methods of its own,
 * so versions stored elsewhere show up only once the holder is invalidated.
 */
#include "providers/version_list.h"

#include "domain/repositories/request_repository.h"
#include "providers/repository_providers.h"

namespace vantiro {

const Family<VersionList> versionListProvider{
    [](ProviderScope&, const QString& requestId) { return std::make_unique<VersionList>(requestId); }};

VersionList::VersionList(QString requestId) : m_requestId(std::move(requestId)) {}

std::vector<RequestVersion> VersionList::load() {
    return requestRepositoryProvider().getVersionsByRequestId(m_requestId.toStdString());
}

} // namespace vantiro
