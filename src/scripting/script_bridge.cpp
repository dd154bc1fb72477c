/*
 * Translates between the Qt values a script engine passes and the standard C++ types of the run
 * context. A caller brackets each script with begin and end; between them the methods read and
 * write the request, response, variables, cookies and report through the one context pointer,
 * which the bridge borrows and doesn't own. Without a context, getters fall back to empty or
 * default values and setters leave everything alone. Two atomic flags are the state meant to be
 * touched from another thread: one wakes a sleeping script, the other is handed to a script's own
 * request so it can be cancelled.
 */
#include "scripting/script_bridge.h"

#include "core/utils/http_reason_phrase.h"
#include "services/cookie_jar.h"

#include <QJsonDocument>
#include <QThread>

#include <chrono>

#include <algorithm>
#include <stdexcept>

namespace vantiro {
namespace {

// Header names compare without regard to letter case. The four-iterator std::equal also returns
// false for different lengths, so "Accept" doesn't match "Accept-Language". The cast to unsigned
// char matters because std::tolower is undefined for negative char values, which bytes outside
// ASCII can be.
bool sameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) ==
                                                  std::tolower(static_cast<unsigned char>(y)); });
}

// A list of pairs, not a map, because a map would lose the order and merge repeated names such as
// Set-Cookie.
QVariantList headerList(const HeaderList& headers) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(headers.size()));
    for (const auto& [name, value] : headers) {
        // The inner list is pushed as a single element, which keeps name and value together as a
        // pair.
        list.push_back(QVariantList{QString::fromStdString(name), QString::fromStdString(value)});
    }
    return list;
}

// These numbers are the contract with the script side, so they must not be renumbered on their
// own. 3 is the global scope; another number gives nullopt, which the callers treat as they do a
// missing context.
std::optional<VariableScope> scopeOf(int scope) {
    switch (scope) {
    case 0:
        return VariableScope::runtime;
    case 1:
        return VariableScope::environment;
    case 2:
        return VariableScope::collection;
    case 3:
        return VariableScope::global;
    default:
        return std::nullopt;
    }
}

} // namespace

ScriptBridge::ScriptBridge(QObject* parent) : QObject(parent) {}

// The context must outlive the script, up to the call to end().
void ScriptBridge::begin(ScriptRunContext* context, const QString& scriptName) {
    m_context = context;
    m_scriptName = scriptName;
    // Both flags are cleared for each script; otherwise an interrupt that ended one script would
    // cut short the sleeps and requests of the next.
    m_interrupted.store(false);
    m_sendCancelled->store(false);
}

void ScriptBridge::end() {
    m_context = nullptr;
}

QString ScriptBridge::requestName() const {
    return m_context ? QString::fromStdString(m_context->requestName) : QString();
}

QString ScriptBridge::requestId() const {
    return m_context ? QString::fromStdString(m_context->requestId) : QString();
}

QString ScriptBridge::requestUrl() const {
    return m_context ? QString::fromStdString(m_context->request.url) : QString();
}

void ScriptBridge::setRequestUrl(const QString& url) {
    if (m_context) {
        m_context->request.url = url.toStdString();
    }
}

// Upper case on reading as well as on writing, so scripts see "GET" even when the request holds
// "get".
QString ScriptBridge::requestMethod() const {
    return m_context ? QString::fromStdString(m_context->request.method).toUpper() : QString();
}

void ScriptBridge::setRequestMethod(const QString& method) {
    if (m_context) {
        m_context->request.method = method.toUpper().toStdString();
    }
}

QVariantList ScriptBridge::requestHeaders() const {
    return m_context ? headerList(m_context->request.headers) : QVariantList();
}

// The first match keeps its position and its spelling, and later matches are removed. With A: 1,
// x-id: 2, B: 3, X-ID: 4, setting "X-Id" to 9 leaves A: 1, x-id: 9, B: 3. An empty name is
// ignored.
void ScriptBridge::setRequestHeader(const QString& name, const QString& value) {
    if (!m_context || name.isEmpty()) {
        return;
    }
    HeaderList& headers = m_context->request.headers;
    const std::string key = name.toStdString();
    auto first = std::find_if(headers.begin(), headers.end(), [&key](const auto& h) { return sameName(h.first, key); });
    if (first == headers.end()) {
        headers.emplace_back(key, value.toStdString());
        return;
    }
    first->second = value.toStdString();
    // The search starts after the first match, so the value just written survives.
    headers.erase(std::remove_if(std::next(first), headers.end(), [&key](const auto& h) { return sameName(h.first, key); }),
                  headers.end());
}

void ScriptBridge::deleteRequestHeader(const QString& name) {
    if (!m_context) {
        return;
    }
    HeaderList& headers = m_context->request.headers;
    const std::string key = name.toStdString();
    headers.erase(std::remove_if(headers.begin(), headers.end(), [&key](const auto& h) { return sameName(h.first, key); }),
                  headers.end());
}

void ScriptBridge::setRequestHeaders(const QVariantList& headers) {
    if (!m_context) {
        return;
    }
    // The new list is built in full before it replaces the old one. Entries that aren't a pair, or
    // whose name is empty, are skipped without an error, and an empty list clears all headers.
    HeaderList list;
    for (const QVariant& header : headers) {
        const QVariantList pair = header.toList();
        if (pair.size() == 2 && !pair[0].toString().isEmpty()) {
            list.emplace_back(pair[0].toString().toStdString(), pair[1].toString().toStdString());
        }
    }
    m_context->request.headers = std::move(list);
}

// An invalid QVariant means no body, which keeps it distinct from a body that is an empty string.
QVariant ScriptBridge::requestBody() const {
    if (!m_context || !m_context->request.body) {
        return {};
    }
    return QString::fromStdString(*m_context->request.body);
}

void ScriptBridge::setRequestBody(const QString& body) {
    if (!m_context) {
        return;
    }
    m_context->request.body = body.toStdString();
    // A body set on a request without one would not be sent under "none".
    if (m_context->request.bodyType.empty() || m_context->request.bodyType == "none") {
        // Only a request without a usable type gets one: {"a":1} parses and becomes "json", while
        // hello becomes "text". A type already set stays, even when the new body doesn't fit it.
        QJsonParseError error{};
        QJsonDocument::fromJson(body.toUtf8(), &error);
        m_context->request.bodyType = error.error == QJsonParseError::NoError ? "json" : "text";
    }
}

QString ScriptBridge::requestBodyType() const {
    return m_context ? QString::fromStdString(m_context->request.bodyType) : QString();
}

void ScriptBridge::setRequestBodyOf(const QString& type, const QVariant& body) {
    if (!m_context) {
        return;
    }
    // Unlike setRequestBody, the type is taken as given, with no look at the body, and it is set
    // even when the body is null.
    m_context->request.bodyType = type.toStdString();
    m_context->request.body =
        body.isNull() ? std::optional<std::string>() : std::optional<std::string>(body.toString().toStdString());
}

// Guards the response getters: it tests the context first, so they can dereference both once it
// returns true.
bool ScriptBridge::hasResponse() const {
    return m_context && m_context->response;
}

int ScriptBridge::status() const {
    return hasResponse() ? m_context->response->statusCode : 0;
}

QString ScriptBridge::statusText() const {
    return hasResponse() ? QString::fromUtf8(reasonPhrase(m_context->response->statusCode)) : QString();
}

QVariantList ScriptBridge::responseHeaders() const {
    return hasResponse() ? headerList(m_context->response->headers) : QVariantList();
}

QString ScriptBridge::responseBody() const {
    return hasResponse() && m_context->response->body ? QString::fromStdString(*m_context->response->body) : QString();
}

double ScriptBridge::responseTime() const {
    return hasResponse() ? static_cast<double>(m_context->response->durationMs) : 0.0;
}

// Length of the body as held, in bytes and not characters; 0 when there is no body. A double, like
// the response time, since script numbers are doubles.
double ScriptBridge::responseSize() const {
    return hasResponse() && m_context->response->body ? static_cast<double>(m_context->response->body->size()) : 0.0;
}

// Looks in the one scope named, whereas resolveVariable goes by what placeholders would see. A key
// that isn't there gives an invalid QVariant, not an empty string.
QVariant ScriptBridge::getVariable(int scope, const QString& key) const {
    const auto which = scopeOf(scope);
    if (!m_context || !which) {
        return {};
    }
    const auto value = m_context->variables.get(*which, key.toStdString());
    return value ? QVariant(QString::fromStdString(*value)) : QVariant();
}

QString ScriptBridge::setVariable(int scope, const QString& key, const QString& value) {
    const auto which = scopeOf(scope);
    if (!m_context || !which) {
        return QStringLiteral("Unknown variable scope");
    }
    // A refused value is returned as text, so the refusal doesn't have to travel as a C++
    // exception through the script engine's call.
    try {
        m_context->variables.set(*which, key.toStdString(), value.toStdString());
    } catch (const std::invalid_argument& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// False for an unknown scope or a missing context too, not just for what the scope itself reports.
bool ScriptBridge::unsetVariable(int scope, const QString& key) {
    const auto which = scopeOf(scope);
    return m_context && which && m_context->variables.unset(*which, key.toStdString());
}

QVariantMap ScriptBridge::variables(int scope) const {
    QVariantMap map;
    const auto which = scopeOf(scope);
    if (!m_context || !which) {
        return map;
    }
    // Works on a copy of the scope, so a script that edits the returned map changes no variable;
    // it has to call setVariable.
    VariableScopes::Values values;
    switch (*which) {
    case VariableScope::environment:
        values = m_context->variables.environment();
        break;
    case VariableScope::collection:
        values = m_context->variables.collection();
        break;
    case VariableScope::global:
        values = m_context->variables.globals();
        break;
    case VariableScope::runtime:
        values = m_context->variables.runtime();
        break;
    }
    for (const auto& [key, value] : values) {
        map.insert(QString::fromStdString(key), QString::fromStdString(value));
    }
    return map;
}

QVariantMap ScriptBridge::resolvedVariables() const {
    QVariantMap map;
    if (m_context) {
        for (const auto& [key, value] : m_context->variables.resolved()) {
            map.insert(QString::fromStdString(key), QString::fromStdString(value));
        }
    }
    return map;
}

QVariant ScriptBridge::resolveVariable(const QString& key) const {
    if (!m_context) {
        return {};
    }
    const auto value = m_context->variables.resolve(key.toStdString());
    return value ? QVariant(QString::fromStdString(*value)) : QVariant();
}

// Uses the same resolved values that resolvedVariables() returns, so variables set earlier in the
// script take part. Without a context the text comes back unchanged.
QString ScriptBridge::interpolate(const QString& text) const {
    if (!m_context) {
        return text;
    }
    return QString::fromStdString(VariableResolver::resolve(text.toStdString(), m_context->variables.resolved()));
}

QVariant ScriptBridge::environmentName() const {
    if (!m_context || !m_context->variables.environmentName()) {
        return {};
    }
    return QString::fromStdString(*m_context->variables.environmentName());
}

int ScriptBridge::iteration() const {
    return m_context ? m_context->variables.iteration().index : 0;
}

// The default is 1 where iteration() gives 0, so the pair still reads as the first of one
// iteration.
int ScriptBridge::iterationCount() const {
    return m_context ? m_context->variables.iteration().count : 1;
}

QVariantMap ScriptBridge::iterationData() const {
    QVariantMap map;
    if (m_context) {
        for (const auto& [key, value] : m_context->variables.iteration().data) {
            map.insert(QString::fromStdString(key), QString::fromStdString(value));
        }
    }
    return map;
}

void ScriptBridge::addTest(const QString& name, bool passed, const QString& message) {
    if (m_context) {
        // Each result carries the name given to begin(), which tells apart the tests of several
        // scripts reporting on one request.
        m_context->report.tests.push_back(
            TestResult{m_scriptName.toStdString(), name.toStdString(), passed, message.toStdString()});
    }
}

void ScriptBridge::log(int level, const QString& text, int line) {
    if (!m_context) {
        return;
    }
    // Clamping keeps the cast within the four levels: 7 is logged as an error and -1 as a plain
    // log line.
    const auto kind = static_cast<ConsoleEntry::Level>(std::clamp(level, 0, 3));
    m_context->report.console.push_back(ConsoleEntry{kind, text.toStdString(), m_scriptName.toStdString(),
                                                     line > 0 ? std::optional<int>(line) : std::nullopt});
}

void ScriptBridge::setNextRequest(const QVariant& name) {
    if (!m_context) {
        return;
    }
    // Null becomes an empty optional, which is not the same as an empty name. Each call overwrites
    // the one before, so the last call in a script counts.
    m_context->report.nextRequest =
        name.isNull() ? std::optional<std::string>() : std::optional<std::string>(name.toString().toStdString());
}

void ScriptBridge::sleep(int milliseconds) {
    // The watchdog interrupts a sleep that outlasts the time limit, and the engine then ends the script.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
    while (!m_interrupted.load() && std::chrono::steady_clock::now() < until) {
        // The step bounds how long an interrupt can go unnoticed to about 5 ms.
        QThread::msleep(5);
    }
}

QVariantMap ScriptBridge::sendRequest(const QVariantMap& request) {
    QVariantMap result;
    // The send function is optional in the context; where it is missing, the script gets an error
    // entry in the result, not an exception.
    if (!m_context || !m_context->send) {
        result.insert(QStringLiteral("error"), QStringLiteral("this script cannot send requests here"));
        return result;
    }
    HttpService::Request toSend;
    toSend.method = request.value(QStringLiteral("method")).toString().toUpper().toStdString();
    toSend.url = request.value(QStringLiteral("url")).toString().toStdString();
    for (const QVariant& header : request.value(QStringLiteral("headers")).toList()) {
        const QVariantList pair = header.toList();
        // The same rule as in setRequestHeaders: malformed pairs and empty names are dropped.
        if (pair.size() == 2 && !pair[0].toString().isEmpty()) {
            toSend.headers.emplace_back(pair[0].toString().toStdString(), pair[1].toString().toStdString());
        }
    }
    toSend.bodyType = request.value(QStringLiteral("bodyType")).toString().toStdString();
    // A null or absent body leaves the request without one, while an empty string is still set as
    // a body.
    if (const QVariant body = request.value(QStringLiteral("body")); !body.isNull() && body.isValid()) {
        toSend.body = body.toString().toStdString();
    }
    toSend.followRedirects = true;
    // The flag is shared, not copied, so interrupt() on the watchdog's thread reaches this request
    // while the call below blocks the script's thread.
    toSend.cancelFlag = m_sendCancelled;
    const HttpResponse response = m_context->send(std::move(toSend));
    // Status 0 means no response arrived, and the result then holds just "error". A 404 or 500 is
    // an ordinary response and goes on to the fields below.
    if (response.statusCode == 0) {
        result.insert(QStringLiteral("error"),
                      QString::fromStdString(response.failure ? response.failure->detail : std::string("no response")));
        return result;
    }
    result.insert(QStringLiteral("code"), response.statusCode);
    result.insert(QStringLiteral("reason"), QString::fromUtf8(reasonPhrase(response.statusCode)));
    result.insert(QStringLiteral("headers"), headerList(response.headers));
    result.insert(QStringLiteral("body"), response.body ? QString::fromStdString(*response.body) : QString());
    result.insert(QStringLiteral("time"), static_cast<double>(response.durationMs));
    // Taken from the bytes received, not from the length of the body as responseSize() does, so
    // the two can differ.
    result.insert(QStringLiteral("size"), static_cast<double>(response.receivedBytes));
    result.insert(QStringLiteral("url"), QString::fromStdString(response.effectiveUrl));
    return result;
}

QVariantList ScriptBridge::jarCookies() const {
    QVariantList list;
    if (!m_context || !m_context->request.cookieJar) {
        return list;
    }
    for (const Cookie& cookie : m_context->request.cookieJar->cookies()) {
        QVariantMap map;
        map.insert(QStringLiteral("name"), QString::fromStdString(cookie.name));
        map.insert(QStringLiteral("value"), QString::fromStdString(cookie.value));
        map.insert(QStringLiteral("domain"), QString::fromStdString(cookie.domain));
        // The script side speaks of hostOnly, the opposite of the jar's includeSubdomains;
        // setJarCookie turns it back.
        map.insert(QStringLiteral("hostOnly"), !cookie.includeSubdomains);
        map.insert(QStringLiteral("path"), QString::fromStdString(cookie.path));
        map.insert(QStringLiteral("secure"), cookie.secure);
        map.insert(QStringLiteral("httpOnly"), cookie.httpOnly);
        map.insert(QStringLiteral("expires"), static_cast<double>(cookie.expires));
        list.push_back(map);
    }
    return list;
}

bool ScriptBridge::setJarCookie(const QVariantMap& fields) {
    if (!m_context || !m_context->request.cookieJar) {
        return false;
    }
    Cookie cookie;
    cookie.name = fields.value(QStringLiteral("name")).toString().toStdString();
    cookie.value = fields.value(QStringLiteral("value")).toString().toStdString();
    cookie.domain = fields.value(QStringLiteral("domain")).toString().toStdString();
    // Left out, hostOnly counts as true, so a cookie reaches subdomains only when the script
    // passes false. A missing path becomes "/", and a missing expires becomes 0, a session cookie.
    cookie.includeSubdomains = !fields.value(QStringLiteral("hostOnly"), true).toBool();
    cookie.path = fields.value(QStringLiteral("path"), QStringLiteral("/")).toString().toStdString();
    cookie.secure = fields.value(QStringLiteral("secure")).toBool();
    cookie.httpOnly = fields.value(QStringLiteral("httpOnly")).toBool();
    cookie.expires = static_cast<std::int64_t>(fields.value(QStringLiteral("expires")).toDouble());
    // A cookie needs both a name and a domain. Without them the jar stays untouched and the result
    // is false, the same answer as for a send without a jar.
    if (cookie.name.empty() || cookie.domain.empty()) {
        return false;
    }
    m_context->request.cookieJar->add(cookie);
    return true;
}

void ScriptBridge::removeJarCookie(const QString& domain, const QString& path, const QString& name) {
    if (m_context && m_context->request.cookieJar) {
        m_context->request.cookieJar->remove(domain.toStdString(), path.toStdString(), name.toStdString());
    }
}

} // namespace vantiro
