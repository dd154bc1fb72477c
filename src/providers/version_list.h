#pragma once

#include "domain/entities/request_version.h"
#include "providers/async_holder.h"
#include "providers/provider.h"

#include <QString>

#include <vector>

namespace vantiro {

/// The versions of one request, by sort order. The request editor invalidates it after each save.
class VersionList final : public AsyncHolder<std::vector<RequestVersion>> {
public:
    explicit VersionList(QString requestId);

    [[nodiscard]] const QString& requestId() const { return m_requestId; }

protected:
    std::vector<RequestVersion> load() override;

private:
    QString m_requestId;
};

/// One VersionList per request id.
extern const Family<VersionList> versionListProvider;

} // namespace vantiro
