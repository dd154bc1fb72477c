#pragma once

#include "providers/tab_type.h"
#include "services/http_response.h"

#include <QString>

#include <optional>

namespace vantiro {

/// One open tab of a workspace. Its identity is everything but the last response, which the request editor
/// stores in it so the response survives switching tabs.
struct TabData {
    /// "request_" plus the request id, "folder_" / "collection_" plus the id of the folder or collection whose
    /// settings the tab shows, "run_" plus the id of the folder or collection a runner tab runs, or
    /// "environments" / "settings".
    QString id;
    TabType type = TabType::Request;
    /// Only for request tabs.
    std::optional<QString> requestId;
    /// Fixed when the tab opens: the request's, folder's or collection's name, or the localized "Environments" /
    /// "Settings". A settings tab follows a rename made in it.
    QString title;
    QString workspaceId;
    /// Shared with the execution state and the viewer; null until the first send.
    SharedHttpResponse response;
    /// Only for folder and collection settings and runner tabs: the folder's or collection's id.
    std::optional<QString> scopeId;

    /// The same tab holding another last response.
    [[nodiscard]] TabData withResponse(SharedHttpResponse newResponse) const {
        TabData copy = *this;
        copy.response = std::move(newResponse);
        return copy;
    }

    friend bool operator==(const TabData& a, const TabData& b) {
        return a.id == b.id && a.type == b.type && a.requestId == b.requestId && a.scopeId == b.scopeId &&
               a.title == b.title && a.workspaceId == b.workspaceId;
    }
};

} // namespace vantiro
