#include "features/response_viewer/body_document_builder.h"

#include "core/utils/body_formatter.h"
#include "core/utils/content_type.h"

#include <QThread>
#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

namespace vantiro {

namespace {

// Large enough that the per-call cost vanishes, small enough that a cancellation is noticed quickly.
constexpr std::size_t kLoadChunk = std::size_t{4} << 20;

} // namespace

PreparedBody BodyDocumentBuilder::build(const HttpResponse& response, QsciScintillaBase& factory,
                                        const std::function<bool()>& cancelled) {
    PreparedBody prepared;
    prepared.formattedOn = QThread::currentThread();
    const std::string_view body = response.body ? std::string_view(*response.body) : std::string_view();
    const ContentType type = detectContentType(response.headers, body);
    prepared.language = codeLanguageFor(type);
    if (cancelled()) {
        return prepared;
    }
    const std::string formatted = formatBody(body, type);
    const std::string_view text(formatted);
    prepared.lineCount = static_cast<qsizetype>(std::count(text.begin(), text.end(), '\n')) + 1;
    prepared.textSize = text.size();
    prepared.textHash = std::hash<std::string_view>{}(text);
    if (cancelled()) {
        return prepared;
    }

    // The document is allocated at its final size up front, so loading never reallocates (and never holds two
    // copies of the text at once).
    const int options = text.size() > std::size_t{0x7FFFFFFF} ? QsciScintillaBase::SC_DOCUMENTOPTION_TEXT_LARGE
                                                              : QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT;
    auto* loader = reinterpret_cast<ScintillaLoader*>(factory.SendScintilla(
        QsciScintillaBase::SCI_CREATELOADER, static_cast<unsigned long>(text.size()), static_cast<long>(options)));
    if (loader == nullptr) {
        return prepared;
    }
    for (std::size_t offset = 0; offset < text.size(); offset += kLoadChunk) {
        if (cancelled()) {
            loader->Release();
            return prepared;
        }
        const std::size_t length = std::min(kLoadChunk, text.size() - offset);
        loader->AddData(text.data() + offset, static_cast<std::ptrdiff_t>(length));
    }
    prepared.document = ScintillaDocument(loader);
    return prepared;
}

} // namespace vantiro
