/*
 * Translates in both directions between a parsed curl command and the fields the request editor
 * holds. Going in, the text is parsed and method, URL, headers and body are mapped onto fields,
 * while what cannot be kept becomes notes. Going out, the enabled headers are copied first and the
 * body is added after them, because a Content-Type is supplied only where those headers lack one.
 * Structured bodies pass through BodyContent both ways, so the fields hold its stored form and not
 * curl's syntax. Nothing is kept between calls.
 */
#include "features/request_editor/curl_request.h"

#include "core/i18n/tool_texts.h"
#include "core/utils/ascii_text.h"
#include "core/utils/curl_command_parser.h"
#include "core/utils/curl_command_printer.h"
#include "core/utils/form_encoding.h"
#include "core/utils/media_type.h"
#include "domain/entities/body_content.h"
#include "services/request_body.h"

#include <algorithm>
#include <stdexcept>

namespace vantiro {

namespace {

// `name` has to be passed in lower case: only the header's own name is lowered before the
// comparison, so "Content-Type" as an argument would match nothing.
bool hasHeader(const HeaderList& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [name](const auto& header) { return asciiLower(header.first) == name; });
}

// The body under the kinds a command can carry: text kinds as data, forms as -F parts or encoded data, GraphQL as the
// JSON document the service sends, a binary body as --data-binary @path. The service adds each kind's Content-Type
// when none is set; the command has to say it. Bodies whose stored text cannot be read (and GraphQL variables that
// are not JSON, which the service refuses to send) are left out.
template <typename Resolve>
void addBody(CurlCommand& command, const RequestFields& fields, const Resolve& resolve) {
    // A Content-Type the user wrote wins over the one implied by the body kind. This reads
    // command.headers, so the request's headers must already be in the command when addBody()
    // runs.
    const auto contentType = [&command](const char* type) {
        if (!hasHeader(command.headers, "content-type")) {
            command.headers.emplace_back("Content-Type", type);
        }
    };
    std::vector<FormField> rows;
    switch (fields.bodyType) {
    case BodyType::json:
    case BodyType::text:
    case BodyType::xml:
        command.body = resolve(fields.bodyText);
        contentType(fields.bodyType == BodyType::json  ? "application/json"
                    : fields.bodyType == BodyType::xml ? "application/xml"
                                                       : "text/plain");
        return;
    case BodyType::formUrlEncoded:
    case BodyType::multipartForm:
        try {
            // The stored text is parsed before placeholders are resolved, and each field is
            // resolved on its own afterwards. A variable whose value holds a quote or a brace
            // therefore cannot break the stored form.
            rows = BodyContent::readFields(fields.bodyText.toStdString());
        } catch (const std::invalid_argument&) {
            return;
        }
        break;
    case BodyType::graphql:
        try {
            const GraphqlBody graphql = BodyContent::readGraphql(fields.bodyText.toStdString());
            command.body = RequestBody::graphqlDocument(resolve(QString::fromStdString(graphql.query)),
                                                        resolve(QString::fromStdString(graphql.variables)));
        } catch (const std::invalid_argument&) {
            return;
        }
        // Set only when a document came back, so a body that is left out does not leave a lone
        // Content-Type behind.
        if (command.body) {
            contentType("application/json");
        }
        return;
    case BodyType::binary:
        try {
            command.bodyFile =
                resolve(QString::fromStdString(BodyContent::readBinary(fields.bodyText.toStdString()).path));
        } catch (const std::invalid_argument&) {
            return;
        }
        // Guessed from the resolved path, so an extension that comes from a variable counts.
        // Without variables the guess sees the placeholder as written.
        contentType(guessMediaType(*command.bodyFile).c_str());
        return;
    case BodyType::none:
        return;
    }
    std::string encoded;
    for (const FormField& row : rows) {
        if (!row.enabled) {
            continue;
        }
        const std::string key = resolve(QString::fromStdString(row.key));
        const std::string value = resolve(QString::fromStdString(row.value));
        if (fields.bodyType == BodyType::formUrlEncoded) {
            // Each pair adds at least "=", so `encoded` is empty only before the first enabled
            // row. Rows a=1, b=2 (disabled) and c=3 give "a=1&c=3".
            encoded += (encoded.empty() ? "" : "&") + formEncode(key) + "=" + formEncode(value);
            continue;
        }
        CurlFormField part;
        part.name = key;
        part.value = value;
        part.isFile = row.type == FormField::Type::file;
        if (row.contentType) {
            part.contentType = resolve(QString::fromStdString(*row.contentType));
        }
        command.form.push_back(std::move(part));
    }
    // Multipart gets no Content-Type here: that header has to name the boundary, which curl picks
    // itself when it builds the parts. A URL-encoded form whose rows are all disabled still sets a
    // body, an empty one.
    if (fields.bodyType == BodyType::formUrlEncoded) {
        command.body = std::move(encoded);
        contentType("application/x-www-form-urlencoded");
    }
}

} // namespace

// Maps an already parsed command. An unusable method is not an error: `current` stays and a note
// says so. Data, a body file and form parts are tried in that order, and the first one present
// decides the body kind.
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
    // A copy, because a Content-Type may be added below and the command is const.
    HeaderList headers = command.headers;
    if (command.body) {
        // Data that is not JSON is kept byte for byte as text, with the Content-Type curl would have sent made
        // explicit, so the server gets what the command sent.
        const bool json = CurlCommandParser::hasJsonBody(command);
        // With `-d 'a=1'` and no such header, the body becomes the text "a=1" and this type joins
        // the header rows. Otherwise the text kind would be sent as text/plain.
        if (!json && !hasHeader(headers, "content-type")) {
            headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        }
        fields.bodyType = json ? BodyType::json : BodyType::text;
        fields.bodyText = QString::fromStdString(*command.body);
    } else if (command.bodyFile) {
        fields.bodyType = BodyType::binary;
        fields.bodyText = QString::fromStdString(BodyContent::writeBinary({*command.bodyFile}));
    } else if (!command.form.empty()) {
        std::vector<FormField> rows;
        for (const CurlFormField& part : command.form) {
            FormField row;
            row.key = part.name;
            row.value = part.value;
            row.type = part.isFile ? FormField::Type::file : FormField::Type::text;
            // An empty type means the part named none, and the row's optional stays unset.
            // addBody() reads it back the same way.
            if (!part.contentType.empty()) {
                row.contentType = part.contentType;
            }
            rows.push_back(std::move(row));
        }
        fields.bodyType = BodyType::multipartForm;
        fields.bodyText = QString::fromStdString(BodyContent::writeFields(rows));
    }
    for (const auto& [name, value] : headers) {
        fields.headers.push_back(HeaderRow{QString::fromStdString(name), QString::fromStdString(value), true});
    }
    // Leaves one blank row when the command has no headers. command() skips rows with a blank key,
    // so it never reaches a printed command.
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

// Parse errors are not caught here. CurlPasteController::fill() relies on that to show the reason
// and put the old URL back.
CurlRequest::Filled CurlRequest::fill(const QString& text, HttpMethod current) {
    return fill(CurlCommandParser::parse(text.toStdString()), current);
}

// Headers go in before the body, as addBody() looks among them for a Content-Type. A null
// `variables` leaves the text as written.
CurlCommand CurlRequest::command(const RequestFields& fields, const VariableResolver::Variables* variables) {
    const auto resolve = [variables](const QString& text) {
        const std::string raw = text.toStdString();
        return variables != nullptr ? VariableResolver::resolve(raw, *variables) : raw;
    };
    CurlCommand command;
    command.method = std::string(toValue(fields.method));
    command.url = resolve(fields.url);
    for (const HeaderRow& row : fields.headers) {
        // Trimming serves only this test; the key itself is passed on with its spaces.
        if (row.enabled && !row.key.trimmed().isEmpty()) {
            command.headers.emplace_back(resolve(row.key), resolve(row.value));
        }
    }
    // HEAD carries no body, and skipping addBody() also keeps out the Content-Type that the body
    // kind would have added.
    if (fields.method != HttpMethod::head) {
        addBody(command, fields, resolve);
    }
    command.followRedirects = fields.followRedirects;
    return command;
}

QString CurlRequest::print(const RequestFields& fields, const VariableResolver::Variables* variables) {
    return QString::fromStdString(CurlCommandPrinter::print(command(fields, variables)));
}

} // namespace vantiro
