#pragma once

#include "features/response_viewer/code_language.h"
#include "features/response_viewer/scintilla_document.h"
#include "services/http_response.h"

#include <QtGlobal>

#include <cstddef>
#include <functional>

class QsciScintillaBase;
class QThread;

namespace vantiro {

/// A response body made ready for the code view: detected, formatted and loaded into a Scintilla document.
struct PreparedBody {
    /// Empty when the build was cancelled.
    ScintillaDocument document;
    CodeLanguage language = CodeLanguage::PlainText;
    /// Line breaks plus one.
    qsizetype lineCount = 1;
    /// Identity of the formatted text, so that an equal text is not shown again.
    std::size_t textSize = 0;
    std::size_t textHash = 0;
    /// Lines longer than BodyDocumentBuilder::kMaxLineBytes were broken to be shown.
    bool linesBroken = false;
    /// The thread that detected and formatted the body.
    QThread* formattedOn = nullptr;
    /// Loaded as received, not reformatted.
    bool raw = false;
};

/// Builds the code view's document for a response body. Everything here runs on a worker thread: detection,
/// formatting and filling a Scintilla document through the library's loader, which needs a code view only to be
/// created. The response is read in place, never copied; the formatted text lives only until it is loaded.
class BodyDocumentBuilder final {
public:
    /// Longer lines are shown broken into pieces of at most this many bytes.
    static constexpr std::size_t kMaxLineBytes = 4000;

    BodyDocumentBuilder() = delete;

    /// `factory` must outlive the call (it creates the loader; nothing else of it is touched). `cancelled` is
    /// asked between steps; once it answers true the result has an empty document.
    /// `raw` loads the body exactly as received, highlighted but never reformatted.
    [[nodiscard]] static PreparedBody build(const HttpResponse& response, QsciScintillaBase& factory,
                                            const std::function<bool()>& cancelled, bool raw = false);
};

} // namespace vantiro
