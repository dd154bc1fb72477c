/*
 * Builds the CLI11 app, lets the commands register themselves and turns what parsing throws into
 * the exit status.
 */
#include "cli/cli_commands.h"

#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    CLI::App app{"vantiro-cli: send requests, format bodies, import collections and run them from the command line"};
    app.set_version_flag("--version", VANTIRO_VERSION);
    app.require_subcommand(1);
    vantiro::cli::registerSendCommand(app);
    vantiro::cli::registerFormatCommand(app);
    vantiro::cli::registerImportCommand(app);
    vantiro::cli::registerRunCommand(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        // run documents 2 for every usage error, whatever CLI11 calls it.
        const CLI::App* run = app.get_subcommand("run");
        // A command's RuntimeError(1) or RuntimeError(2) passes unchanged; CLI11's own error codes
        // start at 100 and become 2 after `run`.
        return status > 2 && run->parsed() > 0 ? 2 : status;
    }
    return 0;
}
