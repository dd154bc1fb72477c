#include "core/utils/curl_command_printer.h"

namespace vantiro {

namespace {

constexpr std::string_view kBreak = " \\\n  ";

// A form value that starts with @ or < would be read as a file name by -F; --form-string sends it as written.
bool startsLikeAFile(const std::string& value) {
    return !value.empty() && (value[0] == '@' || value[0] == '<');
}

bool needsFormString(const CurlFormField& field) {
    return !field.isFile && startsLikeAFile(field.value) && field.contentType.empty() && field.fileName.empty();
}

// -F splits its value at ';' and reads "type=" after it, and reads a file for a leading @ or <; such values are
// quoted for curl.
std::string formValue(const std::string& value) {
    if (value.find_first_of(";\"") == std::string::npos && !startsLikeAFile(value)) {
        return value;
    }
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
    return out;
}

} // namespace

std::string CurlCommandPrinter::quote(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

std::string CurlCommandPrinter::print(const CurlCommand& command) {
    std::string out = "curl";
    const bool sendsContent = command.body.has_value() || !command.form.empty() || command.bodyFile.has_value();
    // curl picks GET, or POST once there is data; HEAD needs --head, as -X HEAD would wait for a body.
    if (command.method == "HEAD" && !sendsContent) {
        out += " --head";
    } else if (command.method != (sendsContent ? "POST" : "GET")) {
        out += " -X " + quote(command.method);
    }
    // A URL that starts with '-' would read as an option.
    out += !command.url.empty() && command.url[0] == '-' ? " --url " : " ";
    out += quote(command.url);
    for (const auto& [name, value] : command.headers) {
        out += kBreak;
        out += "-H ";
        // "Name:" alone would remove the header; "Name;" is curl's way to send it empty.
        out += quote(value.empty() ? name + ";" : name + ": " + value);
    }
    if (command.body) {
        out += kBreak;
        out += "--data-raw ";
        out += quote(*command.body);
    }
    if (command.bodyFile) {
        out += kBreak;
        out += "--data-binary ";
        out += quote("@" + *command.bodyFile);
    }
    for (const CurlFormField& field : command.form) {
        out += kBreak;
        if (needsFormString(field)) {
            out += "--form-string " + quote(field.name + "=" + field.value);
            continue;
        }
        std::string value = field.name + "=" + (field.isFile ? "@" : "") + formValue(field.value);
        if (!field.fileName.empty()) {
            value += ";filename=" + field.fileName;
        }
        if (!field.contentType.empty()) {
            value += ";type=" + field.contentType;
        }
        out += "-F " + quote(value);
    }
    if (command.followRedirects) {
        out += kBreak;
        out += "-L";
    }
    return out;
}

} // namespace vantiro
