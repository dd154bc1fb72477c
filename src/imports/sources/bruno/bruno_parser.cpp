/*
 * Reads a Bruno collection from disk into one ParsedData. A directory goes through
 * CollectionReader, which first fixes the real root, then takes the collection's own settings,
 * then walks the tree and gathers a node per directory, and last turns the nodes that hold
 * requests into folders; a single file is parsed on its own. The contents are handled by the .bru
 * and YAML parsers, chosen by file ending. A file that fails to parse becomes an issue in the
 * result, while a directory that cannot be listed ends the import with an exception.
 */
#include "imports/sources/bruno/bruno_parser.h"

#include "core/utils/utf8_text.h"
#include "domain/entities/text_utils.h"
#include "imports/core/import_file_reader.h"
#include "imports/core/import_parse_exception.h"
#include "imports/core/import_type_error.h"
#include "imports/core/nesting_guard.h"
#include "imports/sources/bruno/bru_file_parser.h"
#include "imports/sources/bruno/bruno_yaml_parser.h"
#include "imports/sources/bruno/unsupported_request_error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string_view>

namespace vantiro {

namespace fs = std::filesystem;

namespace {

// isDirectory and isFile describe the target when the entry is a link, and isLink says that it is
// one, so a link to a directory has both isDirectory and isLink set.
struct Entry {
    std::string name; // valid UTF-8: bytes of the file system that are not become U+FFFD
    fs::path path;
    bool isDirectory = false;
    bool isFile = false;
    bool isLink = false;
};

bool endsWith(std::string_view text, std::string_view suffix) {
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // suffix. The comparison is case-sensitive, so "A.BRU" is no .bru file.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isYamlName(std::string_view name) {
    return endsWith(name, ".yml") || endsWith(name, ".yaml");
}

std::string withoutExtension(const std::string& name) {
    for (const std::string_view extension : {".bru", ".yaml", ".yml"}) {
        if (endsWith(name, extension)) {
            return name.substr(0, name.size() - extension.size());
        }
    }
    return name;
}

// Entries in name order: the file system's own order differs between machines, and a stable order
// makes the result (and which of two folder files decides) the same everywhere. A directory that
// cannot be listed throws the file system's error.
std::vector<Entry> listDirectory(const fs::path& directory) {
    std::vector<Entry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        // With an error code the tests below answer false instead of throwing, so one unreadable
        // entry does not stop the listing.
        std::error_code error;
        // Both tests follow symbolic links; a broken link is neither and is ignored.
        const bool isDirectory = entry.is_directory(error);
        const bool isFile = !isDirectory && entry.is_regular_file(error);
        const bool isLink = entry.is_symlink(error);
        entries.push_back(
            {Utf8Text::sanitize(entry.path().filename().string()), entry.path(), isDirectory, isFile, isLink});
    }
    // Names compare byte by byte, so "B" comes before "a", and "folder.bru" before "folder.yml".
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

// Identity of a directory for cycle detection: its real path, with links resolved.
std::string identity(const fs::path& directory) {
    std::error_code error;
    const fs::path canonical = fs::canonical(directory, error);
    return error ? fs::absolute(directory, error).lexically_normal().string() : canonical.string();
}

// A path as it appears in messages: file names need not be UTF-8, messages must be.
std::string displayPath(const fs::path& path) {
    return Utf8Text::sanitize(path.string());
}

// Whether `path` lies inside `directory` (both canonical), or is that directory.
bool isInside(const fs::path& path, const fs::path& directory) {
    // Compares whole path components, not characters: "/a/bc" is not inside "/a/b". Reaching the
    // end of directory means that all its components matched.
    return std::mismatch(directory.begin(), directory.end(), path.begin(), path.end()).first == directory.end();
}

std::string readText(const fs::path& path) {
    return ImportFileReader::readText(path);
}

// YAML files are refused by size before they are read whole.
std::string readYamlText(const fs::path& path) {
    return ImportFileReader::readText(path, BrunoYamlParser::kMaxContentBytes, "YAML files");
}

// These files describe a collection or folder and are kept out of the request list in each
// directory, though all but bruno.json have a request file's ending.
bool isSpecialFile(std::string_view name) {
    return name == "bruno.json" || name == "opencollection.yml" || name == "collection.bru" ||
           name == "folder.bru" || name == "folder.yml";
}

// A folder file's "seq": a whole number, or none.
std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The number must fill the whole text: "3" gives 3, while "3a", " 3", an empty text and a
    // number too large for int give none.
    return error == std::errc() && stop == end ? std::optional<int>(value) : std::nullopt;
}

// The sort is stable, so requests with equal sortOrder stay in file name order.
void sortBySequence(std::vector<ParsedRequest>& requests) {
    std::stable_sort(requests.begin(), requests.end(),
                     [](const ParsedRequest& a, const ParsedRequest& b) { return a.sortOrder < b.sortOrder; });
}

// Serves one read: the sets and m_data fill up during the import, and read moves m_data out at the
// end.
class CollectionReader {
public:
    ParsedData read(const fs::path& directory) {
        std::error_code error;
        // Must be set before anything is read, because staysInside compares link targets with it,
        // and those are canonical too.
        m_root = fs::canonical(directory, error);
        if (error) {
            m_root = fs::absolute(directory, error).lexically_normal();
        }
        // Also fills in the collection's authentication, scripts and variables, not just its name.
        m_data.name = collectionName(directory);
        walk(directory);
        sortBySequence(m_data.requests);
        for (ParsedFolder& folder : m_data.folders) {
            sortBySequence(folder.requests);
        }
        return std::move(m_data);
    }

private:
    // bruno.json comes first, and opencollection.yml is looked at only when bruno.json is absent
    // or links outside. A name in the meta block of collection.bru then replaces either one. A
    // broken bruno.json leaves "Untitled" and does not lead to opencollection.yml.
    std::string collectionName(const fs::path& directory) {
        std::string name = "Untitled";
        std::error_code error;
        if (fs::exists(directory / "bruno.json", error) && staysInside(directory / "bruno.json")) {
            try {
                const std::string text = readText(directory / "bruno.json");
                NestingGuard::checkJson(text);
                const nlohmann::json json = nlohmann::json::parse(text);
                if (!json.is_object()) {
                    throw ImportTypeError("bruno.json must hold a JSON object");
                }
                const auto it = json.find("name");
                if (it != json.end() && !it->is_null()) {
                    if (!it->is_string()) {
                        throw ImportTypeError("\"name\" in bruno.json must be a text");
                    }
                    name = it->get<std::string>();
                }
            } catch (const std::exception& e) {
                warning("Failed to read bruno.json: " + std::string(e.what()));
                name = "Untitled";
            }
        } else if (fs::exists(directory / "opencollection.yml", error) &&
                   staysInside(directory / "opencollection.yml")) {
            try {
                BrunoCollectionConfig config =
                    BrunoYamlParser::parseCollectionConfig(readYamlText(directory / "opencollection.yml"));
                name = config.name.value_or("Untitled");
                m_data.scripts = std::move(config.scripts);
            } catch (const std::exception& e) {
                warning("Failed to read opencollection.yml: " + std::string(e.what()));
                name = "Untitled";
            }
        }
        if (fs::exists(directory / "collection.bru", error) && staysInside(directory / "collection.bru")) {
            try {
                BruBlockMap blocks = BruFileParser::parse(readText(directory / "collection.bru"));
                if (const BruDictionary* meta = BruFileParser::dictionaryBlock(blocks, "meta")) {
                    if (const std::string* metaName = meta->find("name")) {
                        name = *metaName;
                    }
                }
                m_data.auth = BruFileParser::scopeAuth(blocks, m_data.issues);
                std::vector<ParsedScript> scripts = BruFileParser::scripts(blocks);
                // Appended, since opencollection.yml may already have supplied scripts; those stay
                // first.
                m_data.scripts.insert(m_data.scripts.end(), scripts.begin(), scripts.end());
                if (const BruDictionary* vars = BruFileParser::dictionaryBlock(blocks, "vars:pre-request")) {
                    for (const auto& [key, value] : vars->entries) {
                        m_data.collectionVariables.push_back(ParsedVariable{key, value, false, !vars->isDisabled(key)});
                    }
                }
            } catch (const std::exception& e) {
                warning("Failed to read collection.bru: " + std::string(e.what()));
            }
        }
        return name;
    }

    // Depth-first and pre-order like a recursive walk, but on an explicit stack: the depth of a
    // directory tree (and of a tree that links back into itself) is the input's to choose.
    // Every directory below the collection is the user's folder, named by its folder file or else by
    // the directory itself; it is delivered when it holds a request at any depth, so a folder that holds
    // only folders keeps its place in the tree.
    void walk(const fs::path& root) {
        struct Task {
            fs::path directory;
            std::string directoryName;
            std::optional<std::size_t> parentNode; // the enclosing directory's node; none at the root
            bool environments = false;
            bool isRoot = false;
        };
        // Grows during the walk, so tasks refer to a parent by index; a pointer would dangle after
        // a reallocation.
        std::vector<DirectoryNode> nodes;
        std::vector<Task> stack{{root, std::string(), std::nullopt, false, true}};
        while (!stack.empty()) {
            Task task = std::move(stack.back());
            stack.pop_back();
            if (task.environments) {
                // Kept apart from the walked directories, so a directory reached both as
                // "environments" and under another name through a link is read once in each role.
                if (m_environmentDirectories.insert(identity(task.directory)).second) {
                    readEnvironments(task.directory);
                }
                continue;
            }
            if (!m_walkedDirectories.insert(identity(task.directory)).second) {
                continue; // reached again through a link: never walk a directory twice
            }
            const std::vector<Entry> entries = entriesInside(task.directory);
            std::optional<AuthSetting> auth;
            std::vector<ParsedScript> scripts;
            std::optional<int> sequence;
            // Runs for the root too, but there only the requests are used; the collection's own
            // settings came from collectionName.
            const std::optional<std::string> folderName = readFolderFile(entries, auth, scripts, sequence);
            std::vector<ParsedRequest> requests = readRequests(entries);
            std::optional<std::size_t> node;
            if (task.isRoot) {
                // The root gets no node, so directories directly below it have no parent and
                // become top-level folders.
                std::move(requests.begin(), requests.end(), std::back_inserter(m_data.requests));
            } else {
                node = nodes.size();
                // A blank name counts as no name, and the directory's own name is used.
                const bool named = folderName && !trimWhitespace(*folderName).empty();
                nodes.push_back({named ? *folderName : task.directoryName, task.parentNode, std::move(requests), false,
                                 std::nullopt, auth, std::move(scripts), sequence});
            }
            // Pushed in reverse because the stack hands out the last one first: with a and b, b is
            // pushed before a, so a and all below it are finished before b is started.
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                if (!it->isDirectory || it->name == "node_modules" || it->name == ".git") {
                    continue;
                }
                // At any depth, a directory of this name is read for environment files and is no
                // folder itself; directories inside it are not entered.
                const bool environments = it->name == "environments";
                stack.push_back({it->path, it->name, node, environments, false});
            }
        }
        deliverFolders(std::move(nodes));
    }

    // parent is an index into the same vector and is smaller than the node's own; folderIndex is
    // an index into m_data.folders and is set only when the node is delivered.
    struct DirectoryNode {
        std::string name;
        std::optional<std::size_t> parent;
        std::vector<ParsedRequest> requests;
        bool holdsRequest = false;
        std::optional<std::size_t> folderIndex = std::nullopt;
        std::optional<AuthSetting> auth = std::nullopt;
        std::vector<ParsedScript> scripts = {};
        std::optional<int> sequence = std::nullopt;
    };

    // Nodes come in pre-order, so every parent stands before its children: one backward pass marks the
    // directories that hold a request somewhere below them, one forward pass delivers them. Folders beside
    // each other are ordered by their folder file's "seq"; those without one follow, in directory order.
    void deliverFolders(std::vector<DirectoryNode> nodes) {
        // The test lowers i after comparing, so the loop also handles index 0 and an empty vector
        // without wrapping. With a request only in a/b/c, c marks b and then b marks a.
        for (std::size_t i = nodes.size(); i-- > 0;) {
            DirectoryNode& node = nodes[i];
            node.holdsRequest = node.holdsRequest || !node.requests.empty();
            if (node.holdsRequest && node.parent) {
                nodes[*node.parent].holdsRequest = true;
            }
        }
        std::map<std::optional<std::size_t>, std::vector<std::size_t>> siblings; // delivered folders by parent node
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            DirectoryNode& node = nodes[i];
            if (!node.holdsRequest) {
                continue;
            }
            node.folderIndex = m_data.folders.size();
            // The name is copied rather than moved, because children delivered later read it as
            // their parentName.
            ParsedFolder folder{node.name, std::nullopt, std::move(node.requests), std::nullopt, node.auth, 0,
                                std::move(node.scripts)};
            // The parent was marked by this node and stands earlier, so its folderIndex is already
            // set.
            if (node.parent) {
                const DirectoryNode& parent = nodes[*node.parent];
                folder.parentName = parent.name;
                folder.parentIndex = parent.folderIndex;
            }
            m_data.folders.push_back(std::move(folder));
            siblings[node.parent].push_back(i);
        }
        for (auto& [parent, children] : siblings) {
            std::stable_sort(children.begin(), children.end(), [&nodes](std::size_t a, std::size_t b) {
                const std::optional<int>& left = nodes[a].sequence;
                const std::optional<int>& right = nodes[b].sequence;
                // A number goes before none, and two without one count as equal, so they keep
                // their order. With seq none, 2 and 1 for a, b and c, the order is c, b, a.
                return left && (!right || *left < *right);
            });
            for (std::size_t place = 0; place < children.size(); ++place) {
                // Only sortOrder changes and the folders stay where they are; moving them would
                // break the parentIndex values already stored.
                m_data.folders[*nodes[children[place]].folderIndex].sortOrder = static_cast<int>(place);
            }
        }
    }

    // The folder's name, authentication and scripts from its folder file.
    std::optional<std::string> readFolderFile(const std::vector<Entry>& entries, std::optional<AuthSetting>& auth,
                                              std::vector<ParsedScript>& scripts, std::optional<int>& sequence) {
        std::optional<std::string> folderName;
        for (const Entry& entry : entries) {
            if (!entry.isFile || (entry.name != "folder.bru" && entry.name != "folder.yml")) {
                continue;
            }
            try {
                // The file listed later decides, even when it names nothing.
                if (entry.name == "folder.bru") {
                    BruBlockMap blocks = BruFileParser::parse(readText(entry.path));
                    const BruDictionary* meta = BruFileParser::dictionaryBlock(blocks, "meta");
                    const std::string* name = meta != nullptr ? meta->find("name") : nullptr;
                    folderName = name != nullptr ? std::optional<std::string>(*name) : std::nullopt;
                    const std::string* seq = meta != nullptr ? meta->find("seq") : nullptr;
                    sequence = seq != nullptr ? wholeNumber(*seq) : std::nullopt;
                    auth = BruFileParser::scopeAuth(blocks, m_data.issues);
                    scripts = BruFileParser::scripts(blocks);
                } else {
                    BrunoCollectionConfig config = BrunoYamlParser::parseCollectionConfig(readYamlText(entry.path));
                    folderName = std::move(config.name);
                    scripts = std::move(config.scripts);
                    sequence = config.sequence;
                }
            } catch (const std::exception& e) {
                // The folder itself survives: without a name it is called after its directory.
                error("Failed to parse " + entry.name + ": " + e.what());
            }
        }
        return folderName;
    }

    std::vector<ParsedRequest> readRequests(const std::vector<Entry>& entries) {
        std::vector<ParsedRequest> requests;
        for (const Entry& entry : entries) {
            if (!entry.isFile || isSpecialFile(entry.name)) {
                continue;
            }
            const bool bru = endsWith(entry.name, ".bru");
            if (!bru && !isYamlName(entry.name)) {
                continue;
            }
            try {
                const std::string text = bru ? readText(entry.path) : readYamlText(entry.path);
                // Collected apart and added only after the parse succeeds: a file that throws
                // leaves one issue, not its partial notes as well.
                std::vector<ImportIssue> issues;
                requests.push_back(bru ? BruFileParser::parseRequest(text, &issues)
                                       : BrunoYamlParser::parseRequest(text, &issues));
                m_data.issues.insert(m_data.issues.end(), issues.begin(), issues.end());
            } catch (const UnsupportedRequestError& e) {
                warning("Skipped " + displayPath(entry.path) + ": " + e.what());
            } catch (const std::exception& e) {
                error("Failed to parse " + displayPath(entry.path) + ": " + e.what());
            }
        }
        return requests;
    }

    // Takes only the files directly in the directory. One that fails becomes an error, and the
    // rest are still read.
    void readEnvironments(const fs::path& directory) {
        for (const Entry& entry : entriesInside(directory)) {
            const bool bru = endsWith(entry.name, ".bru");
            if (!entry.isFile || (!bru && !isYamlName(entry.name))) {
                continue;
            }
            try {
                const std::string text = bru ? readText(entry.path) : readYamlText(entry.path);
                const std::string fallback = withoutExtension(entry.name);
                m_data.environments.push_back(bru ? BruFileParser::parseEnvironment(text, fallback)
                                                  : BrunoYamlParser::parseEnvironment(text, fallback));
            } catch (const std::exception& e) {
                error("Failed to parse environment " + displayPath(entry.path) + ": " + e.what());
            }
        }
    }

    // A symbolic link is followed only when its target lies inside the collection directory: a shared
    // collection must not make the import read the rest of the disk. Others are skipped with a warning.
    bool staysInside(const fs::path& path) {
        std::error_code error;
        // Only the last part of the path is tested here; directories reached through links were
        // tested by entriesInside before the walk entered them.
        if (!fs::is_symlink(path, error)) {
            return true;
        }
        const fs::path target = fs::canonical(path, error);
        if (error) {
            return false; // a broken link leads nowhere
        }
        if (isInside(target, m_root)) {
            return true;
        }
        // The set keeps the warning single: a linked bruno.json is tested in collectionName and
        // again when the walk lists the root.
        if (m_skippedLinks.insert(path.string()).second) {
            warning("Skipped " + displayPath(path) + ": it links to a place outside the collection directory");
        }
        return false;
    }

    // Broken links are neither file nor directory, so they pass this filter without a warning;
    // callers skip them by those two flags.
    std::vector<Entry> entriesInside(const fs::path& directory) {
        std::vector<Entry> entries = listDirectory(directory);
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [this](const Entry& entry) {
                                         return entry.isLink && (entry.isDirectory || entry.isFile) &&
                                                !staysInside(entry.path);
                                     }),
                      entries.end());
        return entries;
    }

    void warning(std::string message) { m_data.issues.push_back(ImportIssue::warning(std::move(message))); }
    // A local std::error_code named error hides this method, as in collectionName and staysInside,
    // which call only warning.
    void error(std::string message) { m_data.issues.push_back(ImportIssue::error(std::move(message))); }

    fs::path m_root;
    ParsedData m_data;
    // Holds identity strings, so two links to one directory count as the same.
    std::set<std::string> m_walkedDirectories;
    // Holds paths as written, not targets, so two links to one outside place are each reported.
    std::set<std::string> m_skippedLinks;
    std::set<std::string> m_environmentDirectories;
};

// A file with another ending gives neither request nor issue. The result is named after the
// request, or "Untitled" when there is none.
ParsedData parseSingleFile(const fs::path& path) {
    ParsedData data;
    const std::string name = path.filename().string();
    try {
        if (endsWith(name, ".bru")) {
            data.requests.push_back(BruFileParser::parseRequest(readText(path), &data.issues));
        } else if (isYamlName(name)) {
            data.requests.push_back(BrunoYamlParser::parseRequest(readYamlText(path), &data.issues));
        }
    } catch (const UnsupportedRequestError& e) {
        data.issues.push_back(ImportIssue::warning("Skipped " + displayPath(path) + ": " + e.what()));
    } catch (const std::exception& e) {
        data.issues.push_back(ImportIssue::error("Failed to parse file: " + std::string(e.what())));
    }
    data.name = data.requests.empty() ? "Untitled" : data.requests.front().name;
    return data;
}

} // namespace

// Both sources take the same route: parse looks at the path and the file endings, not at the
// source.
bool BrunoParser::canParse(ImportSource source) const {
    return source == ImportSource::brunoLegacy || source == ImportSource::brunoV3;
}

ParsedData BrunoParser::parse(const std::string& path) const {
    std::error_code error;
    // Follows links. A failed query gives a type that is neither directory nor regular file, so it
    // ends in the exception below, as do devices and the like.
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) {
        // A fresh reader for each call, since its state must not carry over into the next import.
        return CollectionReader().read(path);
    }
    if (fs::is_regular_file(status)) {
        return parseSingleFile(path);
    }
    throw ImportParseException("Path does not exist: " + path);
}

} // namespace vantiro
