/*
 * Gathers the values a request's placeholders can take into one VariableCatalog. The constructor
 * watches the holders whose changes can affect those values, and load() then reads every source
 * afresh from the application context. Instances are keyed by workspace and request id joined into
 * one string, which the family's factory splits again before building the catalog.
 */
#include "providers/placeholder_catalog.h"

#include "core/di/app_context.h"
#include "domain/repositories/collection_variable_repository.h"
#include "domain/repositories/environment_repository.h"
#include "domain/repositories/global_variable_repository.h"
#include "execution/runtime_variables.h"
#include "providers/active_environment_variables.h"
#include "providers/global_variable_list.h"
#include "providers/script_sends.h"

namespace vantiro {
namespace {

// Ids never hold this character, so the pair splits back exactly.
constexpr QChar kSeparator = u'\x1f';

} // namespace

const Provider<CollectionVariablesRevision> collectionVariablesRevisionProvider{
    [](ProviderScope&) { return std::make_unique<CollectionVariablesRevision>(); }};

const Family<PlaceholderCatalog> placeholderCatalogFamily{[](ProviderScope& scope, const QString& key) {
    // Cuts at the first separator and skips it with the + 1: "w1" and "r7" joined come back as
    // "w1" and "r7".
    const qsizetype split = key.indexOf(kSeparator);
    return std::make_unique<PlaceholderCatalog>(scope, key.left(split), key.mid(split + 1));
}};

FamilyMember<PlaceholderCatalog> placeholderCatalogProvider(const QString& workspaceId, const QString& requestId) {
    return placeholderCatalogFamily(workspaceId + kSeparator + requestId);
}

PlaceholderCatalog::PlaceholderCatalog(ProviderScope& scope, QString workspaceId, QString requestId)
    : m_workspaceId(std::move(workspaceId)), m_requestId(std::move(requestId)) {
    // Triggers only: the values come from the repositories below, which also hold the secret flags.
    watchDependency(scope, activeEnvironmentVariablesProvider(m_workspaceId));
    watchDependency(scope, globalVariableListProvider(m_workspaceId));
    watchDependency(scope, scriptSendsProvider);
    watchDependency(scope, collectionVariablesRevisionProvider);
}

VariableCatalog PlaceholderCatalog::load() {
    AppContext& context = AppContext::instance();
    const std::string workspace = m_workspaceId.toStdString();
    VariableCatalog::Sources sources;
    sources.runtime = context.runtimeVariables().snapshot();
    EnvironmentRepository& environments = context.environmentRepository();
    // With no active environment, its name and values stay empty and the other sources are still
    // read.
    if (const std::optional<Environment> active = environments.getActiveByWorkspaceId(workspace)) {
        sources.environmentName = active->name;
        for (const EnvironmentVariable& variable : environments.getVariablesByWorkspaceId(workspace)) {
            for (const EnvironmentVariableValue& value : variable.values) {
                // A variable can hold values for several environments, and only the active one's
                // is taken. A variable without a value for it adds no entry, rather than an empty
                // one.
                if (value.environmentId == active->id) {
                    sources.environment.push_back({variable.key, value.value, value.isSecret});
                }
            }
        }
    }
    const std::string collectionId =
        context.collectionVariableRepository().placeOfRequest(m_requestId.toStdString()).collectionId;
    // An empty id means there is no collection to read for this request, so the collection sources
    // stay empty.
    if (!collectionId.empty()) {
        for (const CollectionVariable& variable : context.collectionVariableRepository().getByCollectionId(collectionId)) {
            if (variable.enabled) {
                // Stored by key, so a later enabled variable with the same key replaces the
                // earlier value, while a disabled one replaces nothing.
                sources.collection[variable.key] = variable.value;
                if (variable.secret) {
                    sources.secretCollectionKeys.insert(variable.key);
                }
            }
        }
    }
    // Globals go in even when another source has the same key; which one wins is left to
    // VariableCatalog.
    for (const GlobalVariable& variable : context.globalVariableRepository().getByWorkspaceId(workspace)) {
        sources.globals.push_back({variable.key, variable.value, variable.isSecret});
    }
    return VariableCatalog(sources);
}

} // namespace vantiro
