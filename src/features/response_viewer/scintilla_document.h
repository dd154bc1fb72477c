#pragma once

#include <cstddef>

class QsciScintillaBase;

namespace vantiro {

/// Scintilla's document loader: builds a document on any thread. The library does not install the header that
/// declares its interface, so it is declared once, in scintilla_document.cpp, and every call through it goes
/// through the functions below.
class ScintillaLoader;

namespace scintilla_loader {

/// A loader for a document of `size` bytes with Scintilla's document `options`, made by `factory`'s library;
/// nullptr when the library refuses.
ScintillaLoader* create(QsciScintillaBase& factory, std::size_t size, int options);
/// Appends bytes to the document being built; returns Scintilla's status (0 when accepted).
int addData(ScintillaLoader& loader, const char* data, std::ptrdiff_t length);
/// The document built so far, as the pointer SCI_SETDOCPOINTER takes. The loader's reference moves to it.
void* convertToDocument(ScintillaLoader& loader);
/// Drops the loader's reference; returns the references left on the document (0: it has been freed).
int release(ScintillaLoader& loader);

} // namespace scintilla_loader

/// One counted reference on a Scintilla document built by the loader. A code view showing the document holds a
/// reference of its own, so the document lives while either does. Move-only; releasing is thread-agnostic as
/// long as no view shows the document.
class ScintillaDocument final {
public:
    ScintillaDocument() = default;
    /// Takes over the reference the loader was created with.
    explicit ScintillaDocument(ScintillaLoader* loader)
        : m_loader(loader), m_document(loader != nullptr ? scintilla_loader::convertToDocument(*loader) : nullptr) {}
    ScintillaDocument(ScintillaDocument&& other) noexcept : m_loader(other.m_loader), m_document(other.m_document) {
        other.m_loader = nullptr;
        other.m_document = nullptr;
    }
    ScintillaDocument& operator=(ScintillaDocument&& other) noexcept {
        if (this != &other) {
            reset();
            m_loader = other.m_loader;
            m_document = other.m_document;
            other.m_loader = nullptr;
            other.m_document = nullptr;
        }
        return *this;
    }
    ScintillaDocument(const ScintillaDocument&) = delete;
    ScintillaDocument& operator=(const ScintillaDocument&) = delete;
    ~ScintillaDocument() { reset(); }

    /// The document pointer the code view's SCI_SETDOCPOINTER takes; nullptr when empty.
    [[nodiscard]] void* pointer() const { return m_document; }
    explicit operator bool() const { return m_document != nullptr; }

    /// Drops this reference; returns the references left on the document (0: freed; also 0 when empty).
    int reset() {
        const int left = m_loader != nullptr ? scintilla_loader::release(*m_loader) : 0;
        m_loader = nullptr;
        m_document = nullptr;
        return left;
    }

private:
    ScintillaLoader* m_loader = nullptr;
    void* m_document = nullptr;
};

} // namespace vantiro
