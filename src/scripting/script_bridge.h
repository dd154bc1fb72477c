#pragma once

#include "execution/script_host.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <memory>

namespace vantiro {

// The one native object scripts reach (through the API objects runtime.js builds around it): it reads and changes
// the request, reads the response and the variable scopes, and collects tests and console lines for the script
// that is running. Nothing else of the process is reachable from a script.
class ScriptBridge final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptBridge)

public:
    explicit ScriptBridge(QObject* parent = nullptr);

    // Points the bridge at one script's run; null between runs, when every call does nothing.
    void begin(ScriptRunContext* context, const QString& scriptName);
    void end();
    // Set from the watchdog's thread: sleeping scripts wake up.
    void interrupt() {
        m_interrupted.store(true);
        m_sendCancelled->store(true);
    }

    Q_INVOKABLE QString requestName() const;
    Q_INVOKABLE QString requestId() const;
    Q_INVOKABLE QString requestUrl() const;
    Q_INVOKABLE void setRequestUrl(const QString& url);
    Q_INVOKABLE QString requestMethod() const;
    Q_INVOKABLE void setRequestMethod(const QString& method);
    // Each header as a two-element list [name, value], in order.
    Q_INVOKABLE QVariantList requestHeaders() const;
    // Replaces every header of that name (in any letter case) by one, or adds it.
    Q_INVOKABLE void setRequestHeader(const QString& name, const QString& value);
    Q_INVOKABLE void deleteRequestHeader(const QString& name);
    // Replaces every header by these [name, value] pairs, in order (duplicates kept).
    Q_INVOKABLE void setRequestHeaders(const QVariantList& headers);
    // Null when the request has no body.
    Q_INVOKABLE QVariant requestBody() const;
    Q_INVOKABLE void setRequestBody(const QString& body);
    Q_INVOKABLE QString requestBodyType() const;
    // Sets the body and its kind together (a form or GraphQL body in its stored text); a null body is no body.
    Q_INVOKABLE void setRequestBodyOf(const QString& type, const QVariant& body);

    Q_INVOKABLE int status() const;
    Q_INVOKABLE QString statusText() const;
    Q_INVOKABLE QVariantList responseHeaders() const;
    Q_INVOKABLE QString responseBody() const;
    Q_INVOKABLE double responseTime() const;
    Q_INVOKABLE double responseSize() const;

    // Scopes: 0 runtime, 1 environment, 2 collection. A missing value is undefined to scripts.
    Q_INVOKABLE QVariant getVariable(int scope, const QString& key) const;
    // Empty on success, else the reason the value was refused.
    Q_INVOKABLE QString setVariable(int scope, const QString& key, const QString& value);
    Q_INVOKABLE bool unsetVariable(int scope, const QString& key);
    Q_INVOKABLE QVariantMap variables(int scope) const;
    // Every key placeholders can see, with the value it resolves to.
    Q_INVOKABLE QVariantMap resolvedVariables() const;
    Q_INVOKABLE QVariant resolveVariable(const QString& key) const;
    Q_INVOKABLE QString interpolate(const QString& text) const;
    Q_INVOKABLE QVariant environmentName() const;
    // Where a collection run stands: the iteration from 0, their number, and this iteration's data row.
    Q_INVOKABLE int iteration() const;
    Q_INVOKABLE int iterationCount() const;
    Q_INVOKABLE QVariantMap iterationData() const;

    Q_INVOKABLE void addTest(const QString& name, bool passed, const QString& message);
    // Levels: 0 log, 1 info, 2 warn, 3 error; line 0 or less when unknown.
    Q_INVOKABLE void log(int level, const QString& text, int line);
    // A null name stops a run after this request.
    Q_INVOKABLE void setNextRequest(const QVariant& name);
    // Waits in short steps, so the time limit still ends a long sleep.
    Q_INVOKABLE void sleep(int milliseconds);

    // Sends a script's own request ({method, url, headers: [[name, value]], bodyType, body}) as the send goes, and
    // returns {code, reason, headers, body, time, size, url} or {error}. Blocks; the time limit cancels it.
    Q_INVOKABLE QVariantMap sendRequest(const QVariantMap& request);
    // The cookies of the send's jar, each {name, value, domain, hostOnly, path, secure, httpOnly, expires} (expires
    // in seconds since 1970, 0 for a session cookie); empty when the send keeps no cookies.
    Q_INVOKABLE QVariantList jarCookies() const;
    // Adds or replaces a cookie of the send's jar; false when the send keeps no cookies.
    Q_INVOKABLE bool setJarCookie(const QVariantMap& cookie);
    Q_INVOKABLE void removeJarCookie(const QString& domain, const QString& path, const QString& name);

private:
    [[nodiscard]] bool hasResponse() const;

    ScriptRunContext* m_context = nullptr;
    QString m_scriptName;
    std::atomic<bool> m_interrupted{false};
    // Cancels a script's own request in flight when the time limit ends its script.
    std::shared_ptr<std::atomic<bool>> m_sendCancelled = std::make_shared<std::atomic<bool>>(false);
};

} // namespace vantiro
