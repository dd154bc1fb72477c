#pragma once

#include "core/utils/variable_resolver.h"
#include "services/http_response.h"

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

// The body of one send: built from the stored kind and text with placeholders resolved, then
// attached to a libcurl handle. It owns everything the transfer reads while it runs (the bytes, the
// open files, the MIME structure), so it must live as long as the transfer. Files are opened and
// checked when the body is built, so a missing file fails the send before anything goes out, and
// are then streamed in pieces: never read whole.
class RequestBody final {
public:
    // nullptr with `why` set when the body cannot be sent: a file that is missing or unreadable
    // (FileUnreadable, naming the path), a stored body that does not read as its kind, or GraphQL
    // variables that are not JSON (InvalidRequest).
    static std::unique_ptr<RequestBody> build(std::string_view bodyType, const std::optional<std::string>& body,
                                              const VariableResolver::Variables& variables, HttpFailure& why);

    // The JSON document a GraphQL body sends: the query as a string and the variables as typed (left out when
    // blank); none when the variables are not valid JSON.
    [[nodiscard]] static std::optional<std::string> graphqlDocument(std::string_view query, std::string_view variables);

    ~RequestBody();
    RequestBody(const RequestBody&) = delete;
    RequestBody& operator=(const RequestBody&) = delete;
    RequestBody(RequestBody&&) = delete;
    RequestBody& operator=(RequestBody&&) = delete;

    // False for "none" and for a text kind without a body: the request goes out without one.
    [[nodiscard]] bool sends() const;

    // The Content-Type the kind implies, sent when the user set none. Empty for multipart: libcurl
    // writes that header itself, with the boundary it chose.
    [[nodiscard]] const std::string& contentType() const;

    // Whether the user's own Content-Type header is sent as written. A form goes out as the form it is,
    // as other clients resolve it: a URL-encoded body keeps only a URL-encoded type (with whatever
    // parameters it has, a charset say) and takes "application/x-www-form-urlencoded" otherwise; a
    // multipart body always takes libcurl's header, which names the boundary libcurl separates the
    // parts with (a type without it, or with a boundary of the user's, would leave the parts unreadable).
    // Any other body keeps the user's type.
    [[nodiscard]] bool keepsUserContentType(std::string_view value) const;

    // The number of bytes the body sends (known for every kind before the send starts).
    [[nodiscard]] curl_off_t size() const;

    // What the body sends, for a record of the send: its bytes up to `limit` for a body of bytes; for a file or a
    // multipart form a line per part naming what went ("name: text", "name: <file report.pdf, 1234 bytes>").
    [[nodiscard]] std::string sentText(std::size_t limit) const;

    // Sets `easy` up to send this body with the (upper-case) method.
    void attach(CURL* easy, const std::string& method);

    // Why reading a file failed during the transfer (it shrank or became unreadable after it was
    // opened), or nullopt. Checked when a transfer ends with an error, to name the file.
    [[nodiscard]] std::optional<HttpFailure> readFailure() const;

    class FileSource;

private:
    RequestBody();

    enum class Mode { none, bytes, file, mime };

    // One multipart part; file parts read from m_files[fileIndex].
    struct Part {
        std::string name;
        std::string text;
        std::optional<size_t> fileIndex;
        std::string fileName;
        std::string contentType;
    };

    Mode m_mode = Mode::none;
    bool m_urlEncoded = false;
    std::string m_contentType;
    std::string m_bytes;
    std::vector<std::unique_ptr<FileSource>> m_files;
    std::vector<Part> m_parts;
    // Built by attach, from m_parts, for the handle that sends it.
    curl_mime* m_mime = nullptr;
    curl_off_t m_size = 0;
};

} // namespace vantiro
