#include "cli/cli_commands.h"

#include <CLI/CLI.hpp>

namespace vantiro::cli {

// Replaced by the real command as soon as it lands.
void registerImportCommand(CLI::App& app) {
    app.add_subcommand("import", "(not available yet)")->callback([] { throw CLI::RuntimeError(1); });
}

} // namespace vantiro::cli
