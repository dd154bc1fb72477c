#pragma once

namespace CLI {
class App;
}

namespace vantiro::cli {

// Each command lives in its own file and adds itself to the tool here. A command that must end
// with a non-zero exit status throws CLI::RuntimeError(status) from its callback.
void registerSendCommand(CLI::App& app);
void registerFormatCommand(CLI::App& app);
void registerImportCommand(CLI::App& app);
void registerRunCommand(CLI::App& app);

} // namespace vantiro::cli
