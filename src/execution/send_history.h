#pragma once

#include "core/utils/variable_resolver.h"
#include "domain/entities/request_log.h"
#include "services/http_service.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

class CollectionVariableRepository;
class EnvironmentRepository;
class GlobalVariableRepository;
class HistoryWriter;
struct SendOutcome;

// Turns one send into the record its history keeps: the request as it went out, the response, both bodies cut to
// a cap and every secret value masked. Pure, so it runs on whichever thread sent and tests need no database.
namespace send_history {

// The most bytes of each body a record keeps.
inline constexpr std::size_t kBodyCap = std::size_t{1} << 20;
// Secrets this short are masked in what was sent but not in the response: "1" or "ok" would blank out every
// occurrence in a body the user wants to read, and such a value protects nothing anyway.
inline constexpr std::size_t kShortestMaskedInResponse = 4;
// Sends each request keeps when the user has not chosen.
inline constexpr int kDefaultKeepPerRequest = 100;

// Who sent what.
struct Origin {
    std::string requestId;
    std::optional<std::string> versionId;
    std::string workspaceId;
    bool fromRunner = false;
};

// `text` with every occurrence of each secret (and of its form-encoded spelling) replaced by the mask; secrets
// shorter than `shortest` are left alone.
[[nodiscard]] std::string masked(std::string text, const std::vector<std::string>& secrets, std::size_t shortest = 1);

// The record of a send. `request` is the request as the pipeline sent it (placeholders unresolved) and `variables`
// what they resolved to; the response's record of what went on the wire is preferred where it exists. `secrets`
// are the values that never reach the record in the clear.
[[nodiscard]] RequestLog makeLog(const Origin& origin, const HttpService::Request& request,
                                 const VariableResolver::Variables& variables, const HttpResponse& response,
                                 const std::vector<std::string>& secrets, DateTime at);

// Builds the record of a pipeline's send (its auth step's secrets masked too) and hands it to the writer; the time
// is when the send started. Costs the calling thread the masking and copying of at most a capped body each way.
void record(HistoryWriter& writer, const Origin& origin, const SendOutcome& outcome,
            const VariableResolver::Variables& variables, std::vector<std::string> secrets, int keepPerRequest);

// The values of the workspace's secret variables a send can see: the environment's (when one is given), the
// collection's and the globals.
[[nodiscard]] std::vector<std::string> secretValues(EnvironmentRepository& environments,
                                                    CollectionVariableRepository& collectionVariables,
                                                    GlobalVariableRepository& globals, const std::string& workspaceId,
                                                    const std::optional<std::string>& environmentId,
                                                    const std::string& collectionId);

} // namespace send_history
} // namespace vantiro
