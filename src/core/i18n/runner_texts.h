#pragma once

#include <QString>

namespace vantiro {

/// The texts of the collection runner tab in the interface language, kept apart from AppLocalizations like the
/// other features' tables.
struct RunnerTexts {
    /// The texts of the language AppLocalizations::current() uses.
    static const RunnerTexts& current();
    /// Spanish for "es", English otherwise.
    static const RunnerTexts& forLanguage(const QString& languageCode);

    QString run;                 // the sidebar's menu entry
    QString collectionRunner;    // the tab's title line
    QString folderRunner;
    QString loadFailed;          // "Could not read the collection: %1"

    // Setup.
    QString iterations;
    QString delay;
    QString delaySuffix;         // " ms"
    QString environment;
    QString noEnvironment;
    QString dataFile;
    QString noDataFile;
    QString chooseDataFile;
    QString clearDataFile;
    QString dataFileFilter;      // the file picker's filter
    QString dataFileRows;        // "%1 rows"
    QString dataFileError;       // "Could not use the data file: %1"
    QString bail;
    QString keepVariables;
    QString keepVariablesTip;
    QString requests;
    QString selectAll;
    QString selectNone;
    QString selectedCount;       // "%1 of %2 selected"
    QString noRequests;
    QString nothingSelected;
    QString start;
    QString stop;
    QString stopping;

    // Results.
    QString columnIteration;
    QString columnMethod;
    QString columnRequest;
    QString columnStatus;
    QString columnTime;
    QString columnTests;
    QString noResponse;          // the status cell of a request that got none
    QString testsCell;           // "%1 passed, %2 failed"
    QString noTests;
    QString totalRequests;       // "Requests: %1"
    QString totalPassed;         // "Tests passed: %1"
    QString totalFailed;         // "Tests failed: %1"
    QString totalTime;           // "Time: %1"
    QString idle;                // before the first run
    QString running;             // "Running: iteration %1 of %2"
    QString finished;
    QString finishedWithFailures;
    QString stopped;
    QString loopGuard;           // "Stopped: %1"
    QString bailed;
    QString runFailed;           // "The run could not start: %1"
    QString pickResult;          // beside the results before a row is chosen
    QString bodyNotKept;         // "The body of this response was not kept: ..."
    QString variablesNotStored;  // "Not stored: %1"
};

} // namespace vantiro
