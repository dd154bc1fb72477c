#include "features/request_editor/curl_request.h"

#include "core/i18n/tool_texts.h"
#include "core/utils/ascii_text.h"
#include "core/utils/curl_command_parser.h"
#include "core/utils/curl_command_printer.h"

#include <algorithm>
#include <stdexcept>

namespace vantiro {

namespace {

bool hasHeader(const HeaderList& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [name](const auto& header) { return asciiLower(header.first) == name; });
}

} // namespace

CurlRequest::Filled CurlRequest::fill(const CurlCommand& command, HttpMethod current) {
    const ToolTexts& texts = ToolTexts::current();
    Filled filled;
    RequestFields& fields = filled.fields;
    try {
        fields.method = httpMethodFromString(command.method);
    } catch (const std::invalid_argument&) {
        fields.method = current;
        filled.notes << texts.methodNotSupported.arg(QString::fromStdString(command.method),
                                                     QString::fromUtf8(toValue(current)));
    }
    fields.url = QString::fromStdString(command.url);
    fields.followRedirects = command.followRedirects;
    HeaderList headers = command.headers;
    if (command.body) {
        // The JSON kind is the one that carries body text today; what it adds (a JSON Content-Type) only applies
        // when no Content-Type is given, so naming curl's own default keeps the data's meaning.
        if (!CurlCommandParser::hasJsonBody(command) && !hasHeader(headers, "content-type")) {
            headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        }
        fields.bodyType = BodyType::json;
        fields.bodyText = QString::fromStdString(*command.body);
    }
    if (!command.form.empty()) {
        filled.notes << texts.formNotCarried;
    }
    for (const auto& [name, value] : headers) {
        fields.headers.push_back(HeaderRow{QString::fromStdString(name), QString::fromStdString(value), true});
    }
    if (fields.headers.isEmpty()) {
        fields.headers.push_back(HeaderRow{});
    }
    if (!command.ignored.empty()) {
        QStringList ignored;
        for (const std::string& option : command.ignored) {
            ignored << QString::fromStdString(option);
        }
        filled.notes << texts.ignoredOptions.arg(ignored.join(QStringLiteral(", ")));
    }
    return filled;
}

CurlRequest::Filled CurlRequest::fill(const QString& text, HttpMethod current) {
    return fill(CurlCommandParser::parse(text.toStdString()), current);
}

CurlCommand CurlRequest::command(const RequestFields& fields, const VariableResolver::Variables* variables) {
    const auto resolve = [variables](const QString& text) {
        const std::string raw = text.toStdString();
        return variables != nullptr ? VariableResolver::resolve(raw, *variables) : raw;
    };
    CurlCommand command;
    command.method = std::string(toValue(fields.method));
    command.url = resolve(fields.url);
    for (const HeaderRow& row : fields.headers) {
        if (row.enabled && !row.key.trimmed().isEmpty()) {
            command.headers.emplace_back(resolve(row.key), resolve(row.value));
        }
    }
    const bool sendsBody = fields.bodyType == BodyType::json && fields.method != HttpMethod::head;
    if (sendsBody) {
        command.body = resolve(fields.bodyText);
        // The service adds this header to a JSON body; the command has to say it.
        if (!hasHeader(command.headers, "content-type")) {
            command.headers.emplace_back("Content-Type", "application/json");
        }
    }
    command.followRedirects = fields.followRedirects;
    return command;
}

QString CurlRequest::print(const RequestFields& fields, const VariableResolver::Variables* variables) {
    return QString::fromStdString(CurlCommandPrinter::print(command(fields, variables)));
}

} // namespace vantiro
