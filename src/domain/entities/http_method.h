#pragma once

#include <array>
#include <string_view>

namespace vantiro {

// The request methods Vantiro can send, in menu order. Stored and sent by value ("GET"); the
// JSON forms of records use the member name ("get"). `delete` is a C++ keyword, hence `delete_`
// (its name is still "delete").
enum class HttpMethod { get, post, put, patch, delete_, head, options, connect, trace };

inline constexpr std::array<HttpMethod, 9> kAllHttpMethods = {
    HttpMethod::get,  HttpMethod::post,    HttpMethod::put,     HttpMethod::patch, HttpMethod::delete_,
    HttpMethod::head, HttpMethod::options, HttpMethod::connect, HttpMethod::trace,
};

// "GET", "POST", ...: the stored and sent text.
std::string_view toValue(HttpMethod method);

// "get", "post", ..., "delete": the member name used in JSON forms.
std::string_view toName(HttpMethod method);

// The method whose value equals the text in upper case ("get", "Get" and "GET" all give get).
// Throws std::invalid_argument: Invalid HTTP method: "<text>". Valid methods are: GET, POST, ...
HttpMethod httpMethodFromString(std::string_view text);

// The method with exactly this member name, as written by the JSON forms. Throws
// std::invalid_argument when there is none.
HttpMethod httpMethodFromName(std::string_view name);

} // namespace vantiro
