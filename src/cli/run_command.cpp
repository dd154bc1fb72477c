/*
 * Runs the requests of one collection from the command line and turns the outcome into an exit
 * status. The callback set up in registerRunCommand pairs the reporters with their files and calls
 * run, which checks the options, loads a plan from a file or the database, lays variables and
 * network settings over it, hands it to CollectionRunner and then writes the reports. The status
 * is never returned: failures leave as CLI::RuntimeError, with cannotRun as the exit for
 * everything that stops a run from starting. The checks that need no loading come first, so bad
 * usage costs no file or database work.
 */
#include "cli/cli_commands.h"
#include "cli/database_location.h"
#include "cli/network_options.h"

#include "data/database/database_manager.h"
#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_environment_repository.h"
#include "data/repositories/sqlite_global_variable_repository.h"
#include "data/repositories/sqlite_network_settings_repository.h"
#include "data/repositories/sqlite_workspace_repository.h"
#include "imports/core/default_import_converter.h"
#include "imports/core/import_parse_exception.h"
#include "imports/core/import_service.h"
#include "imports/sources/bruno/bru_file_parser.h"
#include "imports/sources/bruno/bruno_parser.h"
#include "imports/sources/bruno/bruno_yaml_parser.h"
#include "imports/sources/postman/postman_parser.h"
#include "runner/collection_runner.h"
#include "runner/run_console_reporter.h"
#include "runner/run_data_file.h"
#include "runner/run_json_report.h"
#include "runner/run_junit_report.h"
#include "runner/run_plan_loader.h"
#include "services/http_service.h"

#ifdef VANTIRO_CLI_SCRIPTS
#include "scripting/script_runtime.h"

#include <QCoreApplication>
#endif

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantiro::cli {

namespace {

namespace fs = std::filesystem;

// Exit statuses: 0 every request answered and every test passed, 1 a request or a test failed, 2 the run could not
// start (bad usage, an unreadable source, environment or data file, an unknown collection, folder or environment).
constexpr int kRunFailed = 1;
constexpr int kCannotRun = 2;

struct ReporterChoice {
    std::string kind; // cli, json or junit
    // Without a value the report goes to the standard output, which checkReporters grants to one
    // reporter at a time.
    std::optional<std::string> output;
};

// The values as parsed from the command line. An empty string or a zero stands for an option that
// was not given, so run tests for those instead of keeping separate flags.
struct RunCommandOptions {
    std::string source;
    std::string collection;
    std::string workspaceId;
    std::string databaseFile;
    std::vector<std::string> folders;
    std::string environmentName;
    std::string environmentFile;
    std::vector<std::string> variables;
    // Zero means one iteration per data row, or a single one without data; run works out the
    // number it shows to the reporters.
    int iterations = 0;
    std::string dataFile;
    bool bail = false;
    int delayMs = 0;
    // Zero leaves the time-outs of HttpService and of the workspace as they are.
    int timeoutMs = 0;
    // Kept outside `network` because this command registers -k itself; run copies it into the
    // network options before they are applied.
    bool insecure = false;
    NetworkOptions network;
    // Not bound to an option: the callback rebuilds this list from the order of the arguments.
    std::vector<ReporterChoice> reporters;
    bool noColor = false;
};

// The standard output is flushed first so that lines already printed come before the message when
// both streams share a terminal. The exception is also a std::exception, so a caller with a broad
// catch around this call has to rethrow CLI::RuntimeError before it.
[[noreturn]] void cannotRun(const std::string& message) {
    std::cout.flush();
    std::cerr << "vantiro-cli run: " << message << '\n';
    throw CLI::RuntimeError(kCannotRun);
}

// `what` only completes the error message, as in "cannot read the environment file 'x.bru'".
// Binary mode hands the bytes to the parser without newline translation.
std::string readText(const std::string& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        cannotRun(std::string("cannot read the ") + what + " '" + path + "'");
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Filled with push_back because an initializer list would have to copy its elements, and a
// unique_ptr cannot be copied.
std::vector<std::unique_ptr<ImportParser>> parsers() {
    std::vector<std::unique_ptr<ImportParser>> list;
    list.push_back(std::make_unique<BrunoParser>());
    list.push_back(std::make_unique<PostmanParser>());
    return list;
}

// The flat form that parsed, imported and stored environments are all reduced to: one value per
// variable name. Inside this namespace it hides vantiro::Environment, which is why loadStored
// spells that one out in full.
struct Environment {
    std::string name;
    VariableScopes::Values values;
};

Environment fromParsed(const ParsedEnvironment& parsed) {
    Environment environment{parsed.name, {}};
    for (const ParsedVariable& variable : parsed.variables) {
        // Disabled variables and those without a name are left out. When a name occurs twice, the
        // later enabled one replaces the earlier.
        if (variable.enabled && !variable.key.empty()) {
            environment.values[variable.key] = variable.value;
        }
    }
    return environment;
}

// Names and values come in two separate lists joined by the variable's id, so each value looks up
// its variable to learn the key it is stored under.
Environment fromImported(const ImportedEnvironment& imported) {
    Environment environment{imported.environment.name, {}};
    for (const EnvironmentVariableValue& value : imported.values) {
        const auto variable = std::find_if(imported.variables.begin(), imported.variables.end(),
                                           [&value](const EnvironmentVariable& v) { return v.id == value.variableId; });
        // A value whose variable is not in the list has no name to go by and is dropped.
        if (variable != imported.variables.end()) {
            environment.values[variable->key] = value.value;
        }
    }
    return environment;
}

// A Postman environment file (JSON), or a Bruno environment file (.bru, or .yml in the YAML layout).
Environment environmentFromFile(const std::string& path) {
    // The extension keeps its dot: "env/local.bru" gives ".bru" here and the stem "local" below,
    // which is passed to the parser along with the text.
    const std::string extension = fs::path(path).extension().string();
    try {
        if (extension == ".bru" || extension == ".yml" || extension == ".yaml") {
            const std::string text = readText(path, "environment file");
            const std::string stem = fs::path(path).stem().string();
            return fromParsed(extension == ".bru" ? BruFileParser::parseEnvironment(text, stem)
                                                  : BrunoYamlParser::parseEnvironment(text, stem));
        }
        readText(path, "environment file"); // a clear message for a missing file before the parser's own
        const ParsedData parsed = PostmanParser().parse(path);
        // The parser also accepts collections, so a file that parsed without error can still be
        // the wrong kind. From a file with environments the first one is used.
        if (parsed.isCollection || parsed.environments.empty()) {
            cannotRun("'" + path + "' is not a Postman environment file");
        }
        return fromParsed(parsed.environments.front());
    } catch (const CLI::RuntimeError&) {
        // Lets the errors raised by cannotRun inside this block through untouched. The handler
        // below would catch them too and print a second message.
        throw;
    } catch (const std::exception& e) {
        cannotRun("cannot read the environment file '" + path + "': " + e.what());
    }
}

// Lists the names that could have been given, for example: no environment named "prod"; there are:
// "dev" "test".
[[noreturn]] void unknownEnvironment(const std::string& name, const std::vector<std::string>& known) {
    std::string message = "no environment named \"" + name + "\"";
    if (known.empty()) {
        message += " (there are none)";
    } else {
        message += "; there are:";
        for (const std::string& each : known) {
            message += " \"" + each + "\"";
        }
    }
    cannotRun(message);
}

VariableScopes::Values parseVariables(const std::vector<std::string>& pairs) {
    VariableScopes::Values values;
    for (const std::string& pair : pairs) {
        const std::size_t equals = pair.find('=');
        // The first '=' separates name and value, so "TOKEN=a=b" sets TOKEN to "a=b" and "NAME="
        // sets an empty value, while "NAME" and "=x" are refused. A repeated name keeps its last
        // value.
        if (equals == std::string::npos || equals == 0) {
            cannotRun("a variable must look like NAME=VALUE, got '" + pair + "'");
        }
        values[pair.substr(0, equals)] = pair.substr(equals + 1);
    }
    return values;
}

// What the run needs from its source, which is a file read in memory or a collection of the database.
struct Loaded {
    RunPlan plan;
    // Set here only when --env names one; a file given with -e is put in its place by run.
    std::optional<Environment> environment;
    // The workspace's global variables, for a collection of the database.
    VariableScopes::Values globals;
    // The workspace's network settings, for a collection of the database whose workspace has some.
    std::optional<NetworkSettings> network;
};

// Reads the source through the import code but keeps the result in memory. Globals and network
// settings stay unset, since only a stored workspace supplies them.
Loaded loadSource(const RunCommandOptions& options) {
    Loaded loaded;
    ImportResult result;
    try {
        result = convertImportPath(parsers(), DefaultImportConverter(), options.source, "run");
    } catch (const std::exception& e) {
        cannotRun("cannot read '" + options.source + "': " + e.what());
    }
    for (const ImportIssue& issue : result.issues) {
        // An issue of error severity ends the run before any request is sent; issues of other
        // severities are passed over without a message.
        if (issue.severity == ImportIssueSeverity::error) {
            cannotRun("cannot read '" + options.source + "': " + issue.message);
        }
    }
    if (result.collections.empty()) {
        cannotRun("'" + options.source + "' holds no collection");
    }
    // A source with several collections runs its first one.
    loaded.plan = RunPlanLoader::fromImport(result.collections.front());
    if (!options.environmentName.empty()) {
        std::vector<std::string> known;
        for (const ImportedEnvironment& environment : result.environments) {
            if (environment.environment.name == options.environmentName) {
                // The loop goes on after a match to gather the names for the error message, so
                // with two environments of the same name the later one is used.
                loaded.environment = fromImported(environment);
            }
            known.push_back(environment.environment.name);
        }
        if (!loaded.environment) {
            unknownEnvironment(options.environmentName, known);
        }
    }
    return loaded;
}

// Finds the collection by id or name, then takes globals, network settings and environment from
// the workspace that collection belongs to. That workspace is used rather than --workspace, which
// may not have been given.
Loaded loadStored(const RunCommandOptions& options) {
    Loaded loaded;
    try {
        std::unique_ptr<DatabaseManager> database = openDatabaseManager(options.databaseFile);
        // Checked before initialize, so that a mistyped --db path ends with a message naming the
        // path looked at.
        if (!fs::exists(database->getDatabasePath())) {
            cannotRun("there is no database at " + database->getDatabasePath().string());
        }
        database->initialize();
        SqliteWorkspaceRepository workspaces(*database);
        std::vector<Workspace> searched;
        if (!options.workspaceId.empty()) {
            const std::optional<Workspace> named = workspaces.getById(options.workspaceId);
            if (!named) {
                cannotRun("workspace not found: " + options.workspaceId);
            }
            searched.push_back(*named);
        } else {
            searched = workspaces.getAll();
        }
        SqliteCollectionRepository collections(*database);
        std::vector<Collection> matches;
        for (const Workspace& workspace : searched) {
            for (const Collection& collection : collections.getByWorkspaceId(workspace.id)) {
                if (collection.id == options.collection) {
                    // An id beats names: it replaces name matches found so far. With two
                    // collections named "abc" and a third whose id is "abc", `--collection abc`
                    // runs the third.
                    matches = {collection};
                    break;
                }
                if (collection.name == options.collection) {
                    matches.push_back(collection);
                }
            }
            // The break above leaves only the inner loop. This one stops the search through the
            // remaining workspaces, where a collection of the same name would make the result
            // ambiguous again.
            if (matches.size() == 1 && matches.front().id == options.collection) {
                break;
            }
        }
        if (matches.empty()) {
            cannotRun("no collection named \"" + options.collection + "\" (or with that id)");
        }
        // A name shared by several collections is not settled by guessing; the ids are printed so
        // that one can be given instead.
        if (matches.size() > 1) {
            std::string ids;
            for (const Collection& match : matches) {
                ids += " " + match.id;
            }
            cannotRun("several collections are named \"" + options.collection + "\"; give one id instead:" + ids);
        }
        loaded.plan = RunPlanLoader::fromDatabase(*database, matches.front().id);
        loaded.network = SqliteNetworkSettingsRepository(*database).getByWorkspaceId(matches.front().workspaceId);
        for (const GlobalVariable& global :
             SqliteGlobalVariableRepository(*database).getByWorkspaceId(matches.front().workspaceId)) {
            loaded.globals[global.key] = global.value;
        }
        if (!options.environmentName.empty()) {
            SqliteEnvironmentRepository environments(*database);
            const std::string& workspaceId = matches.front().workspaceId;
            std::vector<std::string> known;
            for (const vantiro::Environment& environment : environments.getByWorkspaceId(workspaceId)) {
                known.push_back(environment.name);
                // The first environment with the name is taken. Later ones are skipped, but their
                // names have already been recorded for the error message.
                if (environment.name != options.environmentName || loaded.environment) {
                    continue;
                }
                Environment chosen{environment.name, {}};
                for (const EnvironmentVariable& variable : environments.getVariablesByWorkspaceId(workspaceId)) {
                    for (const EnvironmentVariableValue& value : variable.values) {
                        // A variable carries a value for each environment that sets it, so those
                        // of the other environments are filtered out. One without a value for this
                        // environment stays undefined in it.
                        if (value.environmentId == environment.id) {
                            chosen.values[variable.key] = value.value;
                        }
                    }
                }
                loaded.environment = std::move(chosen);
            }
            if (!loaded.environment) {
                unknownEnvironment(options.environmentName, known);
            }
        }
    } catch (const CLI::RuntimeError&) {
        // Keeps the message and status of the cannotRun calls above, which the next handler would
        // otherwise report a second time.
        throw;
    } catch (const std::exception& e) {
        cannotRun(e.what());
    }
    return loaded;
}

std::string hostName() {
    char buffer[256] = {};
    // One byte less than the buffer holds is offered, so the zeroed last byte still ends the
    // string when a long name is cut off.
    if (::gethostname(buffer, sizeof buffer - 1) != 0) {
        return "localhost";
    }
    return buffer;
}

// A report file is written whole or not at all: it goes to a temporary file beside it first.
void writeReport(const std::string& path, const std::function<void(std::ostream&)>& write) {
    // A neighbouring name, such as "results.xml.part" for "results.xml", keeps both in one
    // directory, so the final step is a plain rename.
    const std::string temporary = path + ".part";
    {
        // The inner block closes the stream before the rename, so the file is complete by the time
        // it gets its real name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw std::runtime_error("cannot write the report '" + path + "'");
        }
        write(out);
        out.flush();
        // Tested again after the flush because buffered data may only fail to reach the disk at
        // that point, for example when it is full.
        if (!out) {
            throw std::runtime_error("cannot write the report '" + path + "'");
        }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
        // The result of the removal is ignored: the rename has already failed and is reported
        // either way.
        fs::remove(temporary, error);
        throw std::runtime_error("cannot write the report '" + path + "'");
    }
}

// Called before anything is loaded, so that a bad reporter choice is not discovered after a long
// run.
void checkReporters(const std::vector<ReporterChoice>& reporters) {
    int toStandardOutput = 0;
    for (const ReporterChoice& reporter : reporters) {
        if (reporter.kind != "cli" && reporter.kind != "json" && reporter.kind != "junit") {
            cannotRun("unknown reporter '" + reporter.kind + "' (cli, json or junit)");
        }
        if (!reporter.output) {
            ++toStandardOutput;
        } else if (fs::is_directory(*reporter.output)) {
            cannotRun("the report '" + *reporter.output + "' is a directory");
        }
    }
    // `--reporter cli --reporter json` is refused because the two would mix in one stream; adding
    // `--output r.json` after json makes it valid.
    if (toStandardOutput > 1) {
        cannotRun("only one reporter can write to the standard output; give the others --output FILE");
    }
}

// Returns normally only when the run passed; otherwise it throws with status 1 or 2. Everything
// that can fail on bad input is settled before the runner sends the first request.
void run(const RunCommandOptions& options) {
    // The two are equal when both are empty or both are given, so one comparison refuses either
    // case, and the choice between loadSource and loadStored below is unambiguous.
    if (options.source.empty() == options.collection.empty()) {
        cannotRun("give either a collection file or directory, or --collection NAME|ID");
    }
    if (!options.environmentName.empty() && !options.environmentFile.empty()) {
        cannotRun("use either --env or -e, not both");
    }
    // Zero is allowed, as it stands for an option that was not given.
    if (options.iterations < 0 || options.delayMs < 0 || options.timeoutMs < 0) {
        cannotRun("--iterations, --delay and --timeout cannot be negative");
    }
    checkReporters(options.reporters);

    RunOptions run;
    run.iterations = options.iterations;
    run.bail = options.bail;
    run.delay = std::chrono::milliseconds(options.delayMs);
    run.verifyTls = !options.insecure;
    run.variables = parseVariables(options.variables);
    if (!options.dataFile.empty()) {
        try {
            run.data = RunDataFile::read(options.dataFile);
        } catch (const std::invalid_argument& e) {
            cannotRun(e.what());
        }
    }

    Loaded loaded = options.collection.empty() ? loadSource(options) : loadStored(options);
    // Works with either kind of source. Reading it after the load means it also takes the place of
    // anything set there, though --env and -e together were refused above.
    if (!options.environmentFile.empty()) {
        loaded.environment = environmentFromFile(options.environmentFile);
    }
    run.globals = std::move(loaded.globals);
    if (loaded.environment) {
        run.environmentName = loaded.environment->name;
        run.environment = std::move(loaded.environment->values);
    }
    try {
        // Narrows the plan before anything else looks at it, so the script check and the reporters
        // below see only the folders that were kept.
        loaded.plan.keepFolders(options.folders);
    } catch (const std::invalid_argument& e) {
        cannotRun(e.what());
    }

    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    const bool someoneOnStandardOutput =
        std::any_of(options.reporters.begin(), options.reporters.end(), [](const ReporterChoice& r) { return !r.output; });
    // The run shows on the terminal unless a report takes the standard output instead; a cli report to a file is
    // written once the run is over.
    std::unique_ptr<RunConsoleReporter> console;
    // Without reporters, or with file reports alone, progress is shown. `--reporter json` without
    // a file turns it off to keep the JSON unmixed, and `--reporter cli` without a file turns it
    // on.
    const bool consoleOnStandardOutput =
        !someoneOnStandardOutput ||
        std::any_of(options.reporters.begin(), options.reporters.end(),
                    [](const ReporterChoice& r) { return r.kind == "cli" && !r.output; });
    if (consoleOnStandardOutput) {
        // NO_COLOR counts as soon as it is set, even to an empty value. Whether this is a terminal
        // is passed separately, so --no-color does not change that part of the style.
        const bool color = terminal && !options.noColor && std::getenv("NO_COLOR") == nullptr;
        console = std::make_unique<RunConsoleReporter>(std::cout, RunConsoleReporter::Style{color, terminal});
    }

    HttpService::Timeouts timeouts;
    if (options.timeoutMs > 0) {
        const std::chrono::milliseconds limit(options.timeoutMs);
        // The limit applies to each step on its own: with --timeout 5000 a request may take longer
        // than five seconds in total without any step exceeding it.
        timeouts.connect = timeouts.send = timeouts.responseHead = timeouts.bodyPause = limit;
    }
    HttpService http(timeouts);
    // The workspace's settings, as the desktop app sends with them, under the command line's options.
    NetworkSettings base = loaded.network.value_or(NetworkSettings{});
    // Put into the base settings, so --timeout overrides the workspace's connect time-out and
    // --connect-timeout, applied on top of the base, can still override it.
    if (options.timeoutMs > 0) {
        base.connectTimeout = std::chrono::milliseconds(options.timeoutMs);
    }
    // A copy, since `options` is const and the insecure flag has to be added to it.
    NetworkOptions network = options.network;
    network.insecure = options.insecure;
    try {
        http.setNetworkSettings(std::make_shared<const NetworkSettings>(networkSettingsFromOptions(network, base)));
    } catch (const std::invalid_argument& e) {
        cannotRun(e.what());
    }

    // Stays null when the plan has no scripts or the build has no script runtime, and the runner
    // is then given no host.
    ScriptHost* scripts = nullptr;
#ifdef VANTIRO_CLI_SCRIPTS
    // The engine needs Qt's application object; a run without scripts never starts either.
    static int argc = 1;
    // Static because QCoreApplication keeps referring to argc and argv for as long as it exists.
    static char name[] = "vantiro-cli";
    static char* argv[] = {name, nullptr};
    // Declared before the runtime so that it is destroyed after it; both outlive the runner, which
    // is created further down.
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<ScriptRuntime> runtime;
    if (loaded.plan.hasScripts()) {
        if (QCoreApplication::instance() == nullptr) {
            application = std::make_unique<QCoreApplication>(argc, argv);
        }
        runtime = std::make_unique<ScriptRuntime>();
        scripts = runtime.get();
    }
#else
    // Goes to the standard error so that a report on the standard output is not disturbed. The run
    // continues without the scripts.
    if (loaded.plan.hasScripts()) {
        std::cerr << "vantiro-cli run: this build has no script runtime; scripts and their tests are not run\n";
    }
#endif

    CollectionRunner runner(http, scripts);
    // For the reporters' start call; the runner receives `run` with its own count unchanged. With
    // three data rows this is 3 by default and 5 for `-n 5`; without data and without -n it is 1.
    const int iterations = run.iterations > 0 ? run.iterations : std::max<int>(static_cast<int>(run.data.size()), 1);
    if (console) {
        console->start(loaded.plan, iterations);
    }
    const RunSummary summary = runner.run(loaded.plan, run, console.get());
    if (console) {
        console->finish(summary);
    }
    try {
        for (const ReporterChoice& reporter : options.reporters) {
            // This report was already printed live by `console`.
            if (reporter.kind == "cli" && !reporter.output) {
                continue;
            }
            const auto write = [&](std::ostream& out) {
                if (reporter.kind == "cli") {
                    // Replays the finished run from the summary in the order used for the live
                    // display: start, each result, finish. The default style is used instead of
                    // the terminal's.
                    RunConsoleReporter copy(out, RunConsoleReporter::Style{});
                    copy.start(loaded.plan, iterations);
                    for (const RequestResult& result : summary.results) {
                        copy.requestFinished(result);
                    }
                    copy.finish(summary);
                } else if (reporter.kind == "json") {
                    RunJsonReport::write(out, summary);
                } else {
                    RunJunitReport::write(out, summary, hostName());
                }
            };
            if (reporter.output) {
                writeReport(*reporter.output, write);
            } else {
                write(std::cout);
            }
        }
    } catch (const std::exception& e) {
        // A report that cannot be written ends with status 2 even though the requests have been
        // sent, and even when some of them failed.
        cannotRun(e.what());
    }
    std::cout.flush();
    // Comes after the reports, so a failing run still leaves them behind.
    if (!summary.passed()) {
        throw CLI::RuntimeError(kRunFailed);
    }
}

} // namespace

// The options live in a shared_ptr held by the callback, because CLI11 writes into the bound
// fields while parsing, long after this function has returned.
void registerRunCommand(CLI::App& app) {
    auto options = std::make_shared<RunCommandOptions>();
    CLI::App* command = app.add_subcommand(
        "run", "Run the requests of a collection with their scripts and tests, and report the results");
    command->add_option("source", options->source,
                        "A Postman collection file or a Bruno collection directory, run as it is (nothing is imported)");
    command->add_option("--collection", options->collection, "A collection of the database, by name or id");
    command->add_option("--workspace", options->workspaceId,
                        "Workspace id to look for the collection in (default: every workspace)");
    command->add_option("--db", options->databaseFile, "Database file (default: the desktop app's own database)");
    // Each occurrence takes exactly one value. Without the restriction a list option would go on
    // consuming arguments, and `--folder Auth shop.json` would take the source as a second folder.
    command->add_option("--folder", options->folders,
                        "Run only the requests in folders of this name, in collection order (repeatable)")
        ->allow_extra_args(false);
    command->add_option("--env", options->environmentName,
                        "An environment by name: of the database for --collection, of the Bruno directory otherwise");
    command->add_option("-e,--environment", options->environmentFile,
                        "A Postman environment file (JSON) or a Bruno environment file (.bru or .yml)");
    command->add_option("--var", options->variables,
                        "A variable NAME=VALUE for the whole run, over environment and collection values (repeatable)")
        ->allow_extra_args(false);
    command->add_option("-n,--iterations", options->iterations,
                        "How many times to run the requests (default: one per data row, or 1)");
    command->add_option("-d,--data", options->dataFile,
                        "A CSV file with a header row, or a JSON list of objects: one iteration per row, its values "
                        "as variables");
    command->add_flag("--bail", options->bail, "Stop at the first request that fails or has a failing test");
    command->add_option("--delay", options->delayMs, "Milliseconds to wait between requests");
    command->add_option("--timeout", options->timeoutMs,
                        "Milliseconds each step of a request may take (connecting, sending, waiting for the response, "
                        "each pause while it arrives)");
    command->add_flag("-k,--insecure", options->insecure, "Do not check TLS certificates and host names");
    // False because -k is registered just above, and CLI11 refuses the same option name twice on
    // one command.
    addNetworkOptions(*command, options->network, false);
    // Neither this option nor --output is bound to a field: the values alone would not tell which
    // file belongs to which reporter.
    auto* reporter = command->add_option("--reporter", "Report as cli, json or junit (repeatable)")
                         ->allow_extra_args(false);
    auto* output = command->add_option("--output", "The file for the --reporter just before it (default: the "
                                                   "standard output)")
                       ->allow_extra_args(false);
    command->add_flag("--no-color", options->noColor, "No colours, even on a terminal");
    command->footer("Exit status: 0 when every request got a response and every test passed; 1 when a request or a "
                    "test failed (or setNextRequest went round in a loop); 2 when the run cannot start: bad usage, an "
                    "unreadable collection, environment or data file, an unknown collection, folder or environment.");
    command->callback([options, command, reporter, output] {
        // Each --output belongs to the --reporter given before it, so the order on the command line matters.
        options->reporters.clear();
        // parse_order names an option once per occurrence but without its value, so two counters
        // step through the values of each. `--reporter json --output a.json --reporter junit`
        // gives json the file and leaves junit on the standard output.
        std::size_t reporterAt = 0;
        std::size_t outputAt = 0;
        for (const CLI::Option* option : command->parse_order()) {
            if (option == reporter) {
                options->reporters.push_back({reporter->results().at(reporterAt++), std::nullopt});
            } else if (option == output) {
                const std::string& path = output->results().at(outputAt++);
                if (options->reporters.empty()) {
                    cannotRun("--output must follow the --reporter it is for");
                }
                // A second file for the same reporter is refused rather than silently replacing
                // the first.
                if (options->reporters.back().output) {
                    cannotRun("give --reporter again before another --output");
                }
                options->reporters.back().output = path;
            }
        }
        run(*options);
    });
}

} // namespace vantiro::cli
