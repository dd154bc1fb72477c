/*
 * Supplies the Spanish wording for the interface, one method per text. Most methods return a fixed
 * literal, and a few build a sentence around a name, number or reason passed in by the caller. The
 * exception is failureDetail, which receives an English sentence, finds it in a table of known
 * phrases and rebuilds it in Spanish around the part it quotes. No method reads a data member or
 * calls another text method, so they can be called in any order and each wording can be changed on
 * its own. Literals holding accented letters rely on this source being compiled as UTF-8.
 */
#include "core/i18n/app_localizations_es.h"

namespace vantiro {

// This is the ISO 639-1 code for Spanish, an identifier and not display text, so it stays lower
// case and is never translated.
QString AppLocalizationsEs::languageCode() const {
    return QStringLiteral("es");
}

// The product name is a proper noun and reads the same in every language; startupFailed repeats it
// inside its own sentence, so a rename has to touch both.
QString AppLocalizationsEs::appTitle() const {
    return QStringLiteral("Vantiro");
}

// QStringLiteral lays the string data out at compile time, so returning one of these texts
// allocates nothing on the heap.
QString AppLocalizationsEs::loading() const {
    return QStringLiteral("Cargando...");
}

QString AppLocalizationsEs::error() const {
    return QStringLiteral("Error");
}

QString AppLocalizationsEs::cancel() const {
    return QStringLiteral("Cancelar");
}

QString AppLocalizationsEs::create() const {
    return QStringLiteral("Crear");
}

QString AppLocalizationsEs::rename() const {
    return QStringLiteral("Renombrar");
}

QString AppLocalizationsEs::deleteAction() const {
    return QStringLiteral("Eliminar");
}

QString AppLocalizationsEs::clone() const {
    return QStringLiteral("Clonar");
}

QString AppLocalizationsEs::importAction() const {
    return QStringLiteral("Importar");
}

QString AppLocalizationsEs::settings() const {
    return QStringLiteral("Configuración");
}

QString AppLocalizationsEs::environments() const {
    return QStringLiteral("Entornos");
}

QString AppLocalizationsEs::untitled() const {
    return QStringLiteral("Sin título");
}

QString AppLocalizationsEs::noEnvironment() const {
    return QStringLiteral("Sin entorno");
}

QString AppLocalizationsEs::newWorkspace() const {
    return QStringLiteral("Nuevo espacio");
}

// Same words as newWorkspace plus three dots, so the two should be reworded together.
QString AppLocalizationsEs::newWorkspaceMenuEntry() const {
    return QStringLiteral("Nuevo espacio...");
}

QString AppLocalizationsEs::manageEnvironments() const {
    return QStringLiteral("Gestionar Entornos");
}

QString AppLocalizationsEs::selectRequestToStartEditing() const {
    return QStringLiteral("Selecciona una petición para empezar a editar");
}

QString AppLocalizationsEs::workspaceName() const {
    return QStringLiteral("Nombre del espacio");
}

// An example name to show as a hint, not a default: nothing here assigns it to a workspace.
QString AppLocalizationsEs::workspaceNameHint() const {
    return QStringLiteral("Mi API");
}

QString AppLocalizationsEs::renameWorkspace() const {
    return QStringLiteral("Renombrar espacio de trabajo");
}

QString AppLocalizationsEs::deleteWorkspace() const {
    return QStringLiteral("Eliminar espacio");
}

// A complete question with both question marks, so it can be shown as it is, unlike
// deleteEnvironmentConfirm, which needs text added.
QString AppLocalizationsEs::deleteWorkspaceConfirm() const {
    return QStringLiteral("¿Estás seguro de eliminar este espacio de trabajo?");
}

QString AppLocalizationsEs::newCollection() const {
    return QStringLiteral("Nueva colección");
}

QString AppLocalizationsEs::collectionName() const {
    return QStringLiteral("Nombre de la colección");
}

QString AppLocalizationsEs::noCollectionsYet() const {
    return QStringLiteral("No hay colecciones");
}

QString AppLocalizationsEs::newRequest() const {
    return QStringLiteral("Nueva petición");
}

QString AppLocalizationsEs::noRequests() const {
    return QStringLiteral("Sin peticiones");
}

QString AppLocalizationsEs::requestName() const {
    return QStringLiteral("Nombre de la petición");
}

QString AppLocalizationsEs::newFolder() const {
    return QStringLiteral("Nueva carpeta");
}

QString AppLocalizationsEs::folderName() const {
    return QStringLiteral("Nombre de la carpeta");
}

QString AppLocalizationsEs::renameFolder() const {
    return QStringLiteral("Renombrar carpeta");
}

QString AppLocalizationsEs::deleteFolder() const {
    return QStringLiteral("Eliminar carpeta");
}

// Builds the whole confirmation question, choosing among three forms because Spanish wording
// changes with the number of requests. The parts are concatenated instead of filled in with arg(),
// so a folder name that contains "%1" appears unchanged.
QString AppLocalizationsEs::deleteFolderMessage(const QString& folderName, int requestCount) const {
    // The quotes are added here, so callers pass the bare folder name; an empty name would show as
    // a pair of quotes with nothing between them.
    const QString name = u'"' + folderName + u'"';
    // An empty folder gets a question followed by a reassurance: for "Auth" the result is:
    // ¿Eliminar "Auth"? No contiene peticiones.
    if (requestCount == 0) {
        return QStringLiteral("¿Eliminar ") + name + QStringLiteral("? No contiene peticiones.");
    }
    // One request needs the singular and no number: ¿Eliminar "Auth" y la petición que contiene?
    // Falling through to the last return would give "las 1 peticiones".
    if (requestCount == 1) {
        return QStringLiteral("¿Eliminar ") + name + QStringLiteral(" y la petición que contiene?");
    }
    // Handles every count other than 0 and 1. With "Auth" and 3 it gives: ¿Eliminar "Auth" y las 3
    // peticiones que contiene? The spaces around the number belong to the neighbouring literals,
    // so trimming either one would run the words together.
    return QStringLiteral("¿Eliminar ") + name + QStringLiteral(" y las ") + QString::number(requestCount) +
           QStringLiteral(" peticiones que contiene?");
}

QString AppLocalizationsEs::filterRequests() const {
    return QStringLiteral("Filtrar peticiones");
}

QString AppLocalizationsEs::noMatches() const {
    return QStringLiteral("Sin coincidencias");
}

QString AppLocalizationsEs::goToRequest() const {
    return QStringLiteral("Ir a una petición");
}

QString AppLocalizationsEs::renameCollection() const {
    return QStringLiteral("Renombrar colección");
}

QString AppLocalizationsEs::deleteCollection() const {
    return QStringLiteral("Eliminar colección");
}

QString AppLocalizationsEs::confirmThisAction() const {
    return QStringLiteral("Confirmar acción");
}

QString AppLocalizationsEs::renameRequest() const {
    return QStringLiteral("Renombrar petición");
}

QString AppLocalizationsEs::deleteRequest() const {
    return QStringLiteral("Eliminar petición");
}

QString AppLocalizationsEs::startupFailed() const {
    return QStringLiteral("Vantiro no pudo iniciarse");
}

QString AppLocalizationsEs::databaseCouldNotBeOpened() const {
    return QStringLiteral("No se pudo abrir la base de datos.");
}

QString AppLocalizationsEs::databaseFile() const {
    return QStringLiteral("Archivo de la base de datos");
}

// A factual statement about the user's data, so it should be shown only on paths where nothing has
// been written to the database file.
QString AppLocalizationsEs::fileLeftUnchanged() const {
    return QStringLiteral("El archivo no se ha modificado.");
}

QString AppLocalizationsEs::openFolder() const {
    return QStringLiteral("Abrir carpeta");
}

QString AppLocalizationsEs::quit() const {
    return QStringLiteral("Salir");
}

QString AppLocalizationsEs::showOpenTabs() const {
    return QStringLiteral("Pestañas abiertas");
}

QString AppLocalizationsEs::scrollTabsLeft() const {
    return QStringLiteral("Desplazar pestañas a la izquierda");
}

QString AppLocalizationsEs::scrollTabsRight() const {
    return QStringLiteral("Desplazar pestañas a la derecha");
}

QString AppLocalizationsEs::dockBottom() const {
    return QStringLiteral("Bottom");
}

QString AppLocalizationsEs::dockRight() const {
    return QStringLiteral("Right");
}

QString AppLocalizationsEs::urlHint() const {
    return QStringLiteral("URL");
}

QString AppLocalizationsEs::send() const {
    return QStringLiteral("Enviar");
}

QString AppLocalizationsEs::params() const {
    return QStringLiteral("Parámetros");
}

QString AppLocalizationsEs::headers() const {
    return QStringLiteral("Cabeceras");
}

QString AppLocalizationsEs::body() const {
    return QStringLiteral("Cuerpo");
}

QString AppLocalizationsEs::noQueryParameters() const {
    return QStringLiteral("Sin parámetros de consulta");
}

QString AppLocalizationsEs::addParam() const {
    return QStringLiteral("Añadir parámetro");
}

QString AppLocalizationsEs::removeParameter() const {
    return QStringLiteral("Eliminar parámetro");
}

QString AppLocalizationsEs::parameter() const {
    return QStringLiteral("Parámetro");
}

QString AppLocalizationsEs::bodyTypeNone() const {
    return QStringLiteral("Ninguno");
}

QString AppLocalizationsEs::bodyTypeJson() const {
    return QStringLiteral("JSON");
}

// The escapes produce a three-line JSON object with a two-space indent. The inner quotes and line
// breaks are part of the value, so whatever shows this hint has to cope with several lines.
QString AppLocalizationsEs::bodyHint() const {
    return QStringLiteral("{\n  \"key\": \"value\"\n}");
}

QString AppLocalizationsEs::addHeader() const {
    return QStringLiteral("Añadir cabecera");
}

QString AppLocalizationsEs::removeHeader() const {
    return QStringLiteral("Eliminar cabecera");
}

// Returns the same word as variableKey; they stay separate so that one label can change without
// the other.
QString AppLocalizationsEs::key() const {
    return QStringLiteral("Clave");
}

QString AppLocalizationsEs::value() const {
    return QStringLiteral("Valor");
}

QString AppLocalizationsEs::sendingRequest() const {
    return QStringLiteral("Enviando petición...");
}

QString AppLocalizationsEs::sendRequestToSeeResponse() const {
    return QStringLiteral("Envía una petición para ver la respuesta");
}

// The status texts hold words only, without the numeric code, so a caller that wants to show "404"
// has to add the number itself.
QString AppLocalizationsEs::statusOk() const {
    return QStringLiteral("Correcto");
}

QString AppLocalizationsEs::statusRedirect() const {
    return QStringLiteral("Redirección");
}

QString AppLocalizationsEs::statusBadRequest() const {
    return QStringLiteral("Solicitud incorrecta");
}

QString AppLocalizationsEs::statusUnauthorized() const {
    return QStringLiteral("No autorizado");
}

QString AppLocalizationsEs::statusForbidden() const {
    return QStringLiteral("Prohibido");
}

QString AppLocalizationsEs::statusNotFound() const {
    return QStringLiteral("No encontrado");
}

QString AppLocalizationsEs::statusUnknown() const {
    return QStringLiteral("Desconocido");
}

QString AppLocalizationsEs::statusServerError() const {
    return QStringLiteral("Error del servidor");
}

QString AppLocalizationsEs::emptyResponse() const {
    return QStringLiteral("(respuesta vacía)");
}

QString AppLocalizationsEs::noHeaders() const {
    return QStringLiteral("Sin cabeceras");
}

QString AppLocalizationsEs::newEnvironment() const {
    return QStringLiteral("Nuevo entorno");
}

QString AppLocalizationsEs::setActive() const {
    return QStringLiteral("Establecer activo");
}

QString AppLocalizationsEs::variables() const {
    return QStringLiteral("Variables");
}

QString AppLocalizationsEs::createEnvironmentFirst() const {
    return QStringLiteral("Crea un entorno primero");
}

QString AppLocalizationsEs::selectEnvironmentToViewVariables() const {
    return QStringLiteral("Selecciona un entorno para ver sus variables");
}

QString AppLocalizationsEs::noVariablesYet() const {
    return QStringLiteral("Sin variables todavía");
}

QString AppLocalizationsEs::newVariable() const {
    return QStringLiteral("Nueva variable");
}

QString AppLocalizationsEs::environmentName() const {
    return QStringLiteral("Nombre del entorno");
}

QString AppLocalizationsEs::renameEnvironment() const {
    return QStringLiteral("Renombrar entorno");
}

QString AppLocalizationsEs::cloneEnvironment() const {
    return QStringLiteral("Clonar entorno");
}

QString AppLocalizationsEs::allVariableValuesWillBeCopied() const {
    return QStringLiteral("Todos los valores de las variables se copiarán");
}

QString AppLocalizationsEs::deleteEnvironment() const {
    return QStringLiteral("Eliminar entorno");
}

// Only the start of a question: it opens with "¿" but has no closing mark and no trailing space.
// The caller has to append a space, the environment's name and the "?" to finish the sentence.
QString AppLocalizationsEs::deleteEnvironmentConfirm() const {
    return QStringLiteral("¿Estás seguro de que quieres eliminar");
}

QString AppLocalizationsEs::variableKey() const {
    return QStringLiteral("Clave");
}

// Describes which characters a key may hold but checks nothing, so it has to be kept in step with
// the validation that enforces the rule.
QString AppLocalizationsEs::variableKeyHelp() const {
    return QStringLiteral("Solo letras, números, guiones bajos, guiones y puntos");
}

// The leading space separates the suffix from the name it is appended to: "Pruebas" becomes
// "Pruebas (copia)". Without it the two would run together.
QString AppLocalizationsEs::copySuffix() const {
    return QStringLiteral(" (copia)");
}

QString AppLocalizationsEs::importFromOtherClients() const {
    return QStringLiteral("Importar desde otros clientes");
}

QString AppLocalizationsEs::importPrompt() const {
    return QStringLiteral("Select a file or folder to import:");
}

QString AppLocalizationsEs::importCollection() const {
    return QStringLiteral("Importar Colección");
}

// Product names and file extensions stay untranslated. The list is plain text, so editing it does
// not change which formats can be imported.
QString AppLocalizationsEs::importCollectionSubtitle() const {
    return QStringLiteral("Bruno (.bru), Postman (.json), OpenCollection (.yml)");
}

QString AppLocalizationsEs::selectFolder() const {
    return QStringLiteral("Seleccionar Carpeta");
}

QString AppLocalizationsEs::selectFolderSubtitle() const {
    return QStringLiteral("Bruno collection folder");
}

QString AppLocalizationsEs::orSeparator() const {
    return QStringLiteral("or");
}

QString AppLocalizationsEs::importPathHint() const {
    return QStringLiteral("/path/to/collection.json");
}

QString AppLocalizationsEs::go() const {
    return QStringLiteral("Go");
}

QString AppLocalizationsEs::importCompletedSuccessfully() const {
    return QStringLiteral("Importación completada exitosamente");
}

QString AppLocalizationsEs::readyToImport() const {
    return QStringLiteral("Listo para importar");
}

// Takes the path to show in the message; the overload without arguments returns the bare notice.
// Only one arg() call is made, so a "%1" inside the path itself is not substituted again.
QString AppLocalizationsEs::fileNotFound(const QString& path) const {
    return QStringLiteral("Archivo no encontrado: %1").arg(path);
}

QString AppLocalizationsEs::invalidJsonFile(qint64 line, qint64 column, const QString& detail) const {
    // The three-string form of arg() fills all markers in one pass, which is why the numbers are
    // turned into strings first. With chained calls, a "%1" arriving inside an inserted text could
    // be taken for a marker by a later call.
    return QStringLiteral("El archivo no es JSON válido: línea %1, columna %2: %3").arg(QString::number(line), QString::number(column), detail);
}

QString AppLocalizationsEs::importFailed() const {
    return QStringLiteral("Importación fallida");
}

// A bare plural noun, as are requests, folders, errors and warnings; there is no number marker, so
// any count has to be placed beside it by the caller.
QString AppLocalizationsEs::collections() const {
    return QStringLiteral("Colecciones");
}

QString AppLocalizationsEs::requests() const {
    return QStringLiteral("Peticiones");
}

QString AppLocalizationsEs::folders() const {
    return QStringLiteral("Carpetas");
}

QString AppLocalizationsEs::errors() const {
    return QStringLiteral("Errores");
}

QString AppLocalizationsEs::warnings() const {
    return QStringLiteral("Advertencias");
}

QString AppLocalizationsEs::language() const {
    return QStringLiteral("Idioma");
}

// Language names are given in Spanish, not in the language they name, so this is "Inglés" and not
// "English".
QString AppLocalizationsEs::english() const {
    return QStringLiteral("Inglés");
}

QString AppLocalizationsEs::spanish() const {
    return QStringLiteral("Español");
}

QString AppLocalizationsEs::databasePath() const {
    return QStringLiteral("Ruta de la base de datos");
}

QString AppLocalizationsEs::sqliteDatabase() const {
    return QStringLiteral("Base de datos SQLite");
}

QString AppLocalizationsEs::about() const {
    return QStringLiteral("Acerca de");
}

QString AppLocalizationsEs::version() const {
    return QStringLiteral("Versión");
}

// Tells the user that a restart is needed; if language changes ever take effect at once, this
// sentence becomes untrue and must change with them.
QString AppLocalizationsEs::languageChanged() const {
    return QStringLiteral("Idioma cambiado. Reinicia la app para aplicar los cambios.");
}

// The texts named failure give a short, fixed headline for a kind of error. The specific
// explanation, where there is one, goes through failureDetail.
QString AppLocalizationsEs::failureInvalidRequest() const {
    return QStringLiteral("No se pudo enviar la petición");
}

QString AppLocalizationsEs::failureHostNotFound() const {
    return QStringLiteral("No se encontró el servidor");
}

QString AppLocalizationsEs::failureCouldNotConnect() const {
    return QStringLiteral("No se pudo conectar");
}

QString AppLocalizationsEs::failureTimedOut() const {
    return QStringLiteral("Tiempo de espera agotado");
}

QString AppLocalizationsEs::failureTlsError() const {
    return QStringLiteral("Falló la conexión segura (TLS)");
}

QString AppLocalizationsEs::failureTooManyRedirects() const {
    return QStringLiteral("Demasiadas redirecciones");
}

QString AppLocalizationsEs::failureBodyTooLarge() const {
    return QStringLiteral("Respuesta demasiado grande");
}

QString AppLocalizationsEs::failureCancelled() const {
    return QStringLiteral("Petición cancelada");
}

QString AppLocalizationsEs::failureOther() const {
    return QStringLiteral("La petición falló");
}

// Compares the detail with each known English phrase in turn and returns the Spanish one for the
// first match, carrying the quoted part over. For example, "no connection within 30 s" becomes
// "sin conexión en 30 s". Text that matches no phrase comes back unchanged, so the user still sees
// the original explanation.
QString AppLocalizationsEs::failureDetail(const QString& detail) const {
    // The HTTP service words its failures in English for the command-line tool; "{}" stands for the part it quotes
    // (a header name, a limit, libcurl's own message), which is kept as it comes.
    struct Phrase {
        // Has to equal the service's wording character for character, since the comparison is
        // case-sensitive. If the service rewords a message and this row is not updated, the
        // message silently stays in English.
        const char* english;
        // Needs a "{}" wherever the English side has one; without it there is nothing to replace
        // and the quoted part would vanish from the message.
        const char* spanish;
    };
    // Rows are tried from top to bottom and the first match wins, so a new phrase with a very
    // general beginning and end belongs after the more specific ones. Being static constexpr, the
    // table is not rebuilt on each call.
    static constexpr Phrase kPhrases[] = {
        {"the URL could not be parsed: {}", "no se pudo interpretar la URL: {}"},
        {"out of memory while parsing the URL", "memoria agotada al interpretar la URL"},
        {"the URL holds a line break or a NUL character", "la URL contiene un salto de línea o un carácter NUL"},
        {"the header \"{}\" holds a line break or a NUL character",
         "la cabecera \"{}\" contiene un salto de línea o un carácter NUL"},
        {"\"{}\" is not a valid header name", "\"{}\" no es un nombre de cabecera válido"},
        {"the response body is larger than {} (counted after decompression)",
         "el cuerpo de la respuesta supera {} (contado tras descomprimir)"},
        {"the server sent no HTTP status", "el servidor no envió un estado HTTP"},
        {"no connection within {}", "sin conexión en {}"},
        {"sending the request body stalled for {}", "el envío del cuerpo de la petición se detuvo durante {}"},
        {"no response within {} of sending the request", "sin respuesta en {} tras enviar la petición"},
        {"the response stalled for {}", "la respuesta se detuvo durante {}"},
        {"the HTTP service stopped before the exchange ended",
         "el servicio HTTP se detuvo antes de terminar el intercambio"},
        {"libcurl could not create a transfer", "libcurl no pudo crear una transferencia"},
        {"libcurl could not create its connection pool", "libcurl no pudo crear su grupo de conexiones"},
    };
    const QLatin1String hole("{}");
    for (const Phrase& phrase : kPhrases) {
        // The table holds narrow strings, so both sides are decoded as UTF-8 before use; reading
        // them as Latin-1 would garble the accented letters on the Spanish side.
        const QString english = QString::fromUtf8(phrase.english);
        const QString spanish = QString::fromUtf8(phrase.spanish);
        // Only the first "{}" is looked up, so a phrase can quote one part at most; indexOf gives
        // -1 when the phrase has none.
        const qsizetype at = english.indexOf(hole);
        // A phrase without a gap must match the whole detail, not just its beginning.
        if (at < 0) {
            if (detail == english) {
                return spanish;
            }
            // Moves on to the next row, because the slicing below needs a position of zero or
            // more.
            continue;
        }
        // The views point into the local string english without copying it, so they are valid only
        // within this pass of the loop.
        const QStringView before = QStringView(english).left(at);
        // Skips the two characters of "{}". When the gap ends the phrase, as in "no connection
        // within {}", this part is empty and endsWith accepts any detail.
        const QStringView after = QStringView(english).mid(at + hole.size());
        // The length test stops the beginning and end from claiming the same characters. In the
        // header phrase both sides touch the gap with a quote mark, so a detail with a single
        // quote mark there could satisfy startsWith and endsWith at once and leave a length of -1,
        // which mid() takes as "to the end". Equal lengths are accepted and give an empty quoted
        // part.
        if (detail.size() >= before.size() + after.size() && detail.startsWith(before) && detail.endsWith(after)) {
            // For "no connection within 30 s" the beginning is 21 characters, the end 0 and the
            // detail 25, so this takes 4 characters from position 21: "30 s".
            const QString quoted = detail.mid(before.size(), detail.size() - before.size() - after.size());
            QString result = spanish;
            // replace() edits the string in place, hence the non-const copy. Inserted text is not
            // scanned again, so a quoted part that itself contains "{}" survives intact.
            return result.replace(hole, quoted);
        }
    }
    // Reached when no phrase fits, including for an empty detail; an English explanation is more
    // use than none.
    return detail;
}

QString AppLocalizationsEs::bodyLinesBroken() const {
    return QStringLiteral("Las líneas muy largas se muestran partidas en trozos");
}

QString AppLocalizationsEs::failureScriptError() const {
    return QStringLiteral("Error de script");
}

QString AppLocalizationsEs::scriptsTab() const {
    return QStringLiteral("Scripts");
}

QString AppLocalizationsEs::testsTab() const {
    return QStringLiteral("Pruebas");
}

QString AppLocalizationsEs::consoleTab() const {
    return QStringLiteral("Consola");
}

QString AppLocalizationsEs::preRequestScript() const {
    return QStringLiteral("Antes de la petición");
}

QString AppLocalizationsEs::postResponseScript() const {
    return QStringLiteral("Después de la respuesta");
}

// Starts with "//" so that it reads as a script comment. Only the prose is translated:
// req.setHeader and bru.getVar are script calls and must keep their spelling.
QString AppLocalizationsEs::preRequestScriptHint() const {
    return QStringLiteral("// Se ejecuta antes de enviar la petición, p. ej. req.setHeader(\"X-Trace\", bru.getVar(\"trace\"));");
}

QString AppLocalizationsEs::postResponseScriptHint() const {
    return QStringLiteral("// Se ejecuta al llegar la respuesta, p. ej. bru.setEnvVar(\"token\", res.body.token);");
}

// The test title is free text and so is in Spanish, while test, expect and the rest are code to be
// copied as written.
QString AppLocalizationsEs::testsScriptHint() const {
    return QStringLiteral("// test(\"el estado es 200\", function () { expect(res.status).to.equal(200); });");
}

QString AppLocalizationsEs::noTestsRan() const {
    return QStringLiteral("No se ejecutaron pruebas para esta respuesta");
}

QString AppLocalizationsEs::consoleEmpty() const {
    return QStringLiteral("No se registró nada para esta respuesta");
}

QString AppLocalizationsEs::testPassed() const {
    return QStringLiteral("OK");
}

QString AppLocalizationsEs::testFailed() const {
    return QStringLiteral("FALLO");
}

QString AppLocalizationsEs::collectionVariables() const {
    return QStringLiteral("Variables");
}

QString AppLocalizationsEs::collectionVariablesTitle() const {
    return QStringLiteral("Variables de la colección");
}

QString AppLocalizationsEs::failureFileUnreadable() const {
    return QStringLiteral("No se pudo leer el archivo");
}

QString AppLocalizationsEs::bodyTypeText() const {
    return QStringLiteral("Texto");
}

QString AppLocalizationsEs::bodyTypeXml() const {
    return QStringLiteral("XML");
}

QString AppLocalizationsEs::bodyTypeFormUrlEncoded() const {
    return QStringLiteral("Formulario URL-encoded");
}

QString AppLocalizationsEs::bodyTypeMultipartForm() const {
    return QStringLiteral("Formulario multipart");
}

QString AppLocalizationsEs::bodyTypeGraphql() const {
    return QStringLiteral("GraphQL");
}

QString AppLocalizationsEs::bodyTypeBinary() const {
    return QStringLiteral("Archivo binario");
}

QString AppLocalizationsEs::formatBody() const {
    return QStringLiteral("Formatear");
}

// Chained arg() calls fill the lowest-numbered marker first, so line must come before column. Both
// inserted values are plain numbers and cannot introduce a new marker: 2 and 5 give "línea 2,
// columna 5".
QString AppLocalizationsEs::invalidJson(qint64 line, qint64 column) const {
    return QString::fromUtf8("JSON no válido en la línea %1, columna %2").arg(line).arg(column);
}

QString AppLocalizationsEs::graphqlQuery() const {
    return QStringLiteral("Consulta");
}

// Same word as variables and collectionVariables, but a separate text for the GraphQL body, so
// rewording one leaves the others alone.
QString AppLocalizationsEs::graphqlVariables() const {
    return QStringLiteral("Variables");
}

// Ends in the single ellipsis character, not the three dots used by newWorkspaceMenuEntry, which
// matters to any code or test that compares the text exactly.
QString AppLocalizationsEs::chooseFile() const {
    return QString::fromUtf8("Elegir archivo…");
}

QString AppLocalizationsEs::noFileChosen() const {
    return QString::fromUtf8("Ningún archivo elegido");
}

// The form without a path, for places where the file is already evident; the overload taking a
// path names it.
QString AppLocalizationsEs::fileNotFound() const {
    return QStringLiteral("Archivo no encontrado");
}

QString AppLocalizationsEs::noFormFields() const {
    return QStringLiteral("Sin campos de formulario");
}

QString AppLocalizationsEs::addField() const {
    return QString::fromUtf8("Añadir campo");
}

QString AppLocalizationsEs::removeField() const {
    return QStringLiteral("Quitar campo");
}

QString AppLocalizationsEs::fieldTypeText() const {
    return QStringLiteral("Texto");
}

QString AppLocalizationsEs::fieldTypeFile() const {
    return QStringLiteral("Archivo");
}

QString AppLocalizationsEs::contentTypeHint() const {
    return QStringLiteral("Tipo de contenido");
}

// Puts the unrecognised kind between quotes exactly as passed, so "yaml" appears as "yaml"; the
// closing quote sits at the start of the second literal. The sentence promises that the stored
// body is kept until it is edited, which the saving code has to honour.
QString AppLocalizationsEs::bodyKindUnknown(const QString& kind) const {
    return QStringLiteral("Esta versión no conoce el tipo de cuerpo \"") + kind + QString::fromUtf8("\"; se conserva tal como está guardado hasta que cambie el cuerpo.");
}

// The reason goes inside the parentheses untranslated, so it is best passed as a short phrase
// without a final full stop. It makes the same promise as bodyKindUnknown about keeping the stored
// body, so the two should change together.
QString AppLocalizationsEs::bodyUnreadable(const QString& reason) const {
    return QString::fromUtf8("No se pudo leer el cuerpo guardado (") + reason + QString::fromUtf8("); se conserva tal como está guardado hasta que cambie el cuerpo.");
}

} // namespace vantiro
