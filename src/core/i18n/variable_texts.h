#pragma once

#include <QString>

namespace vantiro {

/// The texts about variables seen from a request (placeholder hovers, completion, the URL preview, globals) in the
/// interface language.
struct VariableTexts {
    /// The texts of the language AppLocalizations::current() uses.
    static const VariableTexts& current();
    /// Spanish for "es", English otherwise.
    static const VariableTexts& forLanguage(const QString& languageCode);

    QString fromEnvironment;     // "Environment: %1"
    QString fromCollection;      // "Collection"
    QString fromGlobals;         // "Globals"
    QString fromRuntime;         // "Runtime (set by a script)"
    QString fromDynamic;         // "Dynamic value"
    QString dynamicValue;        // what a dynamic value's hover says instead of a value
    QString emptyValue;          // "(empty)"
    QString notDefined;          // hover of a name nothing defines
    QString addToEnvironment;    // "Add to environment “%1”"
    QString noActiveEnvironment; // "No environment is active: activate one to add “%1”"
    QString previewTooltip;      // "Sent as:\n%1"
    QString globals;             // the environment list's entry
    QString globalsSubtitle;     // under it
    QString globalsHeader;       // the variables panel's header while globals are shown
};

} // namespace vantiro
