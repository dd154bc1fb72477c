#include "cli/cli_commands.h"

#include "core/utils/body_formatter.h"
#include "core/utils/content_type.h"
#include "core/utils/json_pretty_printer.h"
#include "core/utils/utf8_text.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace vantiro::cli {

namespace {

constexpr int kUnreadableInput = 2;

struct FormatOptions {
    std::string as = "auto";
    std::string file;
};

// The input text: a file is mapped rather than read, so a 100 MB body costs no heap copy.
class InputText {
public:
    InputText() = default;
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;
    ~InputText() {
        if (m_mapped != nullptr) {
            ::munmap(m_mapped, m_mappedSize);
        }
    }

    // Returns an error message, or an empty string on success.
    std::string load(const std::string& path) {
        if (path.empty() || path == "-") {
            m_owned.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
            m_text = m_owned;
            return {};
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return std::strerror(errno);
        }
        struct stat info {};
        std::string error;
        if (::fstat(fd, &info) != 0) {
            error = std::strerror(errno);
        } else if (!S_ISREG(info.st_mode)) {
            error = "not a regular file";
        } else if (info.st_size > 0) {
            m_mappedSize = static_cast<size_t>(info.st_size);
            void* mapped = ::mmap(nullptr, m_mappedSize, PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped == MAP_FAILED) {
                error = std::strerror(errno);
            } else {
                m_mapped = mapped;
                ::madvise(m_mapped, m_mappedSize, MADV_SEQUENTIAL);
                m_text = std::string_view(static_cast<const char*>(m_mapped), m_mappedSize);
            }
        }
        ::close(fd);
        return error;
    }

    std::string_view text() const { return m_text; }

private:
    std::string m_owned;
    void* m_mapped = nullptr;
    size_t m_mappedSize = 0;
    std::string_view m_text;
};

void writeOut(std::string_view chunk) {
    std::fwrite(chunk.data(), 1, chunk.size(), stdout);
}

// Writes the text and makes sure the output ends with a line break.
void printWithNewline(std::string_view text) {
    writeOut(text);
    if (!text.empty() && text.back() != '\n') {
        writeOut("\n");
    }
}

// JSON goes out streamed, straight from the validated input, so the formatted copy is never held
// in memory; what cannot be formatted is printed as it came, exactly like formatBody would.
void printJson(std::string_view text) {
    size_t formattedSize = 0;
    const auto outcome = JsonPrettyPrinter::measure(text, formattedSizeLimit(text.size()), formattedSize);
    if (outcome != JsonPrettyPrinter::Outcome::formatted) {
        printWithNewline(text);
        return;
    }
    JsonPrettyPrinter::write(text, writeOut);
    writeOut("\n");
}

void run(const FormatOptions& options) {
    InputText input;
    if (const std::string error = input.load(options.file); !error.empty()) {
        std::cerr << "vantiro-cli format: cannot read " << options.file << ": " << error << '\n';
        throw CLI::RuntimeError(kUnreadableInput);
    }
    const std::string_view text = input.text();
    ContentType type = ContentType::text;
    if (options.as == "auto") {
        // A body that starts like JSON is JSON exactly when it validates, and the validation is the
        // first pass of the streamed formatting anyway; anything else is decided by the body rules.
        const std::string_view trimmed = Utf8Text::trim(text);
        const bool looksLikeJson = !trimmed.empty() && (trimmed.front() == '{' || trimmed.front() == '[');
        type = looksLikeJson ? ContentType::json : detectContentType({}, text);
    } else {
        type = *contentTypeFromName(options.as);
    }
    if (type == ContentType::json) {
        printJson(text);
    } else {
        printWithNewline(formatBody(text, type));
    }
    std::fflush(stdout);
}

} // namespace

void registerFormatCommand(CLI::App& app) {
    auto options = std::make_shared<FormatOptions>();
    CLI::App* format = app.add_subcommand("format", "Pretty-print a JSON, XML or HTML body");
    format->add_option("--as", options->as, "auto, json, xml or html")
        ->check(CLI::IsMember({"auto", "json", "xml", "html"}))
        ->capture_default_str();
    format->add_option("file", options->file, "The file to format (standard input when absent or -)");
    format->callback([options] { run(*options); });
}

} // namespace vantiro::cli
