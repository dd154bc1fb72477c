#include "features/response_viewer/scintilla_document.h"

#include <Qsci/qsciscintillabase.h>

namespace vantiro {

// Scintilla's ILoader, declared in the library's order: Release, AddData, ConvertToDocument. The object behind a
// loader pointer is the library's own class, whose type information our binary does not have, so UBSan's vptr
// check reports every call through this declaration even though the layout matches. The calls are therefore made
// only in the three functions below, each exempt from that one check; the response viewer's tests build
// documents through them and read the bytes back, so a library whose loader no longer matches fails there.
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

namespace scintilla_loader {

ScintillaLoader* create(QsciScintillaBase& factory, std::size_t size, int options) {
    return reinterpret_cast<ScintillaLoader*>(factory.SendScintilla(
        QsciScintillaBase::SCI_CREATELOADER, static_cast<unsigned long>(size), static_cast<long>(options)));
}

__attribute__((no_sanitize("vptr"))) int addData(ScintillaLoader& loader, const char* data, std::ptrdiff_t length) {
    return loader.AddData(data, length);
}

__attribute__((no_sanitize("vptr"))) void* convertToDocument(ScintillaLoader& loader) {
    return loader.ConvertToDocument();
}

__attribute__((no_sanitize("vptr"))) int release(ScintillaLoader& loader) {
    return loader.Release();
}

} // namespace scintilla_loader
} // namespace vantiro
