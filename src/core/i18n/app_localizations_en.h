/*
 * Supplies one language's interface wording by overriding the string getters inherited from
 * AppLocalizations, so code holding the base type gets these texts through virtual dispatch. Each
 * method here is const, takes no arguments and returns a QString by value, and the class adds no
 * data members, so calls share no state and need no particular order. Because each declaration is
 * marked override, renaming or re-typing a base getter stops this class from compiling until it is
 * changed too. A new text therefore has to exist as a virtual in the base before it can be
 * declared here.
 */
#pragma once

#include "core/i18n/app_localizations.h"

namespace vantiro {

/// The English interface texts.
class AppLocalizationsEn final : public AppLocalizations {
public:
    // An identifier for the language rather than wording to display; the Spanish class answers the
    // same call with "es". Code that compares or stores the value depends on its exact spelling,
    // so it must not be edited like a label.
    [[nodiscard]] QString languageCode() const override;
    [[nodiscard]] QString appTitle() const override;
    [[nodiscard]] QString loading() const override;
    [[nodiscard]] QString error() const override;
    [[nodiscard]] QString cancel() const override;
    [[nodiscard]] QString create() const override;
    [[nodiscard]] QString rename() const override;
    // Carries the Action suffix because delete is a reserved word in C++ and cannot name a method.
    [[nodiscard]] QString deleteAction() const override;
    // Yields a piece of text and does not copy this object, although clone is a common name for a
    // copying method. The same goes for create, rename, send and setActive: they are const getters
    // and carry out nothing.
    [[nodiscard]] QString clone() const override;
    // Suffixed like deleteAction; import has a special meaning in C++20 modules, so the bare word
    // is an awkward method name.
    [[nodiscard]] QString importAction() const override;
    [[nodiscard]] QString settings() const override;
    [[nodiscard]] QString environments() const override;
    [[nodiscard]] QString untitled() const override;
    [[nodiscard]] QString noEnvironment() const override;
    [[nodiscard]] QString newWorkspace() const override;
    // Kept apart from newWorkspace so that a menu entry can be worded differently from a title;
    // the Spanish pair differs only by trailing dots.
    [[nodiscard]] QString newWorkspaceMenuEntry() const override;
    [[nodiscard]] QString manageEnvironments() const override;
    [[nodiscard]] QString selectRequestToStartEditing() const override;
    [[nodiscard]] QString workspaceName() const override;
    [[nodiscard]] QString workspaceNameHint() const override;
    [[nodiscard]] QString renameWorkspace() const override;
    [[nodiscard]] QString deleteWorkspace() const override;
    [[nodiscard]] QString deleteWorkspaceConfirm() const override;
    [[nodiscard]] QString newCollection() const override;
    [[nodiscard]] QString collectionName() const override;
    [[nodiscard]] QString noCollectionsYet() const override;
    [[nodiscard]] QString newRequest() const override;
    [[nodiscard]] QString noRequests() const override;
    [[nodiscard]] QString requestName() const override;
    [[nodiscard]] QString renameCollection() const override;
    [[nodiscard]] QString deleteCollection() const override;
    [[nodiscard]] QString confirmThisAction() const override;
    [[nodiscard]] QString renameRequest() const override;
    [[nodiscard]] QString deleteRequest() const override;
    [[nodiscard]] QString dockBottom() const override;
    [[nodiscard]] QString dockRight() const override;
    [[nodiscard]] QString urlHint() const override;
    [[nodiscard]] QString send() const override;
    [[nodiscard]] QString params() const override;
    [[nodiscard]] QString headers() const override;
    [[nodiscard]] QString body() const override;
    [[nodiscard]] QString noQueryParameters() const override;
    [[nodiscard]] QString addParam() const override;
    [[nodiscard]] QString removeParameter() const override;
    [[nodiscard]] QString parameter() const override;
    [[nodiscard]] QString bodyTypeNone() const override;
    [[nodiscard]] QString bodyTypeJson() const override;
    [[nodiscard]] QString bodyHint() const override;
    [[nodiscard]] QString addHeader() const override;
    [[nodiscard]] QString removeHeader() const override;
    // A separate getter from variableKey, so the general column label and the environment variable
    // label can be worded independently.
    [[nodiscard]] QString key() const override;
    [[nodiscard]] QString value() const override;
    [[nodiscard]] QString sendingRequest() const override;
    [[nodiscard]] QString sendRequestToSeeResponse() const override;
    [[nodiscard]] QString statusOk() const override;
    [[nodiscard]] QString statusRedirect() const override;
    [[nodiscard]] QString statusBadRequest() const override;
    [[nodiscard]] QString statusUnauthorized() const override;
    [[nodiscard]] QString statusForbidden() const override;
    [[nodiscard]] QString statusNotFound() const override;
    [[nodiscard]] QString statusUnknown() const override;
    [[nodiscard]] QString statusServerError() const override;
    [[nodiscard]] QString emptyResponse() const override;
    [[nodiscard]] QString noHeaders() const override;
    [[nodiscard]] QString newEnvironment() const override;
    [[nodiscard]] QString setActive() const override;
    [[nodiscard]] QString variables() const override;
    [[nodiscard]] QString createEnvironmentFirst() const override;
    [[nodiscard]] QString selectEnvironmentToViewVariables() const override;
    [[nodiscard]] QString noVariablesYet() const override;
    [[nodiscard]] QString newVariable() const override;
    [[nodiscard]] QString environmentName() const override;
    [[nodiscard]] QString renameEnvironment() const override;
    [[nodiscard]] QString cloneEnvironment() const override;
    [[nodiscard]] QString allVariableValuesWillBeCopied() const override;
    [[nodiscard]] QString deleteEnvironment() const override;
    // The Spanish counterpart is an unfinished question that the caller completes with more text,
    // so check how the result is joined before changing the wording in either language.
    [[nodiscard]] QString deleteEnvironmentConfirm() const override;
    [[nodiscard]] QString variableKey() const override;
    [[nodiscard]] QString variableKeyHelp() const override;
    // Meant to be joined to an existing name, so leading space is part of the value: the Spanish
    // counterpart starts with a blank for that reason.
    [[nodiscard]] QString copySuffix() const override;
    [[nodiscard]] QString importFromOtherClients() const override;
    [[nodiscard]] QString importPrompt() const override;
    [[nodiscard]] QString importCollection() const override;
    [[nodiscard]] QString importCollectionSubtitle() const override;
    [[nodiscard]] QString selectFolder() const override;
    [[nodiscard]] QString selectFolderSubtitle() const override;
    [[nodiscard]] QString orSeparator() const override;
    [[nodiscard]] QString importPathHint() const override;
    [[nodiscard]] QString go() const override;
    [[nodiscard]] QString importCompletedSuccessfully() const override;
    [[nodiscard]] QString importFailed() const override;
    [[nodiscard]] QString collections() const override;
    [[nodiscard]] QString requests() const override;
    [[nodiscard]] QString folders() const override;
    [[nodiscard]] QString errors() const override;
    [[nodiscard]] QString warnings() const override;
    [[nodiscard]] QString language() const override;
    // Names a language in the wording of the current interface; the Spanish class returns "Inglés"
    // here, not "English".
    [[nodiscard]] QString english() const override;
    [[nodiscard]] QString spanish() const override;
    [[nodiscard]] QString databasePath() const override;
    [[nodiscard]] QString sqliteDatabase() const override;
    [[nodiscard]] QString about() const override;
    [[nodiscard]] QString version() const override;
    [[nodiscard]] QString languageChanged() const override;
};

} // namespace vantiro
