// The whole import of a path: detection, parser, converter. The input is either one file, or, when it
// starts with "#FILE " or "#LINK ", a directory tree:
//   #FILE relative/path\n<content up to the next line starting with #FILE or #LINK>
//   #LINK relative/path -> link target\n
// Beside the imported directory lies "outside/secret.bru"; links may reach it, its request must not be
// imported. Properties: only the documented exceptions; every text of the result is valid UTF-8 without
// NUL characters.
#include "fuzz_support.h"

#include "core/utils/utf8_text.h"
#include "data/database/database_manager.h"
#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_environment_repository.h"
#include "data/repositories/sqlite_folder_repository.h"
#include "data/repositories/sqlite_request_repository.h"
#include "data/repositories/sqlite_script_repository.h"
#include "imports/core/default_import_converter.h"
#include "imports/core/import_file_reader.h"
#include "imports/core/import_parse_exception.h"
#include "imports/core/import_service.h"
#include "imports/core/import_type_error.h"
#include "imports/sources/bruno/bruno_parser.h"
#include "imports/sources/postman/postman_parser.h"

#include <memory>
#include <stdexcept>
#include <vector>

using namespace vantiro;
namespace fs = std::filesystem;

namespace {

// The files the Service constructor writes outside the imported directory carry this as their
// name, and checkText fails on any result text containing it, so a link followed out of the import
// shows up.
constexpr std::string_view kSecretName = "OUTSIDE-SECRET";

// The database and import service that every input of the process shares. The member order
// matters: the repositories and the service are constructed from the database, so it is declared
// first and destroyed last.
struct Service {
    Service()
        : database(fuzz::ScratchDir::path() / "db"), collections(database), folders(database), requests(database),
          environments(database), scripts(database) {
        // Runs after the member initializers, so the repositories are constructed on a database
        // that is not initialized yet.
        database.initialize();
        std::vector<std::unique_ptr<ImportParser>> parsers;
        parsers.push_back(std::make_unique<BrunoParser>());
        parsers.push_back(std::make_unique<PostmanParser>());
        service = std::make_unique<ImportService>(std::move(parsers), std::make_unique<DefaultImportConverter>(),
                                                  database, collections, folders, requests, environments, scripts);
        // Written once per process, because the cleanup before each input covers only the import
        // directory.
        const fs::path outside = fuzz::ScratchDir::path() / "outside";
        fs::create_directories(outside / "environments");
        const std::string secret = "meta {\n  name: " + std::string(kSecretName) + "\n}\n";
        fuzz::ScratchDir::writeFile(outside / "secret.bru", secret);
        // The same block as a folder file and inside an environments directory, so reading a
        // linked directory can expose the marker as well as reading a linked request.
        fuzz::ScratchDir::writeFile(outside / "folder.bru", secret);
        fuzz::ScratchDir::writeFile(outside / "environments" / "secret.bru", secret);
    }

    DatabaseManager database;
    SqliteCollectionRepository collections;
    SqliteFolderRepository folders;
    SqliteRequestRepository requests;
    SqliteEnvironmentRepository environments;
    SqliteScriptRepository scripts;
    std::unique_ptr<ImportService> service;
};

// A relative path of at most four plain components (any bytes but "/" and NUL), or empty when unusable.
fs::path relativePath(std::string_view text) {
    fs::path path;
    int components = 0;
    std::size_t start = 0;
    // The bound is <= so that an empty text or a trailing slash yields one last empty part, which
    // is refused: for "a/" the second pass has start 2, equal to the size. After a normal last
    // part, start becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view part = text.substr(start, end - start);
        // One bad part refuses the whole path. The count comes last in the chain, so it rises only
        // for parts that passed the other checks; "a/b/c/d/e" is refused at "e".
        if (part.empty() || part == "." || part == ".." || part.size() > 60 ||
            part.find('\0') != std::string_view::npos || ++components > 4) {
            return {};
        }
        path /= std::string(part);
        start = end + 1;
    }
    return path;
}

// pos may equal the size, where the comparison is simply unequal, but a larger pos would throw
// std::out_of_range.
bool isMarker(std::string_view text, std::size_t pos) {
    return text.compare(pos, 6, "#FILE ") == 0 || text.compare(pos, 6, "#LINK ") == 0;
}

// Requires a marker at the start of input. Every later pass also starts on one, because the
// content scan stops only before a marker or at the end; that is why skipping 6 characters for the
// header stays in range.
void buildTree(std::string_view input, const fs::path& root) {
    const fs::path scratch = fs::weakly_canonical(fuzz::ScratchDir::path());
    std::size_t pos = 0;
    int entries = 0;
    // At most 32 entries are handled, refused ones included; the rest of the input is ignored.
    while (pos < input.size() && ++entries <= 32) {
        std::size_t headerEnd = input.find('\n', pos);
        if (headerEnd == std::string_view::npos) {
            headerEnd = input.size();
        }
        const std::string_view header = input.substr(pos + 6, headerEnd - pos - 6);
        // Starts on the header's own newline, so a marker directly below the header ends the entry
        // with empty content.
        std::size_t next = headerEnd;
        while (next < input.size() && !(input[next] == '\n' && isMarker(input, next + 1))) {
            ++next;
        }
        // The min keeps the unsigned length from wrapping when the next marker follows at once. In
        // "#FILE a\n#FILE b\nx" the first entry has headerEnd and next both 7, so the length is 7
        // - 7 = 0; the second has 15 and 17, giving 17 - 16 = 1, the "x".
        const std::string_view content =
            headerEnd < input.size() ? input.substr(headerEnd + 1, next - std::min(next, headerEnd + 1)) : "";
        const bool link = input.compare(pos, 6, "#LINK ") == 0;
        // Advanced before any continue below, so a refused entry cannot stall the loop. The
        // newline before a marker belongs to neither entry.
        pos = next + 1;

        std::error_code error;
        if (!link) {
            const fs::path relative = relativePath(header);
            if (relative.empty()) {
                continue;
            }
            fs::create_directories((root / relative).parent_path(), error);
            // Entries may collide: after "a/b", a file "a" would hit a directory, and writeFile
            // would report the failed write as a broken property.
            if (!error && !fs::is_directory(root / relative, error)) {
                fuzz::ScratchDir::writeFile(root / relative, content);
            }
            continue;
        }
        // The first arrow splits the header, so "a -> b -> c" makes link "a" with target "b -> c".
        const std::size_t arrow = header.find(" -> ");
        if (arrow == std::string_view::npos) {
            continue;
        }
        const fs::path relative = relativePath(header.substr(0, arrow));
        const std::string target(header.substr(arrow + 4));
        if (relative.empty() || target.empty() || target.front() == '/' || target.find('\0') != std::string::npos) {
            continue;
        }
        // Links may lead anywhere inside the scratch directory (the outside directory included), never
        // further up.
        const fs::path resolved = (root / relative).parent_path() / target;
        const fs::path normal = resolved.lexically_normal();
        const std::string normalText = normal.string();
        if (normalText.compare(0, scratch.string().size(), scratch.string()) != 0) {
            continue;
        }
        fs::create_directories((root / relative).parent_path(), error);
        // The link stores the target as written, which may be relative or dangling. If the name
        // already exists the call fails and the earlier entry stays.
        fs::create_symlink(target, root / relative, error);
    }
}

void checkText(const std::string& text, const char* what) {
    fuzz::require(ImportFileReader::isValidUtf8(text), std::string(what) + " is valid UTF-8");
    fuzz::require(text.find('\0') == std::string::npos, std::string(what) + " holds no NUL");
    fuzz::require(text.find(kSecretName) == std::string::npos, std::string(what) + " comes from outside");
}

// Issue messages get the encoding and NUL checks but not the search for kSecretName, so a warning
// may mention it.
void checkResult(const ImportResult& result) {
    for (const ImportIssue& issue : result.issues) {
        // The message is sanitized for the failure text because that text is printed precisely
        // when the original is not valid UTF-8.
        fuzz::require(ImportFileReader::isValidUtf8(issue.message),
                      "issue messages are valid UTF-8: " + Utf8Text::sanitize(issue.message));
        fuzz::require(issue.message.find('\0') == std::string::npos, "issue messages hold no NUL");
    }
    for (const ImportedCollection& collection : result.collections) {
        checkText(collection.collection.name, "a collection name");
        for (const Folder& folder : collection.folders) {
            checkText(folder.name, "a folder name");
        }
        for (const ImportedRequest& request : collection.requests) {
            checkText(request.request.name, "a request name");
            checkText(request.version.url, "a URL");
            if (request.version.body) {
                checkText(*request.version.body, "a body");
            }
            for (const Header& header : request.headers) {
                checkText(header.key, "a header name");
                checkText(header.value, "a header value");
            }
            for (const Script& script : request.scripts) {
                checkText(script.code, "a script");
            }
        }
    }
    for (const ImportedEnvironment& environment : result.environments) {
        checkText(environment.environment.name, "an environment name");
        for (const EnvironmentVariable& variable : environment.variables) {
            checkText(variable.key, "a variable key");
        }
        for (const EnvironmentVariableValue& value : environment.values) {
            checkText(value.value, "a variable value");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Service service;
    const std::string_view input = fuzz::asText(data, size);
    const fs::path root = fuzz::ScratchDir::path() / "import";
    std::error_code error;
    // Removes links themselves, not what they point to, so the outside directory survives.
    fs::remove_all(root, error);
    fs::create_directories(root);

    fs::path target = root;
    if (isMarker(input, 0)) {
        buildTree(input, root);
    } else {
        target = root / "collection.json";
        fuzz::ScratchDir::writeFile(target, input);
    }
    // A failed check aborts instead of throwing, so these handlers cannot hide it. An exception of
    // another type leaves the function and counts as a crash.
    try {
        checkResult(service.service->importFromPath(target.string(), "workspace"));
    } catch (const ImportParseException&) {
    } catch (const ImportTypeError&) {
    } catch (const std::invalid_argument&) { // a blank name or a variable key the entities refuse
    } catch (const fs::filesystem_error&) {
    }
    return 0;
}
