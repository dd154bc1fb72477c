#include "services/request_body.h"

#include "core/utils/ascii_text.h"
#include "core/utils/form_encoding.h"
#include "core/utils/json_pretty_printer.h"
#include "core/utils/media_type.h"
#include "core/utils/utf8_text.h"
#include "domain/entities/body_content.h"
#include "domain/entities/body_type.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace vantiro {

// An open file sent in pieces as libcurl asks for them. Reads use pread at our own offset, so a
// rewind (a redirect that resends the body, an authentication retry) is only a new offset.
class RequestBody::FileSource {
public:
    FileSource(int fd, curl_off_t size, std::string path) : m_fd(fd), m_size(size), m_path(std::move(path)) {}
    ~FileSource() { ::close(m_fd); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    FileSource(FileSource&&) = delete;
    FileSource& operator=(FileSource&&) = delete;

    // nullptr with `why` naming the path when it is not a readable regular file.
    static std::unique_ptr<FileSource> open(const std::string& path, HttpFailure& why) {
        const auto unreadable = [&](const std::string& reason) {
            why = HttpFailure{HttpFailure::Kind::FileUnreadable,
                              "cannot read \"" + Utf8Text::sanitize(std::string(path)) + "\": " + reason};
            return nullptr;
        };
        if (path.empty()) {
            return unreadable("no file is chosen");
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return unreadable(std::strerror(errno));
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            const int error = errno;
            ::close(fd);
            return unreadable(std::strerror(error));
        }
        if (!S_ISREG(info.st_mode)) {
            ::close(fd);
            return unreadable(S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file");
        }
        // The file is read once, front to back: let the kernel read ahead generously.
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        return std::make_unique<FileSource>(fd, static_cast<curl_off_t>(info.st_size), path);
    }

    curl_off_t size() const { return m_size; }
    const std::string& path() const { return m_path; }
    const std::optional<HttpFailure>& failure() const { return m_failure; }

    static size_t read(char* buffer, size_t size, size_t count, void* user) {
        auto* self = static_cast<FileSource*>(user);
        const curl_off_t left = self->m_size - self->m_offset;
        if (left <= 0) {
            return 0;
        }
        const size_t wanted = std::min<size_t>(size * count, static_cast<size_t>(left));
        ssize_t got = 0;
        do {
            got = ::pread(self->m_fd, buffer, wanted, static_cast<off_t>(self->m_offset));
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            // The announced length can no longer be met: the file shrank or stopped being readable
            // after it was opened. Stop the send rather than pad or hang.
            self->m_failure = HttpFailure{HttpFailure::Kind::FileUnreadable,
                                          "cannot read \"" + Utf8Text::sanitize(std::string(self->m_path)) + "\": " +
                                              (got < 0 ? std::strerror(errno) : "the file became shorter while it was sent")};
            return CURL_READFUNC_ABORT;
        }
        self->m_offset += got;
        return static_cast<size_t>(got);
    }

    static int seek(void* user, curl_off_t offset, int origin) {
        auto* self = static_cast<FileSource*>(user);
        if (origin != SEEK_SET || offset < 0 || offset > self->m_size) {
            return CURL_SEEKFUNC_CANTSEEK;
        }
        self->m_offset = offset;
        return CURL_SEEKFUNC_OK;
    }

private:
    int m_fd;
    curl_off_t m_size;
    curl_off_t m_offset = 0;
    std::string m_path;
    std::optional<HttpFailure> m_failure;
};

namespace {

HttpFailure unreadableBody(std::string_view kind, const std::exception& e) {
    return HttpFailure{HttpFailure::Kind::InvalidRequest,
                       "the " + std::string(kind) + " body could not be read: " + e.what()};
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool isEscapedQuote(std::string_view text, std::size_t quote) {
    std::size_t backslashes = 0;
    while (quote > backslashes && text[quote - backslashes - 1] == '\\') {
        ++backslashes;
    }
    return backslashes % 2 == 1;
}

// A JSON body without its // and /* */ comments, which JSON does not allow and Postman's runner leaves out of what
// it sends. Its reading is kept to the letter, so a body sends the same bytes from here as from there: a quote that
// is not escaped opens or closes a string (an unclosed string makes what follows string text, and a later quote
// makes text after it comment again); a line comment ends before its line break, of which a CR LF loses the CR.
std::string withoutJsonComments(std::string_view text) {
    if (text.find("//") == std::string_view::npos && text.find("/*") == std::string_view::npos) {
        return std::string(text);
    }
    enum class Comment { none, line, block };
    Comment comment = Comment::none;
    bool inString = false;
    std::size_t kept = 0; // where the text not yet copied starts
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (comment == Comment::none && c == '"' && !isEscapedQuote(text, i)) {
            inString = !inString;
        }
        if (inString) {
            continue;
        }
        if (comment == Comment::none && c == '/' && next == '/') {
            out.append(text.substr(kept, i - kept));
            comment = Comment::line;
            ++i;
        } else if (comment == Comment::line && c == '\r' && next == '\n') {
            ++i;
            comment = Comment::none;
            kept = i;
        } else if (comment == Comment::line && c == '\n') {
            comment = Comment::none;
            kept = i;
        } else if (comment == Comment::none && c == '/' && next == '*') {
            out.append(text.substr(kept, i - kept));
            comment = Comment::block;
            ++i;
        } else if (comment == Comment::block && c == '*' && next == '/') {
            ++i;
            comment = Comment::none;
            kept = i + 1;
        }
    }
    if (comment == Comment::none) {
        out.append(text.substr(kept));
    }
    return out;
}

} // namespace

RequestBody::RequestBody() = default;

std::optional<std::string> RequestBody::graphqlDocument(std::string_view query, std::string_view variables) {
    using Json = nlohmann::ordered_json;
    std::string document = "{\"query\":" + Json(std::string(query)).dump(-1, ' ', false, Json::error_handler_t::replace);
    if (!isBlank(variables)) {
        // Validated without building a document (no recursion on nesting), then sent as typed.
        if (!JsonPrettyPrinter::isValid(variables)) {
            return std::nullopt;
        }
        document += ",\"variables\":";
        document += variables;
    }
    document += "}";
    return document;
}

RequestBody::~RequestBody() {
    // Frees the structure while the files its parts read from are still open; libcurl has let go of
    // it by now (the transfer ended or its handle was reset).
    curl_mime_free(m_mime);
}

std::unique_ptr<RequestBody> RequestBody::build(std::string_view bodyType, const std::optional<std::string>& body,
                                                const VariableResolver::Variables& variables, HttpFailure& why) {
    std::unique_ptr<RequestBody> built(new RequestBody());
    // Exactly the stored values: any other text (a kind this build cannot send) goes out without a
    // body, as "none" does.
    BodyType kind = BodyType::none;
    for (const BodyType candidate : kAllBodyTypes) {
        if (toValue(candidate) == bodyType) {
            kind = candidate;
        }
    }
    const auto resolve = [&](std::string_view text) { return VariableResolver::resolve(text, variables); };

    switch (kind) {
    case BodyType::none:
        return built;
    case BodyType::json:
    case BodyType::text:
    case BodyType::xml:
        // An empty text is no body, and names no type: nothing is there to describe.
        if (!body || body->empty()) {
            return built;
        }
        built->m_mode = Mode::bytes;
        // Comments go before placeholders are resolved, so a value is never cut short by a "//" of its own.
        built->m_bytes = resolve(kind == BodyType::json ? withoutJsonComments(*body) : *body);
        built->m_contentType = kind == BodyType::json ? "application/json"
                               : kind == BodyType::xml ? "application/xml"
                                                       : "text/plain";
        break;
    case BodyType::formUrlEncoded: {
        std::vector<FormField> fields;
        try {
            fields = body ? BodyContent::readFields(*body) : std::vector<FormField>{};
        } catch (const std::invalid_argument& e) {
            why = unreadableBody("URL-encoded form", e);
            return nullptr;
        }
        built->m_mode = Mode::bytes;
        for (const FormField& field : fields) {
            if (!field.enabled) {
                continue;
            }
            if (!built->m_bytes.empty()) {
                built->m_bytes.push_back('&');
            }
            built->m_bytes += formEncode(resolve(field.key)) + "=" + formEncode(resolve(field.value));
        }
        built->m_contentType = "application/x-www-form-urlencoded";
        built->m_urlEncoded = true;
        if (std::none_of(fields.begin(), fields.end(), [](const FormField& field) { return field.enabled; })) {
            built->m_mode = Mode::none; // as a multipart form without a part: no body, no type
        }
        break;
    }
    case BodyType::multipartForm: {
        std::vector<FormField> fields;
        try {
            fields = body ? BodyContent::readFields(*body) : std::vector<FormField>{};
        } catch (const std::invalid_argument& e) {
            why = unreadableBody("multipart form", e);
            return nullptr;
        }
        built->m_mode = Mode::mime;
        built->m_size = -1; // libcurl counts the boundaries and part headers
        for (const FormField& field : fields) {
            if (!field.enabled) {
                continue;
            }
            Part part;
            part.name = resolve(field.key);
            const std::string contentType = field.contentType ? resolve(*field.contentType) : std::string();
            if (field.type == FormField::Type::file) {
                const std::string path = resolve(field.value);
                auto file = FileSource::open(path, why);
                if (!file) {
                    return nullptr;
                }
                part.fileIndex = built->m_files.size();
                part.fileName = fileNameOf(path);
                part.contentType = isBlank(contentType) ? guessMediaType(path) : contentType;
                built->m_files.push_back(std::move(file));
            } else {
                part.text = resolve(field.value);
                part.contentType = isBlank(contentType) ? std::string() : contentType;
            }
            built->m_parts.push_back(std::move(part));
        }
        if (built->m_parts.empty()) {
            // No part at all is no body (no Content-Type either), as other clients send it: an empty multipart
            // document still needs a boundary that nothing follows.
            built->m_mode = Mode::none;
        }
        break;
    }
    case BodyType::graphql: {
        GraphqlBody graphql;
        try {
            graphql = body ? BodyContent::readGraphql(*body) : GraphqlBody{};
        } catch (const std::invalid_argument& e) {
            why = unreadableBody("GraphQL", e);
            return nullptr;
        }
        std::optional<std::string> document = graphqlDocument(resolve(graphql.query), resolve(graphql.variables));
        if (!document) {
            why = HttpFailure{HttpFailure::Kind::InvalidRequest, "the GraphQL variables are not valid JSON"};
            return nullptr;
        }
        built->m_mode = Mode::bytes;
        built->m_bytes = std::move(*document);
        built->m_contentType = "application/json";
        break;
    }
    case BodyType::binary: {
        BinaryBody binary;
        try {
            binary = BodyContent::readBinary(body.value_or(""));
        } catch (const std::invalid_argument& e) {
            why = unreadableBody("binary", e);
            return nullptr;
        }
        const std::string path = resolve(binary.path);
        auto file = FileSource::open(path, why);
        if (!file) {
            return nullptr;
        }
        built->m_mode = Mode::file;
        built->m_size = file->size();
        built->m_contentType = guessMediaType(path);
        built->m_files.push_back(std::move(file));
        break;
    }
    }
    if (built->m_mode == Mode::bytes) {
        built->m_size = static_cast<curl_off_t>(built->m_bytes.size());
    }
    return built;
}

bool RequestBody::sends() const {
    return m_mode != Mode::none;
}

const std::string& RequestBody::contentType() const {
    return m_contentType;
}

bool RequestBody::keepsUserContentType(std::string_view value) const {
    if (m_mode == Mode::mime) {
        return false;
    }
    if (!m_urlEncoded) {
        return true;
    }
    std::string type = asciiLower(value);
    type.erase(0, type.find_first_not_of(" \t"));
    type = type.substr(0, type.find_first_of("; \t"));
    return type == "application/x-www-form-urlencoded";
}

curl_off_t RequestBody::size() const {
    return m_size;
}

std::string RequestBody::sentText(std::size_t limit) const {
    const auto fileLine = [](const FileSource& file, const std::string& name) {
        return "<file " + fileNameOf(name) + ", " + std::to_string(file.size()) + " bytes>";
    };
    std::string text;
    switch (m_mode) {
    case Mode::none:
        break;
    case Mode::bytes:
        text = m_bytes.substr(0, limit);
        break;
    case Mode::file:
        text = fileLine(*m_files.front(), m_files.front()->path());
        break;
    case Mode::mime:
        for (const Part& part : m_parts) {
            if (text.size() >= limit) {
                break;
            }
            text += part.name + ": " + (part.fileIndex ? fileLine(*m_files[*part.fileIndex], part.fileName) : part.text);
            text += "\n";
        }
        text.resize(std::min(text.size(), limit));
        break;
    }
    return text;
}

void RequestBody::attach(CURL* easy, const std::string& method) {
    switch (m_mode) {
    case Mode::none:
        return;
    case Mode::bytes:
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, m_size);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_bytes.data());
        break;
    case Mode::file: {
        FileSource* file = m_files.front().get();
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, m_size);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &FileSource::read);
        curl_easy_setopt(easy, CURLOPT_READDATA, file);
        curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &FileSource::seek);
        curl_easy_setopt(easy, CURLOPT_SEEKDATA, file);
        break;
    }
    case Mode::mime: {
        curl_mime_free(m_mime);
        m_mime = curl_mime_init(easy);
        if (m_mime == nullptr) {
            throw std::bad_alloc();
        }
        for (const Part& part : m_parts) {
            curl_mimepart* added = curl_mime_addpart(m_mime);
            if (added == nullptr) {
                throw std::bad_alloc();
            }
            curl_mime_name(added, part.name.c_str());
            if (part.fileIndex) {
                FileSource* file = m_files[*part.fileIndex].get();
                // Our own reader, not curl_mime_filedata: the file checked when the body was built
                // is the one sent, and its size (so the Content-Length) is known up front.
                curl_mime_data_cb(added, file->size(), &FileSource::read, &FileSource::seek, nullptr, file);
                curl_mime_filename(added, part.fileName.c_str());
            } else {
                curl_mime_data(added, part.text.data(), part.text.size());
            }
            if (!part.contentType.empty()) {
                curl_mime_type(added, part.contentType.c_str());
            }
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, m_mime);
        break;
    }
    }
    if (method != "POST") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
}

std::optional<HttpFailure> RequestBody::readFailure() const {
    for (const auto& file : m_files) {
        if (file->failure()) {
            return file->failure();
        }
    }
    return std::nullopt;
}

} // namespace vantiro
