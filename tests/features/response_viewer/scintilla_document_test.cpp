#include "features/response_viewer/scintilla_document.h"

#include <Qsci/qsciscintillabase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace vantiro {
namespace {

// The loader's interface is declared by us, not by the library: these tests fail if the library's loader stops
// behaving as declared (a call landing on the wrong entry would lose or garble bytes, or never free).

std::string largeText() {
    // 24 MiB of lines mixing ASCII, multi-byte UTF-8 and a NUL, so any lost, repeated or reordered chunk shows.
    std::string text;
    text.reserve(std::size_t{24} << 20);
    for (std::size_t line = 0; text.size() < (std::size_t{24} << 20); ++line) {
        text += std::to_string(line);
        text += " \"café\" ✓ ";
        text.push_back('\0');
        text += std::string(line % 97, 'x');
        text.push_back('\n');
    }
    return text;
}

ScintillaDocument buildDocument(QsciScintillaBase& factory, std::string_view text, std::size_t chunk) {
    ScintillaLoader* loader = scintilla_loader::create(factory, text.size(), QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT);
    EXPECT_NE(loader, nullptr);
    for (std::size_t offset = 0; loader != nullptr && offset < text.size(); offset += chunk) {
        const std::string_view piece = text.substr(offset, chunk);
        EXPECT_EQ(scintilla_loader::addData(*loader, piece.data(), static_cast<std::ptrdiff_t>(piece.size())), 0);
    }
    return ScintillaDocument(loader);
}

std::string textOf(QsciScintillaBase& view) {
    const auto length = static_cast<std::size_t>(view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const auto* data = reinterpret_cast<const char*>(view.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return data != nullptr ? std::string(data, length) : std::string();
}

TEST(ScintillaLoaderTest, LargeDocumentBuiltInChunks_HoldsExactlyTheBytesGiven) {
    QsciScintillaBase view;
    const std::string text = largeText();
    ScintillaDocument document = buildDocument(view, text, std::size_t{1} << 20);
    ASSERT_TRUE(document);

    view.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document.pointer());
    const std::string shown = textOf(view);
    ASSERT_EQ(shown.size(), text.size());
    EXPECT_TRUE(shown == text) << "first difference at byte "
                               << (std::mismatch(shown.begin(), shown.end(), text.begin()).first - shown.begin());
    view.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, static_cast<void*>(nullptr));
}

TEST(ScintillaLoaderTest, ReleasingTheLastReference_FreesTheDocument) {
    QsciScintillaBase view;
    ScintillaDocument document = buildDocument(view, "{\"a\": 1}\n", 4);
    ASSERT_TRUE(document);

    // Shown: the view holds a reference of its own, so releasing ours leaves one.
    view.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document.pointer());
    view.SendScintilla(QsciScintillaBase::SCI_ADDREFDOCUMENT, 0UL, document.pointer());
    void* const pointer = document.pointer();
    EXPECT_EQ(document.reset(), 2);
    EXPECT_FALSE(document);

    // The reference taken above and the view's are the last ones; dropping both frees it (a leak or a double
    // free here is what the sanitizer build reports).
    EXPECT_EQ(textOf(view), "{\"a\": 1}\n");
    view.SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, pointer);
    view.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, static_cast<void*>(nullptr));
}

TEST(ScintillaLoaderTest, UnshownDocument_IsFreedByItsOwnRelease) {
    QsciScintillaBase view;
    ScintillaDocument document = buildDocument(view, std::string(std::size_t{1} << 20, 'z'), 65536);
    ASSERT_TRUE(document);
    EXPECT_EQ(document.reset(), 0);
    EXPECT_EQ(document.reset(), 0) << "an empty reference releases nothing";
}

TEST(ScintillaLoaderTest, DocumentMovedBetweenOwners_IsReleasedOnce) {
    QsciScintillaBase view;
    ScintillaDocument first = buildDocument(view, "moved", 2);
    void* const pointer = first.pointer();
    ScintillaDocument second(std::move(first));
    EXPECT_FALSE(first); // NOLINT(bugprone-use-after-move): moved-from state is part of the contract
    EXPECT_EQ(second.pointer(), pointer);
    ScintillaDocument third;
    third = std::move(second);
    EXPECT_EQ(third.pointer(), pointer);
    EXPECT_EQ(third.reset(), 0);
}

} // namespace
} // namespace vantiro
