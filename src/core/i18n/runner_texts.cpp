/*
 * Builds the run screen's wording once per language and hands out read-only references to it. Two
 * builders fill a table by plain assignment; forLanguage keeps the results in function-local
 * statics and picks one by language code, and current passes it the code AppLocalizations reports
 * at that moment. The tables do not change afterwards, so a language switch shows only when a
 * caller asks for a table again. Texts with %1 or %2 are templates for QString::arg and carry the
 * same markers in both languages.
 */
#include "core/i18n/runner_texts.h"

#include "core/i18n/app_localizations.h"

namespace vantiro {

namespace {

// Sets the fields one by one. A field left out still compiles and stays an empty QString, so a new
// one needs a line here and another in spanish().
RunnerTexts english() {
    RunnerTexts t;
    t.run = QStringLiteral("Run");
    t.collectionRunner = QStringLiteral("Run collection");
    t.folderRunner = QStringLiteral("Run folder");
    t.loadFailed = QStringLiteral("Could not read the collection: %1");
    t.iterations = QStringLiteral("Iterations");
    t.delay = QStringLiteral("Delay");
    // The leading space keeps number and unit apart: 250 followed by this suffix reads "250 ms".
    t.delaySuffix = QStringLiteral(" ms");
    t.environment = QStringLiteral("Environment");
    t.noEnvironment = QStringLiteral("No environment");
    t.dataFile = QStringLiteral("Data file");
    t.noDataFile = QStringLiteral("None (CSV or JSON)");
    t.chooseDataFile = QStringLiteral("Choose…");
    t.clearDataFile = QStringLiteral("Remove the data file");
    // Qt's file filter syntax: ";;" separates the choices, and the space-separated patterns in
    // parentheses decide which files each choice lists.
    t.dataFileFilter = QStringLiteral("Data files (*.csv *.json);;All files (*)");
    t.dataFileRows = QStringLiteral("%1 rows: one iteration each");
    t.dataFileError = QStringLiteral("Could not use the data file: %1");
    t.bail = QStringLiteral("Stop at the first failure");
    t.keepVariables = QStringLiteral("Keep variable changes");
    // The compiler joins the two literals into one, so the space before the first closing quote is
    // what separates "a" from "request".
    t.keepVariablesTip = QStringLiteral("Store the environment and collection values that scripts set, as a "
                                        "request sent from its tab does");
    t.requests = QStringLiteral("Requests");
    t.selectAll = QStringLiteral("All");
    t.selectNone = QStringLiteral("None");
    // QString::arg fills the lowest-numbered marker first, so arg(3).arg(12) gives "3 of 12
    // selected". A translation may move the markers without any change in the callers.
    t.selectedCount = QStringLiteral("%1 of %2 selected");
    t.noRequests = QStringLiteral("There are no requests to run here.");
    t.nothingSelected = QStringLiteral("Choose at least one request to run.");
    t.start = QStringLiteral("Start run");
    t.stop = QStringLiteral("Stop");
    t.stopping = QStringLiteral("Stopping…");
    t.columnIteration = QStringLiteral("#");
    t.columnMethod = QStringLiteral("Method");
    t.columnRequest = QStringLiteral("Request");
    t.columnStatus = QStringLiteral("Status");
    t.columnTime = QStringLiteral("Time");
    t.columnTests = QStringLiteral("Tests");
    t.noResponse = QStringLiteral("Error");
    t.testsCell = QStringLiteral("%1 passed, %2 failed");
    t.noTests = QStringLiteral("—");
    t.totalRequests = QStringLiteral("Requests: %1");
    t.totalPassed = QStringLiteral("Tests passed: %1");
    t.totalFailed = QStringLiteral("Tests failed: %1");
    // The text adds no unit, so the value put in has to bring its own.
    t.totalTime = QStringLiteral("Time: %1");
    t.idle = QStringLiteral("Choose the requests and start the run.");
    t.running = QStringLiteral("Running: iteration %1 of %2");
    // States that both the answers and the tests were good, so it suits only a run without either
    // kind of failure.
    t.finished = QStringLiteral("Finished: every request answered and every test passed.");
    t.finishedWithFailures = QStringLiteral("Finished with failures.");
    t.stopped = QStringLiteral("Stopped.");
    t.loopGuard = QStringLiteral("Stopped: %1");
    t.bailed = QStringLiteral("Stopped at the first failure.");
    t.runFailed = QStringLiteral("The run could not start: %1");
    t.pickResult = QStringLiteral("Click a result to see its response and tests.");
    // The unit is part of the text, so the value must already be a count of megabytes, not bytes.
    t.bodyNotKept = QStringLiteral("The body of this response was not kept: the run's bodies passed %1 MB.");
    t.variablesNotStored = QStringLiteral("Not stored: %1");
    return t;
}

// Fills the same fields as english(), with the same markers in each template, because callers fill
// them without knowing which language they hold.
RunnerTexts spanish() {
    RunnerTexts t;
    t.run = QStringLiteral("Ejecutar");
    t.collectionRunner = QStringLiteral("Ejecutar colección");
    t.folderRunner = QStringLiteral("Ejecutar carpeta");
    t.loadFailed = QStringLiteral("No se pudo leer la colección: %1");
    t.iterations = QStringLiteral("Iteraciones");
    t.delay = QStringLiteral("Espera");
    t.delaySuffix = QStringLiteral(" ms");
    t.environment = QStringLiteral("Entorno");
    t.noEnvironment = QStringLiteral("Sin entorno");
    t.dataFile = QStringLiteral("Archivo de datos");
    t.noDataFile = QStringLiteral("Ninguno (CSV o JSON)");
    t.chooseDataFile = QStringLiteral("Elegir…");
    t.clearDataFile = QStringLiteral("Quitar el archivo de datos");
    // Only the labels are translated. The patterns and the ";;" are syntax and have to match the
    // English entry, or the two languages would list different files.
    t.dataFileFilter = QStringLiteral("Archivos de datos (*.csv *.json);;Todos los archivos (*)");
    t.dataFileRows = QStringLiteral("%1 filas: una iteración cada una");
    t.dataFileError = QStringLiteral("No se pudo usar el archivo de datos: %1");
    t.bail = QStringLiteral("Parar en el primer fallo");
    t.keepVariables = QStringLiteral("Conservar los cambios de variables");
    t.keepVariablesTip = QStringLiteral("Guarda los valores de entorno y de colección que fijan los scripts, como "
                                        "al enviar una petición desde su pestaña");
    t.requests = QStringLiteral("Peticiones");
    // Feminine, like "Ninguna" and "elegidas" below, to agree with "peticiones"; the words would
    // not fit a list of masculine things.
    t.selectAll = QStringLiteral("Todas");
    t.selectNone = QStringLiteral("Ninguna");
    t.selectedCount = QStringLiteral("%1 de %2 elegidas");
    t.noRequests = QStringLiteral("Aquí no hay peticiones que ejecutar.");
    t.nothingSelected = QStringLiteral("Elige al menos una petición para ejecutar.");
    t.start = QStringLiteral("Iniciar");
    t.stop = QStringLiteral("Detener");
    t.stopping = QStringLiteral("Deteniendo…");
    t.columnIteration = QStringLiteral("#");
    t.columnMethod = QStringLiteral("Método");
    t.columnRequest = QStringLiteral("Petición");
    t.columnStatus = QStringLiteral("Estado");
    t.columnTime = QStringLiteral("Tiempo");
    t.columnTests = QStringLiteral("Pruebas");
    t.noResponse = QStringLiteral("Error");
    t.testsCell = QStringLiteral("%1 superadas, %2 fallidas");
    t.noTests = QStringLiteral("—");
    t.totalRequests = QStringLiteral("Peticiones: %1");
    t.totalPassed = QStringLiteral("Pruebas superadas: %1");
    t.totalFailed = QStringLiteral("Pruebas fallidas: %1");
    t.totalTime = QStringLiteral("Tiempo: %1");
    t.idle = QStringLiteral("Elige las peticiones e inicia la ejecución.");
    t.running = QStringLiteral("Ejecutando: iteración %1 de %2");
    t.finished = QStringLiteral("Terminado: todas las peticiones respondidas y todas las pruebas superadas.");
    t.finishedWithFailures = QStringLiteral("Terminado con fallos.");
    t.stopped = QStringLiteral("Detenido.");
    t.loopGuard = QStringLiteral("Detenido: %1");
    t.bailed = QStringLiteral("Detenido en el primer fallo.");
    t.runFailed = QStringLiteral("No se pudo iniciar la ejecución: %1");
    t.pickResult = QStringLiteral("Haz clic en un resultado para ver su respuesta y sus pruebas.");
    t.bodyNotKept =
        QStringLiteral("El cuerpo de esta respuesta no se conservó: los cuerpos de la ejecución pasaron de %1 MB.");
    t.variablesNotStored = QStringLiteral("No guardado: %1");
    return t;
}

} // namespace

// The first call builds both tables, whichever code it gets, and C++ makes that initialization
// happen once even with several threads. Later calls only compare the code, and the returned
// reference stays valid until the statics are destroyed at program exit.
const RunnerTexts& RunnerTexts::forLanguage(const QString& languageCode) {
    static const RunnerTexts en = english();
    static const RunnerTexts es = spanish();
    // The comparison is exact and case-sensitive: "es" selects Spanish, while "ES", "es-MX" or an
    // empty code falls through to English.
    return languageCode == QLatin1String("es") ? es : en;
}

// Looks the language up on each call and caches nothing, so a reference kept from before a
// language change still shows the earlier language.
const RunnerTexts& RunnerTexts::current() {
    return forLanguage(AppLocalizations::current().languageCode());
}

} // namespace vantiro
