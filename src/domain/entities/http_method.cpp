/*
 * Maps request methods to two fixed texts, the upper-case value and the member name, and back.
 * Both lookups walk kAllHttpMethods and compare against toValue or toName, so the two switches are
 * the single source of the texts. A new method needs its place in the enumeration, the array and
 * both switches; left out of the array, it could not be found from text.
 */
#include "domain/entities/http_method.h"

#include "domain/entities/enum_text.h"

#include <stdexcept>
#include <string>

namespace vantiro {

std::string_view toValue(HttpMethod method) {
    switch (method) {
    case HttpMethod::get:
        return "GET";
    case HttpMethod::post:
        return "POST";
    case HttpMethod::put:
        return "PUT";
    case HttpMethod::patch:
        return "PATCH";
    case HttpMethod::delete_:
        return "DELETE";
    case HttpMethod::head:
        return "HEAD";
    case HttpMethod::options:
        return "OPTIONS";
    case HttpMethod::connect:
        return "CONNECT";
    case HttpMethod::trace:
        return "TRACE";
    }
    // Reached only by a number cast to HttpMethod that matches no enumerator. The views returned
    // above point to string literals, so they stay valid for the whole run.
    throw std::invalid_argument("Invalid HTTP method value");
}

std::string_view toName(HttpMethod method) {
    switch (method) {
    case HttpMethod::get:
        return "get";
    case HttpMethod::post:
        return "post";
    case HttpMethod::put:
        return "put";
    case HttpMethod::patch:
        return "patch";
    case HttpMethod::delete_:
        return "delete";
    case HttpMethod::head:
        return "head";
    case HttpMethod::options:
        return "options";
    case HttpMethod::connect:
        return "connect";
    case HttpMethod::trace:
        return "trace";
    }
    throw std::invalid_argument("Invalid HTTP method value");
}

HttpMethod httpMethodFromString(std::string_view text) {
    // The text is not trimmed, so " get" fails; the message below quotes it as given, not in upper
    // case.
    const std::string upper = enum_text::asciiUpper(text);
    for (HttpMethod method : kAllHttpMethods) {
        if (toValue(method) == upper) {
            return method;
        }
    }
    std::string message = "Invalid HTTP method: \"" + std::string(text) + "\". Valid methods are: ";
    for (std::size_t i = 0; i < kAllHttpMethods.size(); ++i) {
        if (i > 0) {
            message += ", ";
        }
        message += toValue(kAllHttpMethods[i]);
    }
    throw std::invalid_argument(message);
}

HttpMethod httpMethodFromName(std::string_view name) {
    for (HttpMethod method : kAllHttpMethods) {
        // Case counts here: "delete" gives delete_, while "DELETE" and "delete_" both throw.
        if (toName(method) == name) {
            return method;
        }
    }
    throw std::invalid_argument("Invalid HTTP method name: \"" + std::string(name) + "\"");
}

} // namespace vantiro
