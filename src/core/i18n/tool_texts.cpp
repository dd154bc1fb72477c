/*
 * Supplies the wording for curl import and export, the response tools and the shortcut list, from
 * one constant table per language. The builders run once, inside forLanguage, and current selects
 * between their results with the application's language code. Both builders have internal linkage,
 * which lets the sibling text files use the same function names without clashing at link time.
 * Callers receive shared references and fill any %1 and %2 themselves.
 */
#include "core/i18n/tool_texts.h"

#include "core/i18n/app_localizations.h"

namespace vantiro {

namespace {

// Nothing checks that the table is complete: a field without an assignment here would show as
// blank text, so additions to ToolTexts belong in both builders.
ToolTexts english() {
    ToolTexts t;
    t.filledFromCurl = QStringLiteral("Filled from a curl command.");
    t.ignoredOptions = QStringLiteral("Ignored: %1");
    t.curlError = QStringLiteral("Could not read the curl command: %1");
    // %1 is the refused method and %2 the one that stays: with "FOO" and "GET" it reads "FOO is
    // not a method a request can use; kept GET."
    t.methodNotSupported = QStringLiteral("%1 is not a method a request can use; kept %2.");
    t.undo = QStringLiteral("Undo");
    t.copyAsCurl = QStringLiteral("Copy as curl");
    t.copyAsCurlResolved = QStringLiteral("Copy as curl (variables resolved)");
    t.copied = QStringLiteral("Copied to the clipboard");
    t.newRequestFromCurl = QStringLiteral("New Request from curl");
    t.pasteCurlHint = QStringLiteral("Paste a curl command");
    t.moreActions = QStringLiteral("More actions");
    // Both values need their units included, since the text has none.
    t.sizeTooltip = QStringLiteral("%1 received, %2 decoded");
    // Goes between the whole and the decimal part of a number, so one and a half reads "1.5" here
    // and "1,5" in Spanish.
    t.decimalPoint = QStringLiteral(".");
    t.saveResponse = QStringLiteral("Save response");
    t.saveFailed = QStringLiteral("Could not save the response: %1");
    t.copyBody = QStringLiteral("Copy body");
    t.wrapLines = QStringLiteral("Wrap lines");
    t.raw = QStringLiteral("Raw");
    t.pretty = QStringLiteral("Pretty");
    t.findHint = QStringLiteral("Find");
    t.matchPosition = QStringLiteral("%1 of %2");
    t.noMatches = QStringLiteral("No results");
    t.matchCase = QStringLiteral("Match case");
    t.wholeWord = QStringLiteral("Whole word");
    // The key named here is only text. If the key that triggers the action changes, this line, the
    // two after it and their Spanish counterparts must change too.
    t.findNext = QStringLiteral("Next match (Enter)");
    t.findPrevious = QStringLiteral("Previous match (Shift+Enter)");
    t.closeFind = QStringLiteral("Close (Esc)");
    // The example is a working jq expression: it goes through the elements of "items" and yields
    // the "id" of each.
    t.filterHint = QStringLiteral("Filter with jq, e.g. .items[] | .id");
    t.filterTimedOut = QStringLiteral("The filter took too long and was stopped.");
    t.filterTooLarge = QStringLiteral("The filter's result is too large to show and was stopped.");
    t.filterError = QStringLiteral("jq: %1");
    t.filterNotJson = QStringLiteral("The body is not JSON, so it cannot be filtered.");
    t.keyboardShortcuts = QStringLiteral("Keyboard shortcuts");
    // The shortcut texts from here on describe the action alone and name no keys, unlike the find
    // tooltips above.
    t.shortcutSend = QStringLiteral("Send the request");
    t.shortcutFocusUrl = QStringLiteral("Go to the URL");
    t.shortcutNewRequest = QStringLiteral("New request in the current collection");
    t.shortcutCloseTab = QStringLiteral("Close the tab");
    t.shortcutNextTab = QStringLiteral("Next tab");
    t.shortcutPreviousTab = QStringLiteral("Previous tab");
    t.shortcutFind = QStringLiteral("Find in the response");
    t.shortcutSettings = QStringLiteral("Open the settings");
    t.shortcutCancelSend = QStringLiteral("Cancel a running send");
    t.shortcutUndoPaste = QStringLiteral("Undo a pasted curl command");
    return t;
}

// Mirrors english() field by field. The order of %1 and %2 within a sentence may differ between
// languages, but their meaning may not.
ToolTexts spanish() {
    ToolTexts t;
    t.filledFromCurl = QStringLiteral("Rellenado desde un comando curl.");
    t.ignoredOptions = QStringLiteral("Ignorado: %1");
    t.curlError = QStringLiteral("No se pudo leer el comando curl: %1");
    t.methodNotSupported = QStringLiteral("%1 no es un método que una petición pueda usar; se mantiene %2.");
    t.undo = QStringLiteral("Deshacer");
    t.copyAsCurl = QStringLiteral("Copiar como curl");
    t.copyAsCurlResolved = QStringLiteral("Copiar como curl (variables resueltas)");
    t.copied = QStringLiteral("Copiado al portapapeles");
    t.newRequestFromCurl = QStringLiteral("Nueva petición desde curl");
    t.pasteCurlHint = QStringLiteral("Pega un comando curl");
    t.moreActions = QStringLiteral("Más acciones");
    t.sizeTooltip = QStringLiteral("%1 recibidos, %2 descodificados");
    // A comma, as Spanish writes decimals; it is meant for display, since number parsers that
    // expect a point would reject it.
    t.decimalPoint = QStringLiteral(",");
    t.saveResponse = QStringLiteral("Guardar respuesta");
    t.saveFailed = QStringLiteral("No se pudo guardar la respuesta: %1");
    t.copyBody = QStringLiteral("Copiar cuerpo");
    t.wrapLines = QStringLiteral("Ajustar líneas");
    t.raw = QStringLiteral("Original");
    t.pretty = QStringLiteral("Formateado");
    t.findHint = QStringLiteral("Buscar");
    t.matchPosition = QStringLiteral("%1 de %2");
    t.noMatches = QStringLiteral("Sin resultados");
    t.matchCase = QStringLiteral("Distinguir mayúsculas");
    t.wholeWord = QStringLiteral("Palabra completa");
    t.findNext = QStringLiteral("Siguiente (Intro)");
    // Key names are translated as well: Enter becomes "Intro" and Shift becomes "Mayús", while
    // "Esc" stays.
    t.findPrevious = QStringLiteral("Anterior (Mayús+Intro)");
    t.closeFind = QStringLiteral("Cerrar (Esc)");
    // Only the words before the expression are translated; jq syntax is the same in both
    // languages.
    t.filterHint = QStringLiteral("Filtrar con jq, p. ej. .items[] | .id");
    t.filterTimedOut = QStringLiteral("El filtro tardaba demasiado y se detuvo.");
    t.filterTooLarge = QStringLiteral("El resultado del filtro es demasiado grande para mostrarlo y se detuvo.");
    t.filterError = QStringLiteral("jq: %1");
    t.filterNotJson = QStringLiteral("El cuerpo no es JSON, así que no se puede filtrar.");
    t.keyboardShortcuts = QStringLiteral("Atajos de teclado");
    t.shortcutSend = QStringLiteral("Enviar la petición");
    t.shortcutFocusUrl = QStringLiteral("Ir a la URL");
    t.shortcutNewRequest = QStringLiteral("Nueva petición en la colección actual");
    t.shortcutCloseTab = QStringLiteral("Cerrar la pestaña");
    t.shortcutNextTab = QStringLiteral("Pestaña siguiente");
    t.shortcutPreviousTab = QStringLiteral("Pestaña anterior");
    t.shortcutFind = QStringLiteral("Buscar en la respuesta");
    t.shortcutSettings = QStringLiteral("Abrir los ajustes");
    t.shortcutCancelSend = QStringLiteral("Cancelar un envío en curso");
    t.shortcutUndoPaste = QStringLiteral("Deshacer un comando curl pegado");
    return t;
}

} // namespace

// Function-local statics delay the work until the first request for a text, then keep both tables
// for the rest of the run, so switching languages later builds nothing.
const ToolTexts& ToolTexts::forLanguage(const QString& languageCode) {
    static const ToolTexts en = english();
    static const ToolTexts es = spanish();
    // Needs the bare lower-case code: a regional form such as "es-ES" does not match and gets the
    // English table.
    return languageCode == QLatin1String("es") ? es : en;
}

// Takes the language at the time of the call, so screens that must follow a language change have
// to call it again instead of keeping the reference.
const ToolTexts& ToolTexts::current() {
    return forLanguage(AppLocalizations::current().languageCode());
}

} // namespace vantiro
