#pragma once

#include <cstddef>

namespace vantiro {

/// The code view's document loader interface. Scintilla builds a document on any thread through it; the
/// library does not install the header that declares it, so its three entry points are declared here in the
/// library's order.
class ScintillaLoader {
public:
    virtual int Release() = 0;
    virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
    virtual void* ConvertToDocument() = 0;

protected:
    ScintillaLoader() = default;
    ScintillaLoader(const ScintillaLoader&) = default;
    ScintillaLoader& operator=(const ScintillaLoader&) = default;
    ~ScintillaLoader() = default;
};

/// One counted reference on a Scintilla document built by the loader. A code view showing the document holds a
/// reference of its own, so the document lives while either does. Move-only; releasing is thread-agnostic as
/// long as no view shows the document.
class ScintillaDocument final {
public:
    ScintillaDocument() = default;
    /// Takes over the reference the loader was created with.
    explicit ScintillaDocument(ScintillaLoader* loader) : m_loader(loader), m_document(loader->ConvertToDocument()) {}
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

    void reset() {
        if (m_loader != nullptr) {
            m_loader->Release();
        }
        m_loader = nullptr;
        m_document = nullptr;
    }

private:
    ScintillaLoader* m_loader = nullptr;
    void* m_document = nullptr;
};

} // namespace vantiro
