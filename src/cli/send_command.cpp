#include "cli/cli_commands.h"
#include "cli/json_output.h"

#include "core/utils/body_formatter.h"
#include "core/utils/content_type.h"
#include "core/utils/http_reason_phrase.h"
#include "services/http_service.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro::cli {

namespace {

// Exit statuses: 0 a response arrived (whatever its status), 1 no response, 2 unusable arguments.
constexpr int kNoResponse = 1;
constexpr int kBadArguments = 2;

struct SendOptions {
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers;
    std::optional<std::string> data;
    std::optional<std::string> bodyType;
    bool followRedirects = false;
    std::vector<std::string> variables;
    bool json = false;
};

std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

[[noreturn]] void badArgument(const std::string& message) {
    std::cerr << "vantiro-cli send: " << message << '\n';
    throw CLI::RuntimeError(kBadArguments);
}

HttpService::Request buildRequest(const SendOptions& options) {
    HttpService::Request request;
    request.method = options.method;
    request.url = options.url;
    for (const auto& header : options.headers) {
        const size_t colon = header.find(':');
        if (colon == std::string::npos) {
            badArgument("a header must look like 'Name: value', got '" + header + "'");
        }
        request.headers.emplace_back(std::string(trimSpaces(std::string_view(header).substr(0, colon))),
                                     std::string(trimSpaces(std::string_view(header).substr(colon + 1))));
    }
    for (const auto& variable : options.variables) {
        const size_t equals = variable.find('=');
        if (equals == std::string::npos || equals == 0) {
            badArgument("a variable must look like NAME=VALUE, got '" + variable + "'");
        }
        request.variables[variable.substr(0, equals)] = variable.substr(equals + 1);
    }
    request.body = options.data;
    request.bodyType = options.bodyType.value_or(options.data ? "json" : "none");
    request.followRedirects = options.followRedirects;
    return request;
}

std::string_view failureSentence(HttpFailure::Kind kind) {
    switch (kind) {
    case HttpFailure::Kind::InvalidRequest:
        return "Invalid request";
    case HttpFailure::Kind::HostNotFound:
        return "Host not found";
    case HttpFailure::Kind::CouldNotConnect:
        return "Could not connect";
    case HttpFailure::Kind::TimedOut:
        return "Timed out";
    case HttpFailure::Kind::TlsError:
        return "TLS error";
    case HttpFailure::Kind::TooManyRedirects:
        return "Too many redirects";
    case HttpFailure::Kind::BodyTooLarge:
        return "Response too large";
    case HttpFailure::Kind::Cancelled:
        return "Cancelled";
    case HttpFailure::Kind::ScriptError:
        return "Script error";
    case HttpFailure::Kind::Other:
        break;
    }
    return "Request failed";
}

// Why there is no response, in one line: the kind, then the technical detail.
std::string failureText(const HttpResponse& response) {
    if (!response.failure) {
        return std::string(failureSentence(HttpFailure::Kind::Other));
    }
    std::string text(failureSentence(response.failure->kind));
    if (!response.failure->detail.empty()) {
        text.append(": ").append(response.failure->detail);
    }
    return text;
}

// The body is moved into the record: a large response is not held twice before it is written.
void printJson(HttpResponse& response) {
    nlohmann::ordered_json headers = nlohmann::ordered_json::object();
    for (auto& [name, value] : response.headers) {
        headers[name] = std::move(value);
    }
    nlohmann::ordered_json record{
        {"statusCode", response.statusCode},
        {"headers", std::move(headers)},
        {"body", nullptr},
        {"durationMs", response.durationMs},
        {"error", nullptr},
    };
    if (response.body) {
        record["body"] = std::move(*response.body);
        response.body.reset();
    }
    if (response.statusCode == 0) {
        record["error"] = failureText(response);
    }
    std::cout << jsonText(record) << '\n';
}

void printReadable(HttpResponse& response) {
    std::cout << "HTTP " << response.statusCode;
    if (const auto reason = reasonPhrase(response.statusCode); !reason.empty()) {
        std::cout << ' ' << reason;
    }
    std::cout << " (" << response.durationMs << " ms)\n";
    for (const auto& [name, value] : response.headers) {
        std::cout << name << ": " << value << '\n';
    }
    if (response.body && !response.body->empty()) {
        const ContentType type = detectContentType(response.headers, *response.body);
        // A body shown unchanged is moved through, not copied.
        const std::string formatted = formatBody(std::move(*response.body), type);
        std::cout << '\n';
        std::cout.write(formatted.data(), static_cast<std::streamsize>(formatted.size()));
        if (formatted.back() != '\n') {
            std::cout << '\n';
        }
    }
}

void run(const SendOptions& options) {
    HttpService service;
    HttpResponse response = service.executeAndWait(buildRequest(options));
    const int status = response.statusCode;
    const int64_t durationMs = response.durationMs;
    const std::string failure = status == 0 ? failureText(response) : std::string();
    if (options.json) {
        printJson(response);
    } else if (status != 0) {
        printReadable(response);
    }
    std::cout.flush();
    if (status == 0) {
        std::cerr << "vantiro-cli send: no response after " << durationMs << " ms: " << failure << '\n';
        throw CLI::RuntimeError(kNoResponse);
    }
}

} // namespace

void registerSendCommand(CLI::App& app) {
    auto options = std::make_shared<SendOptions>();
    CLI::App* send = app.add_subcommand("send", "Send one HTTP request and print the response");
    send->add_option("-X,--request", options->method, "Method; anything but the nine HTTP methods is sent as GET")
        ->capture_default_str();
    send->add_option("url", options->url, "The URL, with {{name}} placeholders if --var is given")->required();
    send->add_option("-H,--header", options->headers, "A header 'Name: value' (repeatable)")->allow_extra_args(false);
    send->add_option("-d,--data", options->data, "A JSON body (implies --body-type json)");
    send->add_option("--body-type", options->bodyType, "json or none (default: json with -d, none without)")
        ->check(CLI::IsMember({"json", "none"}));
    send->add_flag("-L,--location", options->followRedirects, "Follow up to 10 redirects");
    send->add_option("--var", options->variables, "A placeholder value NAME=VALUE (repeatable)")
        ->allow_extra_args(false);
    send->add_flag("--json", options->json, "Print the response as one JSON object");
    send->callback([options] { run(*options); });
}

} // namespace vantiro::cli
