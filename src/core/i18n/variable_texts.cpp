/*
 * Holds the wording that tells where a variable's value comes from, in two tables built on first
 * use. forLanguage chooses a table by code and current supplies the application's code; callers
 * share the constant tables and fill in %1.
 */
#include "core/i18n/variable_texts.h"

#include "core/i18n/app_localizations.h"

namespace vantiro {

namespace {

// A field not assigned here stays empty without a compile error, so keep this list and spanish()
// in step with the struct.
VariableTexts english() {
    VariableTexts t;
    t.fromEnvironment = QStringLiteral("Environment: %1");
    t.fromCollection = QStringLiteral("Collection");
    t.fromGlobals = QStringLiteral("Globals");
    t.fromRuntime = QStringLiteral("Runtime (set by a script)");
    t.fromDynamic = QStringLiteral("Dynamic value");
    t.dynamicValue = QStringLiteral("A new value at each send");
    t.emptyValue = QStringLiteral("(empty)");
    t.notDefined = QStringLiteral("Not defined in the active environment, the collection or the globals");
    t.addToEnvironment = QStringLiteral("Add to environment “%1”");
    t.noActiveEnvironment = QStringLiteral("No environment is active: activate one to add “%1”");
    // The line break puts the filled-in value on a line of its own below the label.
    t.previewTooltip = QStringLiteral("Sent as:\n%1");
    t.globals = QStringLiteral("Globals");
    t.globalsSubtitle = QStringLiteral("Seen in every environment");
    t.globalsHeader = QStringLiteral("Global variables");
    return t;
}

VariableTexts spanish() {
    VariableTexts t;
    t.fromEnvironment = QStringLiteral("Entorno: %1");
    t.fromCollection = QStringLiteral("Colección");
    t.fromGlobals = QStringLiteral("Globales");
    t.fromRuntime = QStringLiteral("En ejecución (de un script)");
    t.fromDynamic = QStringLiteral("Valor dinámico");
    t.dynamicValue = QStringLiteral("Un valor nuevo en cada envío");
    // Feminine to agree with "variable", as is "definida" in the next text.
    t.emptyValue = QStringLiteral("(vacía)");
    t.notDefined = QStringLiteral("No está definida en el entorno activo, la colección ni las globales");
    t.addToEnvironment = QStringLiteral("Añadir al entorno «%1»");
    t.noActiveEnvironment = QStringLiteral("No hay ningún entorno activo: active uno para añadir «%1»");
    t.previewTooltip = QStringLiteral("Se envía como:\n%1");
    t.globals = QStringLiteral("Globales");
    t.globalsSubtitle = QStringLiteral("Visibles en todos los entornos");
    t.globalsHeader = QStringLiteral("Variables globales");
    return t;
}

} // namespace

// Both tables are built together on the first call; any code other than exactly "es" yields
// English.
const VariableTexts& VariableTexts::forLanguage(const QString& languageCode) {
    static const VariableTexts en = english();
    static const VariableTexts es = spanish();
    return languageCode == QLatin1String("es") ? es : en;
}

// Reads the language code afresh each time, so the result follows a language change only when
// called again.
const VariableTexts& VariableTexts::current() {
    return forLanguage(AppLocalizations::current().languageCode());
}

} // namespace vantiro
