/*
 * Clears NUL characters out of parsed import data in place, before the data is used further. Names
 * of the collection, folders and environments are repaired, because their contents hang on them,
 * while a request, script or variable that holds a NUL is dropped whole. Each such repair or drop
 * adds an error issue, except for a folder's parent name. Messages show a NUL in escaped form, so
 * the issues themselves stay free of it.
 */
#include "imports/core/nul_character_filter.h"

#include <algorithm>
#include <optional>

namespace vantiro {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

bool hasNul(std::string_view text) {
    // The search is for a single char: the literal "\0" passed as a C string would count as empty
    // and match every text.
    return text.find('\0') != std::string_view::npos;
}

std::string inQuotes(std::string_view text) {
    return "\"" + NulCharacterFilter::visible(text) + "\"";
}

// Which text of the request holds a NUL, or nothing.
std::optional<std::string> nulField(const ParsedRequest& request) {
    // The first hit decides the wording, so a request with a NUL in both URL and body is reported
    // for its URL only.
    if (hasNul(request.name)) {
        return "name";
    }
    if (hasNul(request.method)) {
        return "method";
    }
    if (hasNul(request.url)) {
        return "URL";
    }
    if (request.body && hasNul(*request.body)) {
        return "body";
    }
    if (request.bodyType && hasNul(*request.bodyType)) {
        return "body type";
    }
    for (const ParsedHeader& header : request.headers) {
        // A NUL in the value is also reported under the header's key, which tells the user where
        // to look.
        if (hasNul(header.key) || hasNul(header.value)) {
            return "header " + inQuotes(header.key);
        }
    }
    for (const ParsedScript& script : request.scripts) {
        // One affected script is enough to drop the whole request, unlike scripts of a collection
        // or folder, which are dropped singly.
        if (hasNul(script.type) || hasNul(script.code)) {
            return "script";
        }
    }
    return std::nullopt;
}

// Each NUL becomes the three bytes of the replacement character, so "a", NUL, "b" grows from 3
// bytes to 5.
void replaceNul(std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\0') {
            out.append(kReplacement);
        } else {
            out += c;
        }
    }
    text = std::move(out);
}

// Holds the data by reference and collects new issues apart from it; made for one run only, as a
// second run would append the collected issues again.
class Filter {
public:
    explicit Filter(ParsedData& data) : m_data(data) {}

    void run() {
        // Only issues already present need escaping here; those added below are built from escaped
        // text.
        for (ImportIssue& issue : m_data.issues) {
            if (hasNul(issue.message)) {
                issue.message = NulCharacterFilter::visible(issue.message);
            }
        }
        if (hasNul(m_data.name)) {
            // The message must be built before the replacement, or it would show the replacement
            // character instead of where the NUL stood.
            error("The collection name " + inQuotes(m_data.name) + " contains a NUL character");
            replaceNul(m_data.name);
        }
        filterRequests(m_data.requests, std::nullopt);
        // The name is already repaired here, so script messages quote it with the replacement
        // character.
        filterScripts(m_data.scripts, "collection " + inQuotes(m_data.name));
        for (ParsedFolder& folder : m_data.folders) {
            if (hasNul(folder.name)) {
                error("The folder name " + inQuotes(folder.name) + " contains a NUL character");
                replaceNul(folder.name);
            }
            // The parent name gets the same replacement as the folder names, so a reference that
            // matched its folder before still matches afterwards.
            if (folder.parentName && hasNul(*folder.parentName)) {
                replaceNul(*folder.parentName); // reported with the folder of that name
            }
            filterRequests(folder.requests, folder.name);
            filterScripts(folder.scripts, "folder " + inQuotes(folder.name));
        }
        for (ParsedEnvironment& environment : m_data.environments) {
            if (hasNul(environment.name)) {
                error("The environment name " + inQuotes(environment.name) + " contains a NUL character");
                replaceNul(environment.name);
            }
            auto& variables = environment.variables;
            // The predicate has a side effect, which works because remove_if calls it exactly once
            // per element: one error for each dropped variable.
            variables.erase(std::remove_if(variables.begin(), variables.end(),
                                           [&](const ParsedVariable& variable) {
                                               const bool inKey = hasNul(variable.key);
                                               if (!inKey && !hasNul(variable.value)) {
                                                   return false;
                                               }
                                               // When key and value both hold a NUL, the message
                                               // names the key.
                                               error("Variable " + inQuotes(variable.key) + " of environment " +
                                                     inQuotes(environment.name) + " was not imported: its " +
                                                     (inKey ? "key" : "value") + " contains a NUL character");
                                               return true;
                                           }),
                            variables.end());
        }
        // Appended last, so issues that were already there keep their place in front.
        m_data.issues.insert(m_data.issues.end(), m_issues.begin(), m_issues.end());
    }

private:
    void filterRequests(std::vector<ParsedRequest>& requests, const std::optional<std::string>& folder) {
        requests.erase(std::remove_if(requests.begin(), requests.end(),
                                      [&](const ParsedRequest& request) {
                                          // Doubles as the test and the message text: an empty
                                          // optional keeps the request, otherwise it names the
                                          // offending part.
                                          const std::optional<std::string> field = nulField(request);
                                          if (!field) {
                                              return false;
                                          }
                                          error("Request " + inQuotes(request.name) +
                                                (folder ? " in folder " + inQuotes(*folder) : std::string()) +
                                                " was not imported: its " + *field + " contains a NUL character");
                                          return true;
                                      }),
                       requests.end());
    }

    // A script is code: one with a NUL character in it is left out whole rather than changed.
    void filterScripts(std::vector<ParsedScript>& scripts, const std::string& owner) {
        scripts.erase(std::remove_if(scripts.begin(), scripts.end(),
                                     [&](const ParsedScript& script) {
                                         if (!hasNul(script.type) && !hasNul(script.code)) {
                                             return false;
                                         }
                                         error("A " + NulCharacterFilter::visible(script.type) + " script of " + owner +
                                               " was not imported: it contains a NUL character");
                                         return true;
                                     }),
                      scripts.end());
    }

    void error(std::string message) { m_issues.push_back(ImportIssue::error(std::move(message))); }

    ParsedData& m_data;
    std::vector<ImportIssue> m_issues;
};

} // namespace

void NulCharacterFilter::apply(ParsedData& data) {
    Filter(data).run();
}

// Writes each NUL as a backslash and a zero, so "a", NUL, "b" becomes the four characters a\0b.
// This is for display only: text that already contained a backslash and a zero looks the same, so
// the result cannot be turned back.
std::string NulCharacterFilter::visible(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\0') {
            out.append("\\0");
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace vantiro
