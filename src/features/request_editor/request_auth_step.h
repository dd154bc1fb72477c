#pragma once

#include "execution/send_pipeline.h"

#include <string>

namespace vantiro {

// The authentication step of a send from the editor: adds the headers of the enclosing folders and
// collection and the effective authentication to the request. Settings and the kept OAuth 2.0 token
// are read on the UI thread when the send starts; the step itself runs in the send pipeline on its
// worker, after the pre-request scripts, so a token a script fetched fills the fields. Fetching or
// refreshing an OAuth 2.0 token happens there too, and a new token is stored back on the UI thread.
namespace request_auth_step {

// The step for the request's current version; empty for a request that is not saved in a collection.
[[nodiscard]] SendPipeline::AuthStep prepare(const std::string& requestId);

} // namespace request_auth_step
} // namespace vantiro
