#pragma once

#include <QString>

namespace vantiro {

/// The texts of the everyday tools (curl commands, find, filter, save, keyboard shortcuts) in the interface
/// language, kept apart from AppLocalizations so these screens grow without touching every other screen's texts.
struct ToolTexts {
    /// The texts of the language AppLocalizations::current() uses.
    static const ToolTexts& current();
    /// Spanish for "es", English otherwise.
    static const ToolTexts& forLanguage(const QString& languageCode);

    // Curl commands.
    QString filledFromCurl;          // "Filled from a curl command."
    QString ignoredOptions;          // "Ignored: %1"
    QString curlError;               // "Could not read the curl command: %1"
    QString methodNotSupported;      // "%1 is not a method a request can use; kept %2."
    QString undo;                    // "Undo"
    QString copyAsCurl;              // "Copy as curl"
    QString copyAsCurlResolved;      // "Copy as curl (variables resolved)"
    QString copied;                  // "Copied to the clipboard"
    QString newRequestFromCurl;      // "New Request from curl"
    QString pasteCurlHint;           // placeholder of the command field
    QString moreActions;             // tooltip of the editor's menu button

    // Response tools.
    QString sizeTooltip;             // "%1 received, %2 decoded"
    QString decimalPoint;            // "." or ","
    QString saveResponse;
    QString saveFailed;              // "Could not save the response: %1"
    QString copyBody;
    QString wrapLines;
    QString raw;
    QString pretty;
    QString findHint;
    QString matchPosition;           // "%1 of %2"
    QString noMatches;
    QString matchCase;
    QString wholeWord;
    QString findNext;
    QString findPrevious;
    QString closeFind;
    QString filterHint;
    QString filterTimedOut;
    QString filterTooLarge;
    QString filterError;             // "jq: %1"
    QString filterNotJson;

    // Keyboard.
    QString keyboardShortcuts;
    QString shortcutSend;
    QString shortcutFocusUrl;
    QString shortcutNewRequest;
    QString shortcutCloseTab;
    QString shortcutNextTab;
    QString shortcutPreviousTab;
    QString shortcutFind;
    QString shortcutSettings;
    QString shortcutCancelSend;
    QString shortcutUndoPaste;
};

} // namespace vantiro
