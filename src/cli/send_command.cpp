/*
 * Turns the arguments of the send subcommand into one HTTP request, sends it, waits for the answer
 * and prints it. registerSendCommand binds the options to one shared SendOptions; after parsing,
 * its callback calls run, which builds the request, adds network settings and cookies, sends and
 * prints. The response goes to stdout and messages go to stderr, so the output can be piped.
 * Unusable arguments and a missing response both end the command through CLI::RuntimeError, which
 * carries the exit status. Arguments are checked before the send, so a rejected one means nothing
 * goes out.
 */
#include "cli/cli_commands.h"
#include "cli/json_output.h"
#include "cli/network_options.h"
#include "cli/send_auth_options.h"

#include "core/utils/body_formatter.h"
#include "auth/send/auth_applier.h"
#include "core/utils/content_type.h"
#include "core/utils/http_reason_phrase.h"
#include "domain/entities/body_content.h"
#include "domain/entities/body_type.h"
#include "runner/run_result.h"
#include "services/cookie_jar.h"
#include "services/http_service.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <iterator>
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

// Filled in by CLI11 through references to these fields, apart from methodGiven, which the
// callback sets after parsing. An optional stays empty when its option is not given, and setBody
// relies on that to count the body sources.
struct SendOptions {
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers;
    std::optional<std::string> data;
    std::optional<std::string> dataBinary;
    std::vector<std::string> formParts;
    std::vector<std::string> urlencoded;
    std::optional<std::string> bodyType;
    // Whether -X was given: without it, the form and binary options send a POST, as curl does.
    bool methodGiven = false;
    bool followRedirects = false;
    std::vector<std::string> variables;
    bool json = false;
    SendAuthOptions auth;
    // curl's -b: "name=value; ..." sent as they are, anything else a cookie file to read.
    std::vector<std::string> cookies;
    std::optional<std::string> cookieJar;
    NetworkOptions network;
};

// Changes A to Z only, whatever the locale, so the bytes of a UTF-8 character pass through
// untouched: "JSON" becomes "json".
std::string asciiLowerText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Narrows the view from both ends without copying; text of nothing but spaces and tabs ends up
// empty. The result points into the caller's text, so it must be copied before that text goes
// away.
std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The message is printed here because CLI11 prints nothing itself for a RuntimeError; it just
// hands on the exit status. Callers rely on this never returning and go on without a check of
// their own.
[[noreturn]] void badArgument(const std::string& message) {
    std::cerr << "vantiro-cli send: " << message << '\n';
    throw CLI::RuntimeError(kBadArguments);
}

// Reads in binary mode so that no platform translates line breaks; a caller that wants them gone,
// as -d does, removes them itself. A file that cannot be opened ends the command.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        badArgument("cannot read '" + path + "'");
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// curl's -F forms: name=value, name=@path and name=@path;type=media/type.
FormField formPart(const std::string& part) {
    // The first '=' splits the part, so "a=b=c" is the field "a" with the value "b=c". An '=' at
    // position 0 would leave the field without a name and is refused.
    const size_t equals = part.find('=');
    if (equals == std::string::npos || equals == 0) {
        badArgument("a form part must look like name=value or name=@path[;type=mime], got '" + part + "'");
    }
    FormField field{part.substr(0, equals), part.substr(equals + 1), true, FormField::Type::text, std::nullopt};
    if (!field.value.empty() && field.value.front() == '@') {
        field.type = FormField::Type::file;
        field.value.erase(0, 1);
        // Searched from the end, so a path may itself contain ";type=". For
        // "pic=@a.png;type=image/png" the value is "a.png;type=image/png" and the marker sits at
        // 5: the content type is what follows its 6 characters, "image/png", and the value is cut
        // to "a.png".
        if (const size_t type = field.value.rfind(";type="); type != std::string::npos) {
            field.contentType = field.value.substr(type + 6);
            field.value.erase(type);
        }
        if (field.value.empty()) {
            badArgument("the form part '" + part + "' names no file");
        }
    }
    return field;
}

// curl's --data-urlencode forms with a name: name=value, and name@path for a value read from a file.
FormField urlencodedField(const std::string& entry) {
    // Whichever of '=' and '@' comes first decides how the rest is read. "mail=a@b" is the text
    // "a@b", while "note@x=1.txt" reads the file "x=1.txt". The value is stored as it stands; no
    // percent-encoding happens here.
    const size_t at = entry.find_first_of("=@");
    if (at == std::string::npos || at == 0) {
        badArgument("--data-urlencode takes name=value or name@path, got '" + entry + "'");
    }
    std::string value = entry[at] == '=' ? entry.substr(at + 1) : readWholeFile(entry.substr(at + 1));
    return FormField{entry.substr(0, at), std::move(value), true, FormField::Type::text, std::nullopt};
}

// The body options as one body: -d (JSON by default; "@path" reads the file without its line breaks,
// as curl does), --data-binary (@path streams the file as a binary body), -F (multipart) and
// --data-urlencode (URL-encoded form). Only one kind of them per send.
void setBody(const SendOptions& options, HttpService::Request& request) {
    // Each kind counts once however often it is repeated: two -F parts make 1, but -d together
    // with -F makes 2 and is refused.
    const int sources = (options.data ? 1 : 0) + (options.dataBinary ? 1 : 0) + (options.formParts.empty() ? 0 : 1) +
                        (options.urlencoded.empty() ? 0 : 1);
    if (sources > 1) {
        badArgument("use only one of -d, --data-binary, -F and --data-urlencode");
    }
    // Checked before any file is read, so a bad type name is reported first. The parsed result is
    // dropped, since the request carries the type as text; the call matters for the exception it
    // throws.
    if (options.bodyType && !options.bodyType->empty()) {
        try {
            bodyTypeFromString(*options.bodyType);
        } catch (const std::invalid_argument& e) {
            badArgument(e.what());
        }
    }
    std::string defaultType = "none";
    if (options.data) {
        defaultType = "json";
        request.body = *options.data;
        if (!request.body->empty() && request.body->front() == '@') {
            std::string text = readWholeFile(request.body->substr(1));
            // Both characters go, so a file with CRLF line ends leaves no stray '\r' behind: the
            // two lines "[1," and "2]" become "[1,2]".
            std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
            request.body = std::move(text);
        }
    } else if (options.dataBinary) {
        if (!options.dataBinary->empty() && options.dataBinary->front() == '@') {
            defaultType = "binary";
            // The path after '@' goes into the body, not the file's content, so line breaks in the
            // file are not touched as they are for -d.
            request.body = BodyContent::writeBinary({options.dataBinary->substr(1)});
        } else {
            defaultType = "text";
            request.body = *options.dataBinary;
        }
    } else if (!options.formParts.empty()) {
        defaultType = "multipart-form";
        std::vector<FormField> fields;
        for (const std::string& part : options.formParts) {
            fields.push_back(formPart(part));
        }
        request.body = BodyContent::writeFields(fields);
    } else if (!options.urlencoded.empty()) {
        defaultType = "form-urlencoded";
        std::vector<FormField> fields;
        for (const std::string& entry : options.urlencoded) {
            fields.push_back(urlencodedField(entry));
        }
        request.body = BodyContent::writeFields(fields);
    }
    // An explicit --body-type replaces the default label but does not rebuild the body: -d '<a/>'
    // with --body-type xml keeps the text "<a/>" and changes "json" to "xml".
    request.bodyType = options.bodyType ? asciiLowerText(*options.bodyType) : defaultType;
    // -d is not among these options, so a -d body goes out with the default GET unless -X names
    // another method. With -X given, its method stands for every kind of body.
    if (!options.methodGiven && (options.dataBinary || !options.formParts.empty() || !options.urlencoded.empty())) {
        request.method = "POST";
    }
}

// Copies the options into a request in an order that matters: headers, variables and body are in
// place before the authentication is applied, because that step has to see a header given with -H
// to let it win.
HttpService::Request buildRequest(const SendOptions& options) {
    HttpService::Request request;
    request.method = options.method;
    request.url = options.url;
    for (const auto& header : options.headers) {
        // Split at the first colon, since values may hold more of them: "Host: localhost:8080"
        // gives "Host" and "localhost:8080". "X-Empty:" is accepted and has an empty value.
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
        // When a name is given twice, the later value replaces the earlier one. Later '=' signs
        // belong to the value, so "Q=a=b" sets Q to "a=b".
        request.variables[variable.substr(0, equals)] = variable.substr(equals + 1);
    }
    setBody(options, request);
    request.followRedirects = options.followRedirects;
    // Authentication from -u, --digest, --aws-sigv4 and --oauth2-bearer; a header given with -H wins.
    try {
        if (const std::optional<AuthSetting> auth = authFromOptions(options.auth)) {
            // Sent as given, like every other part of the command; what looks unintended is said on stderr.
            for (const std::string& warning : AuthApplier::apply(request, *auth)) {
                std::cerr << "warning: " << warning << '\n';
            }
        }
    } catch (const std::invalid_argument& e) {
        badArgument(e.what());
    }
    return request;
}

// The body is moved into the record: a large response is not held twice before it is written.
void printJson(HttpResponse& response) {
    // The ordered variant keeps the headers and the record's keys in the order they are added;
    // plain nlohmann::json would sort them by name.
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
    // "body" stays null when the response has none, which tells it apart from an empty string. The
    // reset leaves no moved-from text behind in the response.
    if (response.body) {
        record["body"] = std::move(*response.body);
        response.body.reset();
    }
    // Status 0 stands for no response at all, so "error" is text in that case and null for any
    // real status, 404 and 500 included.
    if (response.statusCode == 0) {
        record["error"] = failureText(response.failure);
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
        // The type has to be found first, because it may depend on the body's text and the next
        // step moves that text away.
        const ContentType type = detectContentType(response.headers, *response.body);
        // A body shown unchanged is moved through, not copied.
        const std::string formatted = formatBody(std::move(*response.body), type);
        std::cout << '\n';
        std::cout.write(formatted.data(), static_cast<std::streamsize>(formatted.size()));
        // Ends the output on a line of its own, without doubling a line break the body already
        // has.
        if (formatted.back() != '\n') {
            std::cout << '\n';
        }
    }
}

// -b and -c as curl reads them: a -b value with '=' is a Cookie header of its own; any other names a file in the
// Netscape format whose cookies go with the request where they match; -c writes every cookie after the send,
// those the server set included.
void setCookies(const SendOptions& options, HttpService::Request& request) {
    std::vector<std::string> files;
    for (const std::string& cookie : options.cookies) {
        if (cookie.find('=') != std::string::npos) {
            request.headers.emplace_back("Cookie", cookie);
        } else {
            files.push_back(cookie);
        }
    }
    // Without a cookie file or -c the request keeps no jar; Cookie headers from -b need none.
    if (files.empty() && !options.cookieJar) {
        return;
    }
    // Made for -c alone as well, starting empty, so that there is a jar to collect the server's
    // cookies and run can save it without a null check. Several -b files are loaded into this same
    // jar.
    request.cookieJar = std::make_shared<CookieJar>();
    for (const std::string& file : files) {
        try {
            request.cookieJar->load(file);
        } catch (const std::runtime_error& e) {
            badArgument(e.what());
        }
    }
}

// Carries out the whole command: build, send, save cookies, print, then report. It returns
// normally when a response arrived and throws CLI::RuntimeError otherwise.
void run(const SendOptions& options) {
    HttpService service;
    HttpService::Request request = buildRequest(options);
    try {
        request.network = std::make_shared<const NetworkSettings>(networkSettingsFromOptions(options.network));
    } catch (const std::invalid_argument& e) {
        badArgument(e.what());
    }
    setCookies(options, request);
    // The request is moved into the send, so this second owner keeps the jar reachable for saving.
    // It is null when no cookie option asked for a jar.
    const std::shared_ptr<CookieJar> jar = request.cookieJar;
    HttpResponse response = service.executeAndWait(std::move(request));
    // Happens even when no response came. A jar that cannot be written is reported on stderr, but
    // the response is still printed and the exit status does not change.
    if (options.cookieJar) {
        try {
            jar->save(*options.cookieJar);
        } catch (const std::runtime_error& e) {
            std::cerr << "vantiro-cli send: " << e.what() << '\n';
        }
    }
    // Taken before printing, because the printing functions move parts out of the response.
    const int status = response.statusCode;
    const int64_t durationMs = response.durationMs;
    const std::string failure = status == 0 ? failureText(response.failure) : std::string();
    // With --json a record is printed even without a response, so a script always has an object to
    // parse; the readable form prints nothing then.
    if (options.json) {
        printJson(response);
    } else if (status != 0) {
        printReadable(response);
    }
    // Pushes the response out before anything goes to stderr, so the two keep their order when
    // both reach the same terminal.
    std::cout.flush();
    if (response.certificatesUnchecked) {
        std::cerr << "vantiro-cli send: warning: the server's certificate was not checked (--insecure)\n";
    }
    if (status == 0) {
        std::cerr << "vantiro-cli send: no response after " << durationMs << " ms: " << failure << '\n';
        throw CLI::RuntimeError(kNoResponse);
    }
}

} // namespace

// Sets up the options and returns; nothing is sent until the callback runs after parsing.
void registerSendCommand(CLI::App& app) {
    // CLI11 keeps references to these fields and writes to them during parsing, after this
    // function has returned. The callback's copy of the pointer keeps them alive until then.
    auto options = std::make_shared<SendOptions>();
    CLI::App* send = app.add_subcommand("send", "Send one HTTP request and print the response");
    send->add_option("-X,--request", options->method, "Method; anything but the nine HTTP methods is sent as GET")
        ->capture_default_str();
    send->add_option("url", options->url, "The URL, with {{name}} placeholders if --var is given")->required();
    // A vector option in CLI11 would otherwise take all the plain arguments that follow: in "-H
    // 'A: b' localhost" the URL would end up as a second header. The other repeatable options are
    // limited for the same reason.
    send->add_option("-H,--header", options->headers, "A header 'Name: value' (repeatable)")->allow_extra_args(false);
    send->add_option("-d,--data", options->data,
                     "A body, JSON unless --body-type says otherwise; @path reads it from a file without line breaks");
    send->add_option("--data-binary", options->dataBinary,
                     "A body sent as written; @path streams that file as a binary body");
    send->add_option("-F,--form", options->formParts,
                     "A multipart part name=value, or name=@path[;type=mime] for a file (repeatable)")
        ->allow_extra_args(false);
    send->add_option("--data-urlencode", options->urlencoded,
                     "A URL-encoded form field name=value, or name@path for a value read from a file (repeatable)")
        ->allow_extra_args(false);
    send->add_option("--body-type", options->bodyType,
                     "none, json, text, xml, form-urlencoded, multipart-form, graphql or binary (default: from the "
                     "body option given, none without one)");
    send->add_flag("-L,--location", options->followRedirects, "Follow redirects (up to 10, or --max-redirs)");
    send->add_option("--var", options->variables, "A placeholder value NAME=VALUE (repeatable)")
        ->allow_extra_args(false);
    send->add_flag("--json", options->json, "Print the response as one JSON object");
    send->add_option("-b,--cookie", options->cookies,
                     "Cookies to send: 'name=value; name2=value2', or a cookie file in the Netscape format (repeatable)")
        ->allow_extra_args(false);
    send->add_option("-c,--cookie-jar", options->cookieJar,
                     "Write every cookie to this file after the send, in the Netscape format curl reads");
    addSendAuthOptions(*send, options->auth);
    addNetworkOptions(*send, options->network);
    send->callback([options, send] {
        // Counted rather than compared with "GET", because "-X GET" with a form must stay a GET
        // while the same default value, not asked for, becomes a POST.
        options->methodGiven = send->count("-X") > 0;
        run(*options);
    });
}

} // namespace vantiro::cli
