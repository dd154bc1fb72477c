#include "features/response_viewer/body_document_builder.h"

#include "core/utils/body_formatter.h"
#include "core/utils/content_type.h"
#include "core/utils/json_pretty_printer.h"

#include <QThread>
#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace vantiro {

namespace {

// Large enough that the per-call cost vanishes, small enough that a cancellation is noticed quickly.
constexpr std::size_t kLoadChunk = std::size_t{4} << 20;

// Fills one document, chunk by chunk, counting lines and fingerprinting the text on the way.
class DocumentFiller {
public:
    DocumentFiller(QsciScintillaBase& factory, std::size_t size) {
        // Allocated at its final size up front, so loading never reallocates.
        const int options = size > std::size_t{0x7FFFFFFF} ? QsciScintillaBase::SC_DOCUMENTOPTION_TEXT_LARGE
                                                           : QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT;
        m_loader = scintilla_loader::create(factory, size, options);
    }
    DocumentFiller(const DocumentFiller&) = delete;
    DocumentFiller& operator=(const DocumentFiller&) = delete;
    ~DocumentFiller() {
        if (m_loader != nullptr) {
            scintilla_loader::release(*m_loader);
        }
    }

    [[nodiscard]] bool isValid() const { return m_loader != nullptr; }

    // Adds text, breaking lines longer than kMaxLineBytes: the code view lays out a whole line to draw any of
    // it, so one line of megabytes (minified or unformattable bodies) would freeze the window for minutes.
    void add(std::string_view text) {
        std::size_t segment = 0;
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t room = BodyDocumentBuilder::kMaxLineBytes - m_lineLength;
            const std::size_t limit = std::min(text.size(), pos + room + 1);
            const void* hit = std::memchr(text.data() + pos, '\n', limit - pos);
            if (hit != nullptr) {
                pos = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) + 1;
                m_lineLength = 0;
                continue;
            }
            if (text.size() - pos <= room) {
                m_lineLength += text.size() - pos;
                break;
            }
            // Break before a character, never inside one.
            std::size_t cut = pos + room;
            while (cut > pos && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) {
                --cut;
            }
            if (cut == pos) {
                cut = pos + room;
            }
            append(text.substr(segment, cut - segment));
            append("\n");
            m_brokeLines = true;
            m_lineLength = 0;
            segment = pos = cut;
        }
        append(text.substr(segment));
    }

    // Hands the document and what was learnt about its text to `prepared`.
    void finish(PreparedBody& prepared) {
        prepared.lineCount = static_cast<qsizetype>(m_lineBreaks) + 1;
        prepared.textSize = m_size;
        prepared.textHash = m_hash;
        prepared.linesBroken = m_brokeLines;
        prepared.document = ScintillaDocument(std::exchange(m_loader, nullptr));
    }

private:
    void append(std::string_view text) {
        for (std::size_t offset = 0; offset < text.size(); offset += kLoadChunk) {
            const std::string_view chunk = text.substr(offset, kLoadChunk);
            scintilla_loader::addData(*m_loader, chunk.data(), static_cast<std::ptrdiff_t>(chunk.size()));
            // Pieces of one text are cut at the same places every time, so combining their hashes fingerprints
            // the whole text.
            m_hash = (m_hash * 0x100000001B3ULL) ^ std::hash<std::string_view>{}(chunk);
            m_lineBreaks += static_cast<std::size_t>(std::count(chunk.begin(), chunk.end(), '\n'));
            m_size += chunk.size();
        }
    }

    ScintillaLoader* m_loader = nullptr;
    std::size_t m_lineLength = 0;
    bool m_brokeLines = false;
    std::uint64_t m_hash = 0xCBF29CE484222325ULL;
    std::size_t m_lineBreaks = 0;
    std::size_t m_size = 0;
};

} // namespace

PreparedBody BodyDocumentBuilder::build(const HttpResponse& response, QsciScintillaBase& factory,
                                        const std::function<bool()>& cancelled, bool raw) {
    PreparedBody prepared;
    prepared.formattedOn = QThread::currentThread();
    prepared.raw = raw;
    const std::string_view body = response.body ? std::string_view(*response.body) : std::string_view();
    const ContentType type = detectContentType(response.headers, body);
    prepared.language = codeLanguageFor(type);
    if (cancelled()) {
        return prepared;
    }

    // Valid JSON is streamed from the pretty-printer straight into the document: the formatted text never
    // exists as a whole beside the document. The output is what formatBody gives, chunk by chunk.
    if (type == ContentType::json && !body.empty() && !raw) {
        std::size_t formattedSize = 0;
        if (JsonPrettyPrinter::measure(body, formattedSizeLimit(body.size()), formattedSize) ==
            JsonPrettyPrinter::Outcome::formatted) {
            DocumentFiller filler(factory, formattedSize);
            if (!filler.isValid()) {
                return prepared;
            }
            bool stopped = false;
            const bool complete = JsonPrettyPrinter::write(body, [&](std::string_view chunk) {
                stopped = stopped || cancelled();
                if (!stopped) {
                    filler.add(chunk);
                }
            });
            if (complete && !stopped) {
                filler.finish(prepared);
            }
            return prepared;
        }
    }

    // Bodies shown as received are loaded from the response itself, without a copy.
    std::string formatted;
    std::string_view text = body;
    if ((type == ContentType::html || type == ContentType::xml) && !raw) {
        formatted = formatBody(body, type);
        text = formatted;
    }
    if (cancelled()) {
        return prepared;
    }
    DocumentFiller filler(factory, text.size());
    if (!filler.isValid()) {
        return prepared;
    }
    for (std::size_t offset = 0; offset < text.size(); offset += kLoadChunk) {
        if (cancelled()) {
            return prepared;
        }
        filler.add(text.substr(offset, kLoadChunk));
    }
    filler.finish(prepared);
    return prepared;
}

} // namespace vantiro
