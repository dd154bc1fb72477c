#pragma once

#include "services/http_service.h"

#include <functional>
#include <string>

namespace vantiro {

// The authentication step of a send from the editor: adds the headers of the enclosing folders and
// collection and the effective authentication to the request, then hands it on. Settings and tokens
// are read and written on the UI thread; fetching or refreshing an OAuth 2.0 token runs on a worker
// thread, and the send continues on the UI thread when it is done.
namespace request_auth_step {

using Send = std::function<void(HttpService::Request)>;
using Fail = std::function<void(const std::string& reason)>;

// Calls exactly one of `send` and `fail`, on the UI thread (maybe before returning); the request's
// current version supplies its own setting and owns a token fetched for it.
void run(HttpService::Request request, const std::string& requestId, Send send, Fail fail);

} // namespace request_auth_step
} // namespace vantiro
