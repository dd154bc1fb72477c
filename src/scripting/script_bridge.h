#pragma once

#include "execution/script_host.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>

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
    void interrupt() { m_interrupted.store(true); }

    Q_INVOKABLE QString requestName() const;
    Q_INVOKABLE QString requestUrl() const;
    Q_INVOKABLE void setRequestUrl(const QString& url);
    Q_INVOKABLE QString requestMethod() const;
    Q_INVOKABLE void setRequestMethod(const QString& method);
    // Each header as a two-element list [name, value], in order.
    Q_INVOKABLE QVariantList requestHeaders() const;
    // Replaces every header of that name (in any letter case) by one, or adds it.
    Q_INVOKABLE void setRequestHeader(const QString& name, const QString& value);
    Q_INVOKABLE void deleteRequestHeader(const QString& name);
    // Null when the request has no body.
    Q_INVOKABLE QVariant requestBody() const;
    Q_INVOKABLE void setRequestBody(const QString& body);
    Q_INVOKABLE QString requestBodyType() const;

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

private:
    [[nodiscard]] bool hasResponse() const;

    ScriptRunContext* m_context = nullptr;
    QString m_scriptName;
    std::atomic<bool> m_interrupted{false};
};

} // namespace vantiro
