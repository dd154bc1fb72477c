#pragma once

#include "core/utils/curl_command.h"
#include "core/utils/variable_resolver.h"
#include "domain/entities/body_type.h"
#include "domain/entities/http_method.h"
#include "widgets/header_table.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vantiro {

/// What the request editor holds of one request: the fields a curl command fills and a copied command prints.
struct RequestFields {
    HttpMethod method = HttpMethod::get;
    QString url;
    HeaderRows headers;
    QString bodyText;
    BodyType bodyType = BodyType::none;
    bool followRedirects = false;

    friend bool operator==(const RequestFields&, const RequestFields&) = default;
};

/// Translates between curl commands and the request editor's fields.
class CurlRequest final {
public:
    struct Filled {
        RequestFields fields;
        /// Short sentences for the note under the URL bar: what was left out and why.
        QStringList notes;
    };

    /// The fields a command fills. A JSON body becomes the JSON body; any other data is kept as body text with
    /// the Content-Type curl would have sent made explicit, so the server gets what the command sent. A method
    /// no request can use leaves `current`'s method, with a note.
    static Filled fill(const CurlCommand& command, HttpMethod current);

    /// Parses `text` and fills; throws CurlCommandError.
    static Filled fill(const QString& text, HttpMethod current);

    /// The command for the fields: enabled headers only, the body only under a body kind that sends it. With
    /// `variables`, every {{name}} they know is replaced by its value (secrets included); without, placeholders
    /// stay as written.
    static CurlCommand command(const RequestFields& fields, const VariableResolver::Variables* variables);

    /// command() printed for a shell.
    static QString print(const RequestFields& fields, const VariableResolver::Variables* variables);
};

} // namespace vantiro
