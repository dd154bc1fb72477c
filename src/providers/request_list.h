#pragma once

#include "domain/entities/http_request.h"
#include "providers/async_holder.h"
#include "providers/provider.h"

#include <QString>

#include <vector>

namespace vantiro {

/// The requests of one collection, in their stored order (folders ignored).
class RequestList final : public AsyncHolder<std::vector<HttpRequest>> {
public:
    explicit RequestList(QString collectionId);

    void deleteRequest(const QString& requestId);

    [[nodiscard]] const QString& collectionId() const { return m_collectionId; }

protected:
    std::vector<HttpRequest> load() override;

private:
    QString m_collectionId;
};

/// One RequestList per collection id. Requests are created and renamed through the request repository,
/// after which the writer invalidates the collection's member.
extern const Family<RequestList> requestListProvider;

} // namespace vantiro
