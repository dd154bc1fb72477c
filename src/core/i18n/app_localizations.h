#pragma once

#include <QString>

#include <optional>

namespace vantiro {

/// Every interface text of the application, one accessor per text, in one of the two interface languages.
///
/// Screens never hold literals: they ask `AppLocalizations::current()` (the language chosen at start-up) for
/// each text. Texts that insert a value are functions taking that value. Messages of validation errors, import
/// issues and exceptions are English only and do not live here.
class AppLocalizations {
public:
    AppLocalizations() = default;
    virtual ~AppLocalizations() = default;
    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;
    AppLocalizations(AppLocalizations&&) = delete;
    AppLocalizations& operator=(AppLocalizations&&) = delete;

    /// The texts of the language the interface uses; English until start-up has chosen a language.
    static const AppLocalizations& current();
    /// Makes the texts of `languageCode` ("es" or anything else, meaning English) the current ones.
    static void setCurrentLanguage(const QString& languageCode);
    /// The texts for a language code: Spanish for "es", English for every other code.
    static const AppLocalizations& forLanguage(const QString& languageCode);
    /// True exactly for the two interface languages, "en" and "es".
    static bool isSupported(const QString& languageCode);

    /// "en" or "es".
    [[nodiscard]] virtual QString languageCode() const = 0;

    /// "Vantiro": Application title and product name
    [[nodiscard]] virtual QString appTitle() const = 0;
    /// "Loading..."
    [[nodiscard]] virtual QString loading() const = 0;
    /// "Error": Same word in both languages
    [[nodiscard]] virtual QString error() const = 0;
    /// "Cancel"
    [[nodiscard]] virtual QString cancel() const = 0;
    /// "Create"
    [[nodiscard]] virtual QString create() const = 0;
    /// "Rename"
    [[nodiscard]] virtual QString rename() const = 0;
    /// "Delete"
    [[nodiscard]] virtual QString deleteAction() const = 0;
    /// "Clone"
    [[nodiscard]] virtual QString clone() const = 0;
    /// "Import": Import button tooltip and the import dialog's confirm action
    [[nodiscard]] virtual QString importAction() const = 0;
    /// "Settings": Settings button tooltip and settings tab title
    [[nodiscard]] virtual QString settings() const = 0;
    /// "Environments": Environments tab title, environment list header, import count row
    [[nodiscard]] virtual QString environments() const = 0;
    /// "Untitled"
    [[nodiscard]] virtual QString untitled() const = 0;
    /// "No Environment"
    [[nodiscard]] virtual QString noEnvironment() const = 0;
    /// "New Workspace"
    [[nodiscard]] virtual QString newWorkspace() const = 0;
    /// "New Workspace...": Workspace selector entry
    [[nodiscard]] virtual QString newWorkspaceMenuEntry() const = 0;
    /// "Manage Environments"
    [[nodiscard]] virtual QString manageEnvironments() const = 0;
    /// "Select a request to start editing"
    [[nodiscard]] virtual QString selectRequestToStartEditing() const = 0;
    /// "Workspace Name"
    [[nodiscard]] virtual QString workspaceName() const = 0;
    /// "My API"
    [[nodiscard]] virtual QString workspaceNameHint() const = 0;
    /// "Rename Workspace"
    [[nodiscard]] virtual QString renameWorkspace() const = 0;
    /// "Delete Workspace"
    [[nodiscard]] virtual QString deleteWorkspace() const = 0;
    /// "Are you sure you want to delete this workspace?"
    [[nodiscard]] virtual QString deleteWorkspaceConfirm() const = 0;
    /// "New Collection"
    [[nodiscard]] virtual QString newCollection() const = 0;
    /// "Collection Name"
    [[nodiscard]] virtual QString collectionName() const = 0;
    /// "No collections yet"
    [[nodiscard]] virtual QString noCollectionsYet() const = 0;
    /// "New Request"
    [[nodiscard]] virtual QString newRequest() const = 0;
    /// "No requests"
    [[nodiscard]] virtual QString noRequests() const = 0;
    /// "Request Name"
    [[nodiscard]] virtual QString requestName() const = 0;
    /// "New Folder": sidebar menu entry and the title of its dialog
    [[nodiscard]] virtual QString newFolder() const = 0;
    /// "Folder Name"
    [[nodiscard]] virtual QString folderName() const = 0;
    /// "Rename Folder"
    [[nodiscard]] virtual QString renameFolder() const = 0;
    /// "Delete Folder"
    [[nodiscard]] virtual QString deleteFolder() const = 0;
    /// Asks before deleting a folder, naming it and how many requests go with it.
    [[nodiscard]] virtual QString deleteFolderMessage(const QString& folderName, int requestCount) const = 0;
    /// "Filter requests": the hint of the sidebar's search field, before its shortcut
    [[nodiscard]] virtual QString filterRequests() const = 0;
    /// "No matches": the sidebar while its filter finds nothing
    [[nodiscard]] virtual QString noMatches() const = 0;
    /// "Go to request": the hint of the quick-open field
    [[nodiscard]] virtual QString goToRequest() const = 0;
    /// "Rename Collection"
    [[nodiscard]] virtual QString renameCollection() const = 0;
    /// "Delete Collection"
    [[nodiscard]] virtual QString deleteCollection() const = 0;
    /// "Confirm this action"
    [[nodiscard]] virtual QString confirmThisAction() const = 0;
    /// "Rename Request"
    [[nodiscard]] virtual QString renameRequest() const = 0;
    /// "Delete Request"
    [[nodiscard]] virtual QString deleteRequest() const = 0;
    /// "Vantiro could not start"
    [[nodiscard]] virtual QString startupFailed() const = 0;
    /// "The database could not be opened."
    [[nodiscard]] virtual QString databaseCouldNotBeOpened() const = 0;
    /// "Database file"
    [[nodiscard]] virtual QString databaseFile() const = 0;
    /// "The file was left unchanged."
    [[nodiscard]] virtual QString fileLeftUnchanged() const = 0;
    /// "Open Folder"
    [[nodiscard]] virtual QString openFolder() const = 0;
    /// "Quit"
    [[nodiscard]] virtual QString quit() const = 0;
    /// "Open tabs": Tooltip of the tab strip's list of every open tab
    [[nodiscard]] virtual QString showOpenTabs() const = 0;
    /// "Scroll tabs left"
    [[nodiscard]] virtual QString scrollTabsLeft() const = 0;
    /// "Scroll tabs right"
    [[nodiscard]] virtual QString scrollTabsRight() const = 0;
    /// "Bottom": Docking target label; same in both languages
    [[nodiscard]] virtual QString dockBottom() const = 0;
    /// "Right": Docking target label; same in both languages
    [[nodiscard]] virtual QString dockRight() const = 0;
    /// "URL": Same in both languages
    [[nodiscard]] virtual QString urlHint() const = 0;
    /// "Send"
    [[nodiscard]] virtual QString send() const = 0;
    /// "Params"
    [[nodiscard]] virtual QString params() const = 0;
    /// "Headers": Request editor tab, its empty header table, response viewer tab
    [[nodiscard]] virtual QString headers() const = 0;
    /// "Body"
    [[nodiscard]] virtual QString body() const = 0;
    /// "No query parameters"
    [[nodiscard]] virtual QString noQueryParameters() const = 0;
    /// "Add Param"
    [[nodiscard]] virtual QString addParam() const = 0;
    /// "Remove parameter"
    [[nodiscard]] virtual QString removeParameter() const = 0;
    /// "Parameter"
    [[nodiscard]] virtual QString parameter() const = 0;
    /// "None"
    [[nodiscard]] virtual QString bodyTypeNone() const = 0;
    /// "JSON": Same in both languages
    [[nodiscard]] virtual QString bodyTypeJson() const = 0;
    /// "{   "key": "value" }": Three-line hint of the JSON body field; same in both languages
    [[nodiscard]] virtual QString bodyHint() const = 0;
    /// "Add Header"
    [[nodiscard]] virtual QString addHeader() const = 0;
    /// "Remove header"
    [[nodiscard]] virtual QString removeHeader() const = 0;
    /// "Key"
    [[nodiscard]] virtual QString key() const = 0;
    /// "Value"
    [[nodiscard]] virtual QString value() const = 0;
    /// "Sending request..."
    [[nodiscard]] virtual QString sendingRequest() const = 0;
    /// "Send a request to see the response"
    [[nodiscard]] virtual QString sendRequestToSeeResponse() const = 0;
    /// "OK"
    [[nodiscard]] virtual QString statusOk() const = 0;
    /// "Redirect"
    [[nodiscard]] virtual QString statusRedirect() const = 0;
    /// "Bad Request"
    [[nodiscard]] virtual QString statusBadRequest() const = 0;
    /// "Unauthorized"
    [[nodiscard]] virtual QString statusUnauthorized() const = 0;
    /// "Forbidden"
    [[nodiscard]] virtual QString statusForbidden() const = 0;
    /// "Not Found"
    [[nodiscard]] virtual QString statusNotFound() const = 0;
    /// "Unknown"
    [[nodiscard]] virtual QString statusUnknown() const = 0;
    /// "Server Error"
    [[nodiscard]] virtual QString statusServerError() const = 0;
    /// "(empty response)"
    [[nodiscard]] virtual QString emptyResponse() const = 0;
    /// "No headers"
    [[nodiscard]] virtual QString noHeaders() const = 0;
    /// "New Environment"
    [[nodiscard]] virtual QString newEnvironment() const = 0;
    /// "Set Active"
    [[nodiscard]] virtual QString setActive() const = 0;
    /// "Variables": Same in both languages
    [[nodiscard]] virtual QString variables() const = 0;
    /// "Create an environment first"
    [[nodiscard]] virtual QString createEnvironmentFirst() const = 0;
    /// "Select an environment to view its variables"
    [[nodiscard]] virtual QString selectEnvironmentToViewVariables() const = 0;
    /// "No variables yet"
    [[nodiscard]] virtual QString noVariablesYet() const = 0;
    /// "New Variable"
    [[nodiscard]] virtual QString newVariable() const = 0;
    /// "Environment Name"
    [[nodiscard]] virtual QString environmentName() const = 0;
    /// "Rename Environment"
    [[nodiscard]] virtual QString renameEnvironment() const = 0;
    /// "Clone Environment"
    [[nodiscard]] virtual QString cloneEnvironment() const = 0;
    /// "All variable values will be copied"
    [[nodiscard]] virtual QString allVariableValuesWillBeCopied() const = 0;
    /// "Delete Environment"
    [[nodiscard]] virtual QString deleteEnvironment() const = 0;
    /// "Are you sure you want to delete"
    [[nodiscard]] virtual QString deleteEnvironmentConfirm() const = 0;
    /// "Variable Key"
    [[nodiscard]] virtual QString variableKey() const = 0;
    /// "Letters, numbers, underscores, hyphens and dots only"
    [[nodiscard]] virtual QString variableKeyHelp() const = 0;
    /// " (copy)": Appended to an environment's name in the clone dialog
    [[nodiscard]] virtual QString copySuffix() const = 0;
    /// "Import from other clients"
    [[nodiscard]] virtual QString importFromOtherClients() const = 0;
    /// "Select a file or folder to import:": Stays English in both languages
    [[nodiscard]] virtual QString importPrompt() const = 0;
    /// "Import Collection"
    [[nodiscard]] virtual QString importCollection() const = 0;
    /// "Bruno (.bru), Postman (.json), OpenCollection (.yml)": Stays English in both languages
    [[nodiscard]] virtual QString importCollectionSubtitle() const = 0;
    /// "Select Folder"
    [[nodiscard]] virtual QString selectFolder() const = 0;
    /// "Bruno collection folder": Stays English in both languages
    [[nodiscard]] virtual QString selectFolderSubtitle() const = 0;
    /// "or": Stays English in both languages
    [[nodiscard]] virtual QString orSeparator() const = 0;
    /// "/path/to/collection.json": Same in both languages
    [[nodiscard]] virtual QString importPathHint() const = 0;
    /// "Go": Stays English in both languages
    [[nodiscard]] virtual QString go() const = 0;
    /// "Import completed successfully": after the import has been written
    [[nodiscard]] virtual QString importCompletedSuccessfully() const = 0;
    /// "Ready to import": the preview's heading before anything is written
    [[nodiscard]] virtual QString readyToImport() const = 0;
    /// "File not found: " and the path
    [[nodiscard]] virtual QString fileNotFound(const QString& path) const = 0;
    /// "The file is not valid JSON: line L, column C: " and the reader's detail (which stays English)
    [[nodiscard]] virtual QString invalidJsonFile(qint64 line, qint64 column, const QString& detail) const = 0;
    /// "Import failed"
    [[nodiscard]] virtual QString importFailed() const = 0;
    /// "Collections"
    [[nodiscard]] virtual QString collections() const = 0;
    /// "Requests"
    [[nodiscard]] virtual QString requests() const = 0;
    /// "Folders"
    [[nodiscard]] virtual QString folders() const = 0;
    /// "Errors"
    [[nodiscard]] virtual QString errors() const = 0;
    /// "Warnings"
    [[nodiscard]] virtual QString warnings() const = 0;
    /// "Language"
    [[nodiscard]] virtual QString language() const = 0;
    /// "English"
    [[nodiscard]] virtual QString english() const = 0;
    /// "Spanish"
    [[nodiscard]] virtual QString spanish() const = 0;
    /// "Database Path"
    [[nodiscard]] virtual QString databasePath() const = 0;
    /// "SQLite database"
    [[nodiscard]] virtual QString sqliteDatabase() const = 0;
    /// "About"
    [[nodiscard]] virtual QString about() const = 0;
    /// "Version"
    [[nodiscard]] virtual QString version() const = 0;
    /// "Language changed. Restart the app to apply changes."
    [[nodiscard]] virtual QString languageChanged() const = 0;

    // Why a send got no response, shown under the response's status bar.
    /// "The request could not be sent"
    [[nodiscard]] virtual QString failureInvalidRequest() const = 0;
    /// "Host not found"
    [[nodiscard]] virtual QString failureHostNotFound() const = 0;
    /// "Could not connect"
    [[nodiscard]] virtual QString failureCouldNotConnect() const = 0;
    /// "Timed out"
    [[nodiscard]] virtual QString failureTimedOut() const = 0;
    /// "Secure connection failed (TLS)"
    [[nodiscard]] virtual QString failureTlsError() const = 0;
    /// "Too many redirects"
    [[nodiscard]] virtual QString failureTooManyRedirects() const = 0;
    /// "Response too large"
    [[nodiscard]] virtual QString failureBodyTooLarge() const = 0;
    /// "Request cancelled"
    [[nodiscard]] virtual QString failureCancelled() const = 0;
    /// "Request failed"
    [[nodiscard]] virtual QString failureOther() const = 0;
    /// The detail of a failed send in this language: our own words translated, the text libcurl gives (a host name
    /// it could not resolve, its error message) kept as it comes. Details it does not know stay as they are.
    [[nodiscard]] virtual QString failureDetail(const QString& detail) const = 0;
    /// "Very long lines are shown broken into pieces": above a response body whose long lines were broken to be shown
    [[nodiscard]] virtual QString bodyLinesBroken() const = 0;
    /// "File could not be read": a file the request body sends is missing or unreadable
    [[nodiscard]] virtual QString failureFileUnreadable() const = 0;
    /// "Text"
    [[nodiscard]] virtual QString bodyTypeText() const = 0;
    /// "XML": same in both languages
    [[nodiscard]] virtual QString bodyTypeXml() const = 0;
    /// "Form URL-encoded"
    [[nodiscard]] virtual QString bodyTypeFormUrlEncoded() const = 0;
    /// "Multipart Form"
    [[nodiscard]] virtual QString bodyTypeMultipartForm() const = 0;
    /// "GraphQL": same in both languages
    [[nodiscard]] virtual QString bodyTypeGraphql() const = 0;
    /// "Binary File"
    [[nodiscard]] virtual QString bodyTypeBinary() const = 0;
    /// "Format": pretty-prints the JSON body
    [[nodiscard]] virtual QString formatBody() const = 0;
    /// "Invalid JSON at line 3, column 7": note under a JSON body that does not parse (it can still be sent)
    [[nodiscard]] virtual QString invalidJson(qint64 line, qint64 column) const = 0;
    /// "Query"
    [[nodiscard]] virtual QString graphqlQuery() const = 0;
    /// "Variables"
    [[nodiscard]] virtual QString graphqlVariables() const = 0;
    /// "Choose File…"
    [[nodiscard]] virtual QString chooseFile() const = 0;
    /// "No file chosen"
    [[nodiscard]] virtual QString noFileChosen() const = 0;
    /// "File not found": beside a chosen file that no longer exists
    [[nodiscard]] virtual QString fileNotFound() const = 0;
    /// "No form fields"
    [[nodiscard]] virtual QString noFormFields() const = 0;
    /// "Add Field"
    [[nodiscard]] virtual QString addField() const = 0;
    /// "Remove field"
    [[nodiscard]] virtual QString removeField() const = 0;
    /// "Text": a form row that sends its value
    [[nodiscard]] virtual QString fieldTypeText() const = 0;
    /// "File": a form row that sends a file
    [[nodiscard]] virtual QString fieldTypeFile() const = 0;
    /// "Content type": hint of a form row's optional content type
    [[nodiscard]] virtual QString contentTypeHint() const = 0;
    /// "This body's kind … is not known to this version; it is kept as stored until you change the body."
    [[nodiscard]] virtual QString bodyKindUnknown(const QString& kind) const = 0;
    /// "The stored body could not be read (…); it is kept as stored until you change the body."
    [[nodiscard]] virtual QString bodyUnreadable(const QString& reason) const = 0;

    // Scripts, tests and their results.
    /// "Script error"
    [[nodiscard]] virtual QString failureScriptError() const = 0;
    /// "Scripts"
    [[nodiscard]] virtual QString scriptsTab() const = 0;
    /// "Tests"
    [[nodiscard]] virtual QString testsTab() const = 0;
    /// "Console"
    [[nodiscard]] virtual QString consoleTab() const = 0;
    /// "Pre-request"
    [[nodiscard]] virtual QString preRequestScript() const = 0;
    /// "Post-response"
    [[nodiscard]] virtual QString postResponseScript() const = 0;
    /// "// Runs before the request is sent, e.g. req.setHeader("X-Trace", bru.getVar("trace"));"
    [[nodiscard]] virtual QString preRequestScriptHint() const = 0;
    /// "// Runs when the response arrives, e.g. bru.setEnvVar("token", res.body.token);"
    [[nodiscard]] virtual QString postResponseScriptHint() const = 0;
    /// "// test("status is 200", function () { expect(res.status).to.equal(200); });"
    [[nodiscard]] virtual QString testsScriptHint() const = 0;
    /// "No tests ran for this response"
    [[nodiscard]] virtual QString noTestsRan() const = 0;
    /// "Nothing was logged for this response"
    [[nodiscard]] virtual QString consoleEmpty() const = 0;
    /// "PASS"
    [[nodiscard]] virtual QString testPassed() const = 0;
    /// "FAIL"
    [[nodiscard]] virtual QString testFailed() const = 0;
    /// "Variables"
    [[nodiscard]] virtual QString collectionVariables() const = 0;
    /// "Collection variables"
    [[nodiscard]] virtual QString collectionVariablesTitle() const = 0;

    // Texts built from the ones above and a value.

    /// "Are you sure you want to delete this workspace?", two line breaks, then the name in double quotes.
    [[nodiscard]] QString deleteWorkspaceMessage(const QString& workspaceName) const;
    /// "Confirm this action", a space, then the name in double quotes and a question mark.
    [[nodiscard]] QString confirmDeleteMessage(const QString& name) const;
    /// "Are you sure you want to delete", a space, then the name in double quotes and a question mark.
    [[nodiscard]] QString deleteEnvironmentMessage(const QString& environmentName) const;
    /// The environment's name followed by the copy suffix, the clone dialog's initial text.
    [[nodiscard]] QString cloneName(const QString& environmentName) const;
    /// "Variables — " and the environment's name, or "No Environment" when there is none.
    [[nodiscard]] QString variablesHeader(const std::optional<QString>& activeEnvironmentName) const;
    /// "Error: " followed by an error's text.
    [[nodiscard]] QString errorWithText(const QString& errorText) const;
    /// "File picker error: " followed by the picker's error text; the same in both languages.
    [[nodiscard]] QString filePickerError(const QString& errorText) const;
    /// The duration of an exchange, for example "245ms".
    [[nodiscard]] QString durationMs(qint64 milliseconds) const;
    /// "Version", a space and the version text.
    [[nodiscard]] QString versionLabel(const QString& versionText) const;
    /// The Tests tab title with the results: "Tests 3/4".
    [[nodiscard]] QString testsTabWithCount(int passed, int total) const;
};

} // namespace vantiro
