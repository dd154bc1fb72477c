#include "cli/cli_commands.h"

#include <CLI/CLI.hpp>

namespace vantiro::cli {

// Replaced by the real command as soon as it lands.
void registerSendCommand(CLI::App& app) {
    app.add_subcommand("send", "(not available yet)")->callback([] { throw CLI::RuntimeError(1); });
}

} // namespace vantiro::cli
