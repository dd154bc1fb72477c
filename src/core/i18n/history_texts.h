#pragma once

#include <QString>

namespace vantiro {

/// The texts of the history of sends: the request editor's History tab, the workspace's history, the settings.
struct HistoryTexts {
    /// The texts of the language AppLocalizations::current() uses.
    static const HistoryTexts& current();
    /// Spanish for "es", English otherwise.
    static const HistoryTexts& forLanguage(const QString& languageCode);

    QString tab;                  // the request editor's tab, "History"
    QString title;                // the settings section and the workspace view, "History"
    QString menuEntry;            // "History…"
    QString empty;                // a request without sends
    QString emptyWorkspace;       // a workspace without sends
    QString noMatch;              // nothing passes the search
    QString time;
    QString method;
    QString url;
    QString status;
    QString duration;
    QString size;
    QString source;
    QString editor;               // sent from the editor
    QString runner;               // sent by the collection runner
    QString noResponse;           // status of a send that got no response
    QString restore;
    QString restoreTip;
    QString clear;                // "Clear History" of a request
    QString clearQuestion;        // confirmation for a request
    QString clearWorkspace;       // "Clear Workspace History"
    QString clearWorkspaceQuestion;
    QString search;               // placeholder of the URL search
    QString anyStatus;
    QString failed;               // the status choice for sends without a response
    QString skipped;              // "%1 sends could not be read and are left out"
    QString unreadable;           // "This send could not be read: %1"
    QString fromHistory;          // banner over a response from history, "%1" its time
    QString truncated;            // "%1 of %2 kept" appended to the banner
    QString keepPerRequest;       // settings: the spin box's label
    QString keepExplanation;      // settings: what 0 does
    QString clearFailed;          // "The history could not be cleared: %1"
    QString close;
    QString cancel;
    QString openRequest;          // opens the chosen send's request with its response
};

} // namespace vantiro
