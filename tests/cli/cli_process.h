/*
 * Runs the command-line tool through /bin/sh and returns its exit code and both output streams. A
 * pipe from popen carries one direction only, so standard output comes through the pipe, while
 * standard input and standard error go through temporary files that are removed after the process
 * has ended.
 */
#pragma once

#include "test_paths.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vantiro::testing {

struct CliResult {
    // Stays -1 when the shell could not be started or did not exit normally.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Quotes one argument for /bin/sh so any text (braces, quotes, spaces) reaches the tool unchanged.
inline std::string shellQuote(const std::string& argument) {
    std::string quoted = "'";
    for (const char c : argument) {
        if (c == '\'') {
            // Closes the quoted text, adds an escaped quote and opens it again: it's becomes
            // 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Runs vantiro-cli with the arguments (and optional standard input), capturing standard output and
// standard error.
inline CliResult runCli(const std::vector<std::string>& arguments, const std::string* input = nullptr) {
    std::string command = shellQuote(VANTIRO_CLI_PATH);
    for (const auto& argument : arguments) {
        command += " " + shellQuote(argument);
    }
    std::filesystem::path inputFile;
    // A null input leaves the tool with the standard input of the test process, while an empty
    // string gives it an empty file.
    if (input != nullptr) {
        inputFile = std::filesystem::temp_directory_path() /
                    ("vantiro_cli_input_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand()));
        std::ofstream(inputFile, std::ios::binary) << *input;
        command += " < " + shellQuote(inputFile.string());
    }
    const std::filesystem::path errorFile =
        std::filesystem::temp_directory_path() /
        ("vantiro_cli_stderr_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand()));
    command += " 2>" + shellQuote(errorFile.string());
    CliResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 65536> buffer{};
    size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.out.append(buffer.data(), read);
    }
    // The pipe has been read to its end by now, so the tool cannot be blocked on a full pipe while
    // this waits for it.
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!inputFile.empty()) {
        std::filesystem::remove(inputFile);
    }
    {
        std::ifstream errors(errorFile, std::ios::binary);
        result.err.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(errorFile);
    return result;
}

} // namespace vantiro::testing
