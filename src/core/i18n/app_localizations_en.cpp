/*
 * Supplies the English wording for the application's user interface, one const method per piece of
 * text. Most methods take no arguments and return a fixed QStringLiteral, whose character data is
 * laid out at compile time. A handful build a sentence from values the caller passes in, either by
 * joining pieces with + or by filling numbered placeholders with arg(). No method calls another or
 * reads stored state, so they can be called in any order, and rewording one leaves the rest as
 * they were. The price is that words appearing in several texts have to be changed in each of
 * them.
 */
#include "core/i18n/app_localizations_en.h"

namespace vantiro {

// The result is a code and not display text, so it has to stay exactly as it is when the wording
// around it is revised.
QString AppLocalizationsEn::languageCode() const {
    return QStringLiteral("en");
}

// startupFailed() spells the same name inside its own sentence instead of calling this method, so
// a change of name has to be made in both places.
QString AppLocalizationsEn::appTitle() const {
    return QStringLiteral("Vantiro");
}

QString AppLocalizationsEn::loading() const {
    return QStringLiteral("Loading...");
}

QString AppLocalizationsEn::error() const {
    return QStringLiteral("Error");
}

QString AppLocalizationsEn::cancel() const {
    return QStringLiteral("Cancel");
}

QString AppLocalizationsEn::create() const {
    return QStringLiteral("Create");
}

QString AppLocalizationsEn::rename() const {
    return QStringLiteral("Rename");
}

// "delete" is a reserved word in C++ and cannot be a method name, hence the longer name for a
// one-word label.
QString AppLocalizationsEn::deleteAction() const {
    return QStringLiteral("Delete");
}

QString AppLocalizationsEn::clone() const {
    return QStringLiteral("Clone");
}

QString AppLocalizationsEn::importAction() const {
    return QStringLiteral("Import");
}

QString AppLocalizationsEn::settings() const {
    return QStringLiteral("Settings");
}

QString AppLocalizationsEn::environments() const {
    return QStringLiteral("Environments");
}

QString AppLocalizationsEn::untitled() const {
    return QStringLiteral("Untitled");
}

QString AppLocalizationsEn::noEnvironment() const {
    return QStringLiteral("No Environment");
}

QString AppLocalizationsEn::newWorkspace() const {
    return QStringLiteral("New Workspace");
}

// Same words as newWorkspace() plus three dots. The two texts are independent literals, so
// rewording one does not carry over to the other.
QString AppLocalizationsEn::newWorkspaceMenuEntry() const {
    return QStringLiteral("New Workspace...");
}

QString AppLocalizationsEn::manageEnvironments() const {
    return QStringLiteral("Manage Environments");
}

QString AppLocalizationsEn::selectRequestToStartEditing() const {
    return QStringLiteral("Select a request to start editing");
}

QString AppLocalizationsEn::workspaceName() const {
    return QStringLiteral("Workspace Name");
}

QString AppLocalizationsEn::workspaceNameHint() const {
    return QStringLiteral("My API");
}

QString AppLocalizationsEn::renameWorkspace() const {
    return QStringLiteral("Rename Workspace");
}

QString AppLocalizationsEn::deleteWorkspace() const {
    return QStringLiteral("Delete Workspace");
}

// A complete question that names no workspace, so it can be shown as it stands.
// deleteEnvironmentConfirm() differs in this respect.
QString AppLocalizationsEn::deleteWorkspaceConfirm() const {
    return QStringLiteral("Are you sure you want to delete this workspace?");
}

QString AppLocalizationsEn::newCollection() const {
    return QStringLiteral("New Collection");
}

QString AppLocalizationsEn::collectionName() const {
    return QStringLiteral("Collection Name");
}

QString AppLocalizationsEn::noCollectionsYet() const {
    return QStringLiteral("No collections yet");
}

QString AppLocalizationsEn::newRequest() const {
    return QStringLiteral("New Request");
}

QString AppLocalizationsEn::noRequests() const {
    return QStringLiteral("No requests");
}

QString AppLocalizationsEn::requestName() const {
    return QStringLiteral("Request Name");
}

QString AppLocalizationsEn::newFolder() const {
    return QStringLiteral("New Folder");
}

QString AppLocalizationsEn::folderName() const {
    return QStringLiteral("Folder Name");
}

QString AppLocalizationsEn::renameFolder() const {
    return QStringLiteral("Rename Folder");
}

QString AppLocalizationsEn::deleteFolder() const {
    return QStringLiteral("Delete Folder");
}

// Picks one of three sentences by requestCount so that the grammar fits: none, exactly one, or a
// number with the plural. The pieces are joined with + and not with arg(), so a folder name that
// happens to contain "%1" is shown literally and is never taken for a placeholder.
QString AppLocalizationsEn::deleteFolderMessage(const QString& folderName, int requestCount) const {
    // The quotes are added here, so callers pass the bare name. An empty name still yields a
    // visible pair of quotes, as in: Delete "" and the 1 request it holds?
    const QString name = u'"' + folderName + u'"';
    // Zero gets a statement after the question mark instead of a count. For a folder called Auth
    // the result is: Delete "Auth"? It holds no requests.
    if (requestCount == 0) {
        return QStringLiteral("Delete ") + name + QStringLiteral("? It holds no requests.");
    }
    // The singular needs its own branch because the last return always says "requests". For Auth
    // with one request the result is: Delete "Auth" and the 1 request it holds?
    if (requestCount == 1) {
        return QStringLiteral("Delete ") + name + QStringLiteral(" and the 1 request it holds?");
    }
    // Reached for every count other than 0 and 1. With Auth and 12 the result is: Delete "Auth"
    // and the 12 requests it holds? QString::number() adds no thousands separators, so 1200
    // appears as 1200.
    return QStringLiteral("Delete ") + name + QStringLiteral(" and the ") + QString::number(requestCount) +
           QStringLiteral(" requests it holds?");
}

QString AppLocalizationsEn::filterRequests() const {
    return QStringLiteral("Filter requests");
}

QString AppLocalizationsEn::noMatches() const {
    return QStringLiteral("No matches");
}

QString AppLocalizationsEn::goToRequest() const {
    return QStringLiteral("Go to request");
}

QString AppLocalizationsEn::renameCollection() const {
    return QStringLiteral("Rename Collection");
}

QString AppLocalizationsEn::deleteCollection() const {
    return QStringLiteral("Delete Collection");
}

QString AppLocalizationsEn::confirmThisAction() const {
    return QStringLiteral("Confirm this action");
}

QString AppLocalizationsEn::renameRequest() const {
    return QStringLiteral("Rename Request");
}

QString AppLocalizationsEn::deleteRequest() const {
    return QStringLiteral("Delete Request");
}

QString AppLocalizationsEn::startupFailed() const {
    return QStringLiteral("Vantiro could not start");
}

QString AppLocalizationsEn::databaseCouldNotBeOpened() const {
    return QStringLiteral("The database could not be opened.");
}

QString AppLocalizationsEn::databaseFile() const {
    return QStringLiteral("Database file");
}

QString AppLocalizationsEn::fileLeftUnchanged() const {
    return QStringLiteral("The file was left unchanged.");
}

QString AppLocalizationsEn::openFolder() const {
    return QStringLiteral("Open Folder");
}

QString AppLocalizationsEn::quit() const {
    return QStringLiteral("Quit");
}

// The name reads like an action, but the text is a plain noun phrase for the tabs that are open.
QString AppLocalizationsEn::showOpenTabs() const {
    return QStringLiteral("Open tabs");
}

QString AppLocalizationsEn::scrollTabsLeft() const {
    return QStringLiteral("Scroll tabs left");
}

QString AppLocalizationsEn::scrollTabsRight() const {
    return QStringLiteral("Scroll tabs right");
}

QString AppLocalizationsEn::dockBottom() const {
    return QStringLiteral("Bottom");
}

QString AppLocalizationsEn::dockRight() const {
    return QStringLiteral("Right");
}

QString AppLocalizationsEn::urlHint() const {
    return QStringLiteral("URL");
}

QString AppLocalizationsEn::send() const {
    return QStringLiteral("Send");
}

QString AppLocalizationsEn::params() const {
    return QStringLiteral("Params");
}

QString AppLocalizationsEn::headers() const {
    return QStringLiteral("Headers");
}

QString AppLocalizationsEn::body() const {
    return QStringLiteral("Body");
}

QString AppLocalizationsEn::noQueryParameters() const {
    return QStringLiteral("No query parameters");
}

QString AppLocalizationsEn::addParam() const {
    return QStringLiteral("Add Param");
}

QString AppLocalizationsEn::removeParameter() const {
    return QStringLiteral("Remove parameter");
}

QString AppLocalizationsEn::parameter() const {
    return QStringLiteral("Parameter");
}

QString AppLocalizationsEn::bodyTypeNone() const {
    return QStringLiteral("None");
}

QString AppLocalizationsEn::bodyTypeJson() const {
    return QStringLiteral("JSON");
}

// A sample JSON object spread over three lines by the \n escapes, with the middle line indented by
// two spaces. Whatever shows it needs room for line breaks.
QString AppLocalizationsEn::bodyHint() const {
    return QStringLiteral("{\n  \"key\": \"value\"\n}");
}

QString AppLocalizationsEn::addHeader() const {
    return QStringLiteral("Add Header");
}

QString AppLocalizationsEn::removeHeader() const {
    return QStringLiteral("Remove header");
}

QString AppLocalizationsEn::key() const {
    return QStringLiteral("Key");
}

QString AppLocalizationsEn::value() const {
    return QStringLiteral("Value");
}

QString AppLocalizationsEn::sendingRequest() const {
    return QStringLiteral("Sending request...");
}

QString AppLocalizationsEn::sendRequestToSeeResponse() const {
    return QStringLiteral("Send a request to see the response");
}

// The status texts from here to statusServerError() hold words only, without the numeric code.
// Some name a whole group of responses and not one code, such as "Redirect" and "Server Error".
// Choosing the text that fits a response is left to the caller.
QString AppLocalizationsEn::statusOk() const {
    return QStringLiteral("OK");
}

QString AppLocalizationsEn::statusRedirect() const {
    return QStringLiteral("Redirect");
}

QString AppLocalizationsEn::statusBadRequest() const {
    return QStringLiteral("Bad Request");
}

QString AppLocalizationsEn::statusUnauthorized() const {
    return QStringLiteral("Unauthorized");
}

QString AppLocalizationsEn::statusForbidden() const {
    return QStringLiteral("Forbidden");
}

QString AppLocalizationsEn::statusNotFound() const {
    return QStringLiteral("Not Found");
}

QString AppLocalizationsEn::statusUnknown() const {
    return QStringLiteral("Unknown");
}

QString AppLocalizationsEn::statusServerError() const {
    return QStringLiteral("Server Error");
}

QString AppLocalizationsEn::emptyResponse() const {
    return QStringLiteral("(empty response)");
}

QString AppLocalizationsEn::noHeaders() const {
    return QStringLiteral("No headers");
}

QString AppLocalizationsEn::newEnvironment() const {
    return QStringLiteral("New Environment");
}

QString AppLocalizationsEn::setActive() const {
    return QStringLiteral("Set Active");
}

QString AppLocalizationsEn::variables() const {
    return QStringLiteral("Variables");
}

QString AppLocalizationsEn::createEnvironmentFirst() const {
    return QStringLiteral("Create an environment first");
}

QString AppLocalizationsEn::selectEnvironmentToViewVariables() const {
    return QStringLiteral("Select an environment to view its variables");
}

QString AppLocalizationsEn::noVariablesYet() const {
    return QStringLiteral("No variables yet");
}

QString AppLocalizationsEn::newVariable() const {
    return QStringLiteral("New Variable");
}

QString AppLocalizationsEn::environmentName() const {
    return QStringLiteral("Environment Name");
}

QString AppLocalizationsEn::renameEnvironment() const {
    return QStringLiteral("Rename Environment");
}

QString AppLocalizationsEn::cloneEnvironment() const {
    return QStringLiteral("Clone Environment");
}

QString AppLocalizationsEn::allVariableValuesWillBeCopied() const {
    return QStringLiteral("All variable values will be copied");
}

QString AppLocalizationsEn::deleteEnvironment() const {
    return QStringLiteral("Delete Environment");
}

// Unlike deleteWorkspaceConfirm(), this text stops before saying what is deleted. It has no
// trailing space and no question mark, so code that appends a name has to supply both. Adding
// either one here would change every sentence built from it.
QString AppLocalizationsEn::deleteEnvironmentConfirm() const {
    return QStringLiteral("Are you sure you want to delete");
}

QString AppLocalizationsEn::variableKey() const {
    return QStringLiteral("Variable Key");
}

// This only describes the permitted characters; nothing here checks a key. The sentence has to be
// kept in step with whatever rule is applied to the keys themselves.
QString AppLocalizationsEn::variableKeyHelp() const {
    return QStringLiteral("Letters, numbers, underscores, hyphens and dots only");
}

// The leading space is part of the value, so the suffix can be appended directly to a name:
// "Staging" becomes "Staging (copy)". Trimming it would run the two together.
QString AppLocalizationsEn::copySuffix() const {
    return QStringLiteral(" (copy)");
}

QString AppLocalizationsEn::importFromOtherClients() const {
    return QStringLiteral("Import from other clients");
}

QString AppLocalizationsEn::importPrompt() const {
    return QStringLiteral("Select a file or folder to import:");
}

QString AppLocalizationsEn::importCollection() const {
    return QStringLiteral("Import Collection");
}

// The formats and extensions are plain text and are not derived from any list of importers, so a
// change in the supported formats has to be repeated here by hand.
QString AppLocalizationsEn::importCollectionSubtitle() const {
    return QStringLiteral("Bruno (.bru), Postman (.json), OpenCollection (.yml)");
}

QString AppLocalizationsEn::selectFolder() const {
    return QStringLiteral("Select Folder");
}

QString AppLocalizationsEn::selectFolderSubtitle() const {
    return QStringLiteral("Bruno collection folder");
}

QString AppLocalizationsEn::orSeparator() const {
    return QStringLiteral("or");
}

QString AppLocalizationsEn::importPathHint() const {
    return QStringLiteral("/path/to/collection.json");
}

QString AppLocalizationsEn::go() const {
    return QStringLiteral("Go");
}

QString AppLocalizationsEn::importCompletedSuccessfully() const {
    return QStringLiteral("Import completed successfully");
}

QString AppLocalizationsEn::readyToImport() const {
    return QStringLiteral("Ready to import");
}

// Overload that names the missing file; the one without arguments gives just the short phrase. For
// /tmp/a.json the result is "File not found: /tmp/a.json". There is a single arg() call, so a "%1"
// inside the path is not substituted again.
QString AppLocalizationsEn::fileNotFound(const QString& path) const {
    return QStringLiteral("File not found: %1").arg(path);
}

QString AppLocalizationsEn::invalidJsonFile(qint64 line, qint64 column, const QString& detail) const {
    // The numbers are turned into strings first because the arg() overload taking several values
    // accepts only strings. That overload fills all placeholders in one pass, so percent signs in
    // the detail are left untouched.
    return QStringLiteral("The file is not valid JSON: line %1, column %2: %3").arg(QString::number(line), QString::number(column), detail);
}

QString AppLocalizationsEn::importFailed() const {
    return QStringLiteral("Import failed");
}

// This label and the four after it, up to warnings(), are always plural and contain no number.
// They suit a label beside a count, but not a sentence such as "1 Errors"; deleteFolderMessage()
// shows how a count of one is handled in running text.
QString AppLocalizationsEn::collections() const {
    return QStringLiteral("Collections");
}

QString AppLocalizationsEn::requests() const {
    return QStringLiteral("Requests");
}

QString AppLocalizationsEn::folders() const {
    return QStringLiteral("Folders");
}

QString AppLocalizationsEn::errors() const {
    return QStringLiteral("Errors");
}

QString AppLocalizationsEn::warnings() const {
    return QStringLiteral("Warnings");
}

QString AppLocalizationsEn::language() const {
    return QStringLiteral("Language");
}

QString AppLocalizationsEn::english() const {
    return QStringLiteral("English");
}

// The language is named in English, not in the language itself, in the same way as english().
QString AppLocalizationsEn::spanish() const {
    return QStringLiteral("Spanish");
}

QString AppLocalizationsEn::databasePath() const {
    return QStringLiteral("Database Path");
}

QString AppLocalizationsEn::sqliteDatabase() const {
    return QStringLiteral("SQLite database");
}

QString AppLocalizationsEn::about() const {
    return QStringLiteral("About");
}

QString AppLocalizationsEn::version() const {
    return QStringLiteral("Version");
}

QString AppLocalizationsEn::languageChanged() const {
    return QStringLiteral("Language changed. Restart the app to apply changes.");
}

QString AppLocalizationsEn::failureInvalidRequest() const {
    return QStringLiteral("The request could not be sent");
}

QString AppLocalizationsEn::failureHostNotFound() const {
    return QStringLiteral("Host not found");
}

QString AppLocalizationsEn::failureCouldNotConnect() const {
    return QStringLiteral("Could not connect");
}

QString AppLocalizationsEn::failureTimedOut() const {
    return QStringLiteral("Timed out");
}

QString AppLocalizationsEn::failureTlsError() const {
    return QStringLiteral("Secure connection failed (TLS)");
}

QString AppLocalizationsEn::failureTooManyRedirects() const {
    return QStringLiteral("Too many redirects");
}

QString AppLocalizationsEn::failureBodyTooLarge() const {
    return QStringLiteral("Response too large");
}

QString AppLocalizationsEn::failureCancelled() const {
    return QStringLiteral("Request cancelled");
}

QString AppLocalizationsEn::failureOther() const {
    return QStringLiteral("Request failed");
}

// Passes the text through unchanged, so it appears in whatever language and wording the caller
// received it. An empty detail gives an empty string, with no fallback phrase.
QString AppLocalizationsEn::failureDetail(const QString& detail) const {
    return detail;
}

QString AppLocalizationsEn::bodyLinesBroken() const {
    return QStringLiteral("Very long lines are shown broken into pieces");
}

QString AppLocalizationsEn::failureScriptError() const {
    return QStringLiteral("Script error");
}

QString AppLocalizationsEn::scriptsTab() const {
    return QStringLiteral("Scripts");
}

QString AppLocalizationsEn::testsTab() const {
    return QStringLiteral("Tests");
}

QString AppLocalizationsEn::consoleTab() const {
    return QStringLiteral("Console");
}

QString AppLocalizationsEn::preRequestScript() const {
    return QStringLiteral("Pre-request");
}

QString AppLocalizationsEn::postResponseScript() const {
    return QStringLiteral("Post-response");
}

// The leading slashes belong to the text and make the whole hint a script comment. The part after
// "e.g." is sample code, so its identifiers and quotes must survive any rewording of the sentence
// before it.
QString AppLocalizationsEn::preRequestScriptHint() const {
    return QStringLiteral("// Runs before the request is sent, e.g. req.setHeader(\"X-Trace\", bru.getVar(\"trace\"));");
}

QString AppLocalizationsEn::postResponseScriptHint() const {
    return QStringLiteral("// Runs when the response arrives, e.g. bru.setEnvVar(\"token\", res.body.token);");
}

// Consists of sample code alone, commented out by the leading slashes. The sample test passes when
// the response status equals 200.
QString AppLocalizationsEn::testsScriptHint() const {
    return QStringLiteral("// test(\"status is 200\", function () { expect(res.status).to.equal(200); });");
}

QString AppLocalizationsEn::noTestsRan() const {
    return QStringLiteral("No tests ran for this response");
}

QString AppLocalizationsEn::consoleEmpty() const {
    return QStringLiteral("Nothing was logged for this response");
}

QString AppLocalizationsEn::testPassed() const {
    return QStringLiteral("PASS");
}

QString AppLocalizationsEn::testFailed() const {
    return QStringLiteral("FAIL");
}

// Returns the same word as variables() and graphqlVariables(). They are separate methods, so each
// place can be reworded without touching the others; collectionVariablesTitle() holds the longer
// form.
QString AppLocalizationsEn::collectionVariables() const {
    return QStringLiteral("Variables");
}

QString AppLocalizationsEn::collectionVariablesTitle() const {
    return QStringLiteral("Collection variables");
}

QString AppLocalizationsEn::failureFileUnreadable() const {
    return QStringLiteral("File could not be read");
}

QString AppLocalizationsEn::bodyTypeText() const {
    return QStringLiteral("Text");
}

QString AppLocalizationsEn::bodyTypeXml() const {
    return QStringLiteral("XML");
}

QString AppLocalizationsEn::bodyTypeFormUrlEncoded() const {
    return QStringLiteral("Form URL-encoded");
}

QString AppLocalizationsEn::bodyTypeMultipartForm() const {
    return QStringLiteral("Multipart Form");
}

QString AppLocalizationsEn::bodyTypeGraphql() const {
    return QStringLiteral("GraphQL");
}

QString AppLocalizationsEn::bodyTypeBinary() const {
    return QStringLiteral("Binary File");
}

QString AppLocalizationsEn::formatBody() const {
    return QStringLiteral("Format");
}

// Gives the position only, while invalidJsonFile() also mentions a file and adds a detail.
QString AppLocalizationsEn::invalidJson(qint64 line, qint64 column) const {
    return QStringLiteral("Invalid JSON at line %1, column %2").arg(line).arg(column);
}

QString AppLocalizationsEn::graphqlQuery() const {
    return QStringLiteral("Query");
}

QString AppLocalizationsEn::graphqlVariables() const {
    return QStringLiteral("Variables");
}

QString AppLocalizationsEn::chooseFile() const {
    // The text ends in the single ellipsis character, which is not ASCII, and fromUtf8() decodes
    // its bytes when the method runs. This relies on the literal being stored as UTF-8, so the
    // file's encoding must be preserved when it is saved.
    return QString::fromUtf8("Choose File…");
}

QString AppLocalizationsEn::noFileChosen() const {
    return QStringLiteral("No file chosen");
}

QString AppLocalizationsEn::fileNotFound() const {
    return QStringLiteral("File not found");
}

QString AppLocalizationsEn::noFormFields() const {
    return QStringLiteral("No form fields");
}

QString AppLocalizationsEn::addField() const {
    return QStringLiteral("Add Field");
}

QString AppLocalizationsEn::removeField() const {
    return QStringLiteral("Remove field");
}

// Same word as bodyTypeText(), but for the type of a single form field and not of the whole body.
QString AppLocalizationsEn::fieldTypeText() const {
    return QStringLiteral("Text");
}

QString AppLocalizationsEn::fieldTypeFile() const {
    return QStringLiteral("File");
}

QString AppLocalizationsEn::contentTypeHint() const {
    return QStringLiteral("Content type");
}

// The kind is placed between quotes exactly as passed in, and joining with + keeps any percent
// signs in it literal. The second half of the sentence describes how the stored body is treated,
// which this method has no part in, so the wording must follow that behaviour if it changes.
QString AppLocalizationsEn::bodyKindUnknown(const QString& kind) const {
    return QStringLiteral("This body's kind \"") + kind + QStringLiteral("\" is not known to this version; it is kept as stored until you change the body.");
}

// The reason goes inside the parentheses unchanged, so it should read as a short phrase without a
// final full stop; an empty one leaves "()" in the sentence. The closing promise repeats the one
// in bodyKindUnknown(), and the two should be edited together.
QString AppLocalizationsEn::bodyUnreadable(const QString& reason) const {
    return QStringLiteral("The stored body could not be read (") + reason + QStringLiteral("); it is kept as stored until you change the body.");
}

} // namespace vantiro
