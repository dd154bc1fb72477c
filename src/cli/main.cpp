#include "cli/cli_commands.h"

#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    CLI::App app{"vantiro-cli: send requests, format bodies and import collections from the command line"};
    app.set_version_flag("--version", VANTIRO_VERSION);
    app.require_subcommand(1);
    vantiro::cli::registerSendCommand(app);
    vantiro::cli::registerFormatCommand(app);
    vantiro::cli::registerImportCommand(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return 0;
}
