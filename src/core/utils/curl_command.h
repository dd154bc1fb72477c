#pragma once

#include "core/utils/header_list.h"

#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// One part of a multipart form as curl's -F describes it: a text value, or a file to send (isFile, the value
// being its path) with the type and file name the command gave it, if any.
struct CurlFormField {
    std::string name;
    std::string value;
    bool isFile = false;
    std::string contentType;
    std::string fileName;

    bool operator==(const CurlFormField&) const = default;
};

// A request as a curl command describes it, in plain values: what pasting a command fills in, and what copying a
// request prints.
struct CurlCommand {
    std::string method = "GET";
    std::string url;
    // In the order given; -u, -A, -e, -b and --oauth2-bearer have already become the headers they stand for.
    HeaderList headers;
    // The data of -d and its kin, joined as curl joins them; absent without data.
    std::optional<std::string> body;
    // -F fields; a command has either these or a body.
    std::vector<CurlFormField> form;
    // --data-binary @path alone: the file's bytes are the body, sent as they are.
    std::optional<std::string> bodyFile;
    bool followRedirects = false;
    // Options read but not carried over (TLS, proxies, time limits, data from files...), as they were written
    // but without their values, which may hold secrets.
    std::vector<std::string> ignored;

    bool operator==(const CurlCommand&) const = default;
};

} // namespace vantiro
