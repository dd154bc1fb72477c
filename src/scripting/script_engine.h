#pragma once

#include "execution/script_host.h"
#include "scripting/script_bridge.h"
#include "scripting/script_watchdog.h"

#include <QJSEngine>
#include <QJSValue>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>

namespace vantiro {

// One JavaScript engine with chai, the polyfills and the script API loaded and frozen. Not thread-safe: it must be
// created, used and destroyed on one thread (ScriptRuntime sees to that). Each script is compiled once, as a
// function taking the API objects as parameters, and every run starts from the same frozen globals.
class ScriptEngine final {
public:
    explicit ScriptEngine(std::chrono::milliseconds timeLimit);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;
    ScriptEngine(ScriptEngine&&) = delete;
    ScriptEngine& operator=(ScriptEngine&&) = delete;

    std::optional<ScriptError> check(const ScriptSource& source);
    std::optional<ScriptError> run(const ScriptSource& source, ScriptRunContext& context);
    // May be called from any thread; applies to the next run.
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimitMs.store(limit.count()); }

private:
    struct Compiled {
        QJSValue function;
        // A bit per API parameter the code may read (see usedParameters).
        int used = 0;
        std::optional<ScriptError> error;
    };
    [[nodiscard]] int usedParameters(const QString& code) const;
    const Compiled& compile(const ScriptSource& source);
    void load(const QString& resource);

    QJSEngine m_js;
    ScriptBridge m_bridge;
    QJSValue m_bridgeValue;
    QJSValue m_runner;
    QJSValue m_removeScriptGlobals;
    QJSValue m_seal;
    QJSValue m_reserveHeap;
    // Objects that keep part of the script heap in use (see reserveHeap in runtime.js); made on the first run, as
    // only engines that run scripts need them.
    QJSValue m_heapReserve;
    QString m_parameters;
    QStringList m_parameterNames;
    QRegularExpression m_parameterPattern;
    QString m_fileName;
    std::unordered_map<std::string, Compiled> m_compiled;
    std::atomic<long long> m_timeLimitMs;
    ScriptWatchdog m_watchdog; // last: its thread touches the members above until it is joined
};

} // namespace vantiro
