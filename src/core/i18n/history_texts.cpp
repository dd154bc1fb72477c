/*
 * Holds the English and Spanish wording for the history of sends, from the request's tab to the
 * workspace view and the settings. The two builders each fill a HistoryTexts, forLanguage() keeps
 * both results and chooses between them, and current() passes in the interface language. Some
 * texts are pieces meant to be joined, so their spacing and markers matter as much as their words.
 */
#include "core/i18n/history_texts.h"

#include "core/i18n/app_localizations.h"

namespace vantiro {

namespace {

// Fills the English table and thereby the fallback. Nothing checks that it and spanish() cover the
// same fields, so a new field has to be added to both by hand.
HistoryTexts english() {
    HistoryTexts t;
    t.tab = QStringLiteral("History");
    t.title = QStringLiteral("History");
    t.menuEntry = QStringLiteral("History\u2026");
    // Empty lists have three separate texts: this one for a request, emptyWorkspace for a
    // workspace, and noMatch for when sends exist but the search hides them.
    t.empty = QStringLiteral("No sends yet. Each send of this request is kept here with its response.");
    t.emptyWorkspace = QStringLiteral("No sends yet in this workspace.");
    t.noMatch = QStringLiteral("No send matches the search.");
    t.time = QStringLiteral("Time");
    t.method = QStringLiteral("Method");
    t.url = QStringLiteral("URL");
    t.status = QStringLiteral("Status");
    t.duration = QStringLiteral("Duration");
    t.size = QStringLiteral("Size");
    t.source = QStringLiteral("From");
    t.editor = QStringLiteral("Editor");
    t.runner = QStringLiteral("Runner");
    t.noResponse = QStringLiteral("No response");
    t.restore = QStringLiteral("Restore");
    t.restoreTip = QStringLiteral("Put this send's method, URL, headers and body back into the request");
    t.clear = QStringLiteral("Clear History");
    t.clearQuestion = QStringLiteral("Delete every kept send of this request?");
    t.clearWorkspace = QStringLiteral("Clear Workspace History");
    t.clearWorkspaceQuestion = QStringLiteral("Delete every kept send of every request in this workspace?");
    t.search = QStringLiteral("Search by URL or status code");
    t.anyStatus = QStringLiteral("Any status");
    // Same words as noResponse, so the choice in the status filter reads like the status of the
    // rows it selects. Change the two together, in both languages.
    t.failed = QStringLiteral("No response");
    t.skipped = QStringLiteral("%1 damaged sends could not be read and are left out.");
    t.unreadable = QStringLiteral("This send could not be read: %1");
    t.fromHistory = QStringLiteral("From history \u00B7 sent %1");
    // Starts with a space and a middle dot because it is appended to fromHistory, giving "From
    // history · sent 10:42 · first 1 MB of 5 MB kept". Fill each piece before joining them: both
    // use %1, and arg() replaces every occurrence of the lowest marker, so one value would land in
    // both places.
    t.truncated = QStringLiteral(" \u00B7 first %1 of %2 kept");
    t.keepPerRequest = QStringLiteral("Sends kept per request");
    // Zero is a valid setting that turns history off, not a sign for "no limit", and this text is
    // where the user learns it.
    t.keepExplanation = QStringLiteral("Older sends are deleted as new ones come in; 0 keeps no history.");
    t.clearFailed = QStringLiteral("The history could not be cleared: %1");
    t.close = QStringLiteral("Close");
    t.cancel = QStringLiteral("Cancel");
    t.openRequest = QStringLiteral("Open Request");
    return t;
}

// Follows english() line by line and keeps %1 before %2 in the same roles, so callers can pass
// their values without knowing the language.
HistoryTexts spanish() {
    HistoryTexts t;
    t.tab = QStringLiteral("Historial");
    t.title = QStringLiteral("Historial");
    t.menuEntry = QStringLiteral("Historial\u2026");
    t.empty = QStringLiteral("Aún no hay envíos. Cada envío de esta petición se guarda aquí con su respuesta.");
    t.emptyWorkspace = QStringLiteral("Aún no hay envíos en este espacio de trabajo.");
    t.noMatch = QStringLiteral("Ningún envío coincide con la búsqueda.");
    t.time = QStringLiteral("Hora");
    t.method = QStringLiteral("Método");
    t.url = QStringLiteral("URL");
    t.status = QStringLiteral("Estado");
    t.duration = QStringLiteral("Duración");
    t.size = QStringLiteral("Tamaño");
    t.source = QStringLiteral("Desde");
    t.editor = QStringLiteral("Editor");
    t.runner = QStringLiteral("Ejecutor");
    t.noResponse = QStringLiteral("Sin respuesta");
    t.restore = QStringLiteral("Restaurar");
    t.restoreTip = QStringLiteral("Devolver a la petición el método, la URL, las cabeceras y el cuerpo de este envío");
    t.clear = QStringLiteral("Borrar historial");
    t.clearQuestion = QStringLiteral("¿Eliminar todos los envíos guardados de esta petición?");
    t.clearWorkspace = QStringLiteral("Borrar historial del espacio de trabajo");
    t.clearWorkspaceQuestion =
        QStringLiteral("¿Eliminar todos los envíos guardados de todas las peticiones de este espacio de trabajo?");
    t.search = QStringLiteral("Buscar por URL o código de estado");
    t.anyStatus = QStringLiteral("Cualquier estado");
    t.failed = QStringLiteral("Sin respuesta");
    t.skipped = QStringLiteral("%1 envíos dañados no se pudieron leer y no se muestran.");
    t.unreadable = QStringLiteral("No se pudo leer este envío: %1");
    // "el" calls for a date, not a time alone: "enviada el 3/5/2030". The English text accepts
    // either.
    t.fromHistory = QStringLiteral("Del historial \u00B7 enviada el %1");
    t.truncated = QStringLiteral(" \u00B7 se guardan los primeros %1 de %2");
    t.keepPerRequest = QStringLiteral("Envíos guardados por petición");
    t.keepExplanation =
        QStringLiteral("Los envíos más antiguos se eliminan al llegar otros nuevos; 0 no guarda historial.");
    t.clearFailed = QStringLiteral("No se pudo borrar el historial: %1");
    t.close = QStringLiteral("Cerrar");
    t.cancel = QStringLiteral("Cancelar");
    t.openRequest = QStringLiteral("Abrir petición");
    return t;
}

} // namespace

// Builds both tables once, on the first call, and hands out references that stay valid until the
// program ends. Anything but the exact, lower-case "es" gets English.
const HistoryTexts& HistoryTexts::forLanguage(const QString& languageCode) {
    static const HistoryTexts en = english();
    static const HistoryTexts es = spanish();
    return languageCode == QLatin1String("es") ? es : en;
}

// Joins the table choice to the interface language; the code is read at each call, so no reset is
// needed after the language changes.
const HistoryTexts& HistoryTexts::current() {
    return forLanguage(AppLocalizations::current().languageCode());
}

} // namespace vantiro
