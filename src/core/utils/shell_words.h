#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

// A command line that cannot be split into words, e.g. a quote that is never closed.
class ShellSyntaxError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Splits one command line into words the way a POSIX shell does before running it: blanks separate words;
// '...' is literal; "..." keeps its text with \ escaping only $ ` " \ and the line end; $'...' takes C-style
// escapes; an unquoted \ escapes the next character, and \ before a line end joins the lines. A # that starts a
// word comments out the rest of its line. Nothing is expanded. Splitting stops at an unquoted |, ;, <, > or &&,
// which end the command; a lone & inside a word is kept, since a URL pasted without quotes means it literally.
class ShellWords final {
public:
    struct Result {
        std::vector<std::string> words;
        // What follows the end of the command (a pipe into another program, a redirection), trimmed; empty
        // when the text held one command only.
        std::string rest;
    };

    // Throws ShellSyntaxError with a sentence that says what is wrong and where.
    static Result split(std::string_view text);
};

} // namespace vantiro
