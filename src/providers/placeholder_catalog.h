#pragma once

#include "execution/variable_catalog.h"
#include "providers/async_holder.h"
#include "providers/provider.h"
#include "providers/value_holder.h"

#include <QString>

namespace vantiro {

class ProviderScope;

/// What every {{name}} of one request resolves to: the runtime values, the workspace's active environment, the
/// request's collection and the workspace's globals, in the order a send uses. Loads again whenever the active
/// environment, its values, the globals or the runtime values (after a send) may have changed, so the marks, hovers,
/// completions and the URL preview of the request's editor follow edits made anywhere.
class PlaceholderCatalog final : public AsyncHolder<VariableCatalog> {
public:
    PlaceholderCatalog(ProviderScope& scope, QString workspaceId, QString requestId);

    /// Reads what the state holders do not hold (collection variables, runtime values) again.
    void refresh() { invalidate(); }

protected:
    VariableCatalog load() override;

private:
    QString m_workspaceId;
    QString m_requestId;
};

/// Changes whenever collection variables are edited outside a send (the collection's Variables tab), so the catalogs
/// that show them read them again.
class CollectionVariablesRevision final : public ValueHolder<int> {
public:
    CollectionVariablesRevision() : ValueHolder(0) {}
    void bump() { setState(state() + 1); }
};
extern const Provider<CollectionVariablesRevision> collectionVariablesRevisionProvider;

/// One PlaceholderCatalog per workspace and request; use placeholderCatalogProvider(workspaceId, requestId).
extern const Family<PlaceholderCatalog> placeholderCatalogFamily;
[[nodiscard]] FamilyMember<PlaceholderCatalog> placeholderCatalogProvider(const QString& workspaceId,
                                                                         const QString& requestId);

} // namespace vantiro
