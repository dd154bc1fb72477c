#pragma once

#include "features/request_editor/curl_request.h"
#include "providers/active_environment_variables.h"
#include "providers/subscription.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vantiro {

class ProviderScope;

/// The curl entries of the sidebar's menus: "New Request from curl" on a collection, and "Copy as curl" with
/// placeholders kept or resolved on a stored request.
class CurlRequestActions final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CurlRequestActions)

public:
    using Created = std::function<void(const QString& requestId, const QString& name)>;

    CurlRequestActions(ProviderScope& scope, QWidget* parent);

    /// Starts loading the workspace's active variables, so a resolved copy chosen from a menu opened now has them.
    void prepare(const QString& workspaceId);
    /// Opens the dialog; a created request is stored (version and headers in one transaction) and reported.
    void openNewRequestDialog(const QString& collectionId, Created created);
    /// The stored request as a curl command; nullopt when it cannot be read.
    [[nodiscard]] std::optional<QString> commandFor(const QString& requestId, bool resolved) const;
    /// commandFor() put on the clipboard.
    void copy(const QString& requestId, bool resolved) const;

    /// The name a request made from fields gets: the last part of its URL's path, or its host.
    [[nodiscard]] static QString nameFor(const RequestFields& fields);
    /// Stores a new request with the fields in the collection; returns its id.
    static QString store(const QString& collectionId, const QString& name, const RequestFields& fields);

private:
    ProviderScope& m_scope;
    QWidget* m_parent;
    Subscription<ActiveEnvironmentVariables> m_variables;
    QString m_variablesWorkspaceId;
};

} // namespace vantiro
