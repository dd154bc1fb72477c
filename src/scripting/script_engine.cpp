#include "scripting/script_engine.h"

#include <QFile>

#include <stdexcept>

namespace vantiro {
namespace {

// Objects made to reserve room in the script heap: about 2 MB, the garbage of a few dozen runs of ordinary scripts
// and more than the libraries themselves occupy, so that the collector runs before the heap needs new blocks.
constexpr int kHeapReserveObjects = 16000;

// Compiled scripts kept per engine; past this many the cache starts over, so editing a script for hours cannot grow
// it without bound.
constexpr size_t kMaxCompiledScripts = 512;

std::optional<int> positiveInt(const QJSValue& value) {
    const int number = value.toInt();
    return number > 0 ? std::optional<int>(number) : std::nullopt;
}

QString errorText(const QJSValue& error) {
    const QString name = error.property(QStringLiteral("name")).toString();
    const QString message = error.property(QStringLiteral("message")).toString();
    if (message.isEmpty()) {
        return error.toString();
    }
    return name.isEmpty() || name == u"Error" ? message : name + u": " + message;
}

bool usesAsync(const QString& code) {
    static const QRegularExpression pattern(QStringLiteral("\\basync\\b|\\bawait\\b"));
    return pattern.match(code).hasMatch();
}

} // namespace

ScriptEngine::ScriptEngine(std::chrono::milliseconds timeLimit)
    : m_timeLimitMs(timeLimit.count()), m_watchdog([this] {
          m_js.setInterrupted(true);
          m_bridge.interrupt();
      }) {
    // chai looks for the global object under this name.
    m_js.evaluate(QStringLiteral("var global = this;"));
    for (const char* name : {"chai.js", "polyfills.js", "postman_sdk.js", "postman_chai.js", "runtime.js"}) {
        load(QStringLiteral(":/vantiro/scripting/") + QLatin1String(name));
    }
    QJSValue api = m_js.globalObject().property(QStringLiteral("__vantiro"));
    m_runner = api.property(QStringLiteral("run"));
    m_seal = api.property(QStringLiteral("seal"));
    m_reserveHeap = api.property(QStringLiteral("reserveHeap"));
    m_parameters = api.property(QStringLiteral("parameters")).toString();
    m_parameterNames = m_parameters.split(QStringLiteral(", "));
    if (m_parameterNames.size() >= 31) {
        throw std::runtime_error("The script runtime has more parameters than its bit mask holds");
    }
    // eval and arguments reach parameters without naming them in the code, so code using them gets every one.
    m_parameterPattern = QRegularExpression(QStringLiteral("\\b(eval|arguments|") + m_parameterNames.join(u'|') +
                                            QStringLiteral(")\\b"));
    m_fileName = api.property(QStringLiteral("fileName")).toString();
    m_bridgeValue = m_js.newQObject(&m_bridge);
    QJSEngine::setObjectOwnership(&m_bridge, QJSEngine::CppOwnership);
    api.property(QStringLiteral("attach")).call({m_bridgeValue});
    // Scripts see __vantiro too: none may hand the API another bridge.
    api.deleteProperty(QStringLiteral("attach"));
    QFile freeze(QStringLiteral(":/vantiro/scripting/freeze.js"));
    if (!freeze.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("The script runtime's freeze.js is missing");
    }
    m_removeScriptGlobals = m_js.evaluate(QString::fromUtf8(freeze.readAll()), QStringLiteral("freeze.js"));
    if (!m_runner.isCallable() || !m_seal.isCallable() || !m_reserveHeap.isCallable() ||
        !m_removeScriptGlobals.isCallable()) {
        throw std::runtime_error("The script runtime did not start: " + m_removeScriptGlobals.toString().toStdString());
    }
}

ScriptEngine::~ScriptEngine() = default;

void ScriptEngine::load(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("The script runtime's " + resource.toStdString() + " is missing");
    }
    const QJSValue result = m_js.evaluate(QString::fromUtf8(file.readAll()), resource);
    if (result.isError()) {
        throw std::runtime_error("The script runtime's " + resource.toStdString() +
                                 " failed to load: " + result.toString().toStdString());
    }
}

const ScriptEngine::Compiled& ScriptEngine::compile(const ScriptSource& source) {
    if (const auto found = m_compiled.find(source.code); found != m_compiled.end()) {
        return found->second;
    }
    if (m_compiled.size() >= kMaxCompiledScripts) {
        m_compiled.clear();
    }
    const QString code = QString::fromStdString(source.code);
    // The code starts on the wrapper's first line, so line numbers in errors are the script's own.
    QStringList trace;
    const QString prefix = u"(function (" + m_parameters + u") {";
    QJSValue function = m_js.evaluate(prefix + code + u"\n})", m_fileName, 1, &trace);
    Compiled compiled;
    if (function.isError() || !function.isCallable()) {
        ScriptError error{source.name, errorText(function).toStdString(),
                          positiveInt(function.property(QStringLiteral("lineNumber"))), std::nullopt};
        // Entries read "function:line:column:file"; a syntax error has only the place it was found.
        for (const QString& entry : trace) {
            const QStringList parts = entry.split(u':');
            if (parts.size() >= 3 && parts[1].toInt() > 0) {
                error.line = parts[1].toInt();
                // Columns on the first line count the wrapper in front of the code.
                const int column = parts[2].toInt() - (error.line == 1 ? static_cast<int>(prefix.size()) : 0);
                if (column > 0) {
                    error.column = column;
                }
                break;
            }
        }
        if (usesAsync(code)) {
            error.message = "async functions and await are not supported by the script runtime (" + error.message + ")";
        }
        compiled.error = std::move(error);
    } else {
        // Frozen, so that a script cannot keep anything on its own function (arguments.callee) for its next run.
        compiled.function = m_seal.call({function});
        compiled.used = usedParameters(code);
    }
    return m_compiled.emplace(source.code, std::move(compiled)).first->second;
}

int ScriptEngine::usedParameters(const QString& code) const {
    int used = 0;
    for (auto matches = m_parameterPattern.globalMatch(code); matches.hasNext();) {
        const qsizetype index = m_parameterNames.indexOf(matches.next().capturedView(1));
        if (index < 0) {
            return (1 << static_cast<int>(m_parameterNames.size())) - 1;
        }
        used |= 1 << static_cast<int>(index);
    }
    return used;
}

std::optional<ScriptError> ScriptEngine::check(const ScriptSource& source) {
    std::optional<ScriptError> error = compile(source).error;
    if (error) {
        error->script = source.name; // the same code may be cached under another script's name
    }
    return error;
}

std::optional<ScriptError> ScriptEngine::run(const ScriptSource& source, ScriptRunContext& context) {
    if (auto error = check(source)) {
        return error;
    }
    const Compiled& compiled = compile(source);
    if (m_heapReserve.isUndefined()) {
        m_heapReserve = m_reserveHeap.call({kHeapReserveObjects});
    }
    const auto limit = std::chrono::milliseconds(m_timeLimitMs.load());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    m_bridge.begin(&context, QString::fromStdString(source.name));
    m_watchdog.arm(deadline);
    const QJSValue outcome = m_runner.call(
        {compiled.function, compiled.used, static_cast<int>(context.phase), context.response != nullptr});
    const bool expired = m_watchdog.disarm();
    m_js.setInterrupted(false);
    m_bridge.end();
    m_removeScriptGlobals.call();

    if (outcome.isNull() || outcome.isUndefined()) {
        return std::nullopt;
    }
    if (expired) {
        const double seconds = static_cast<double>(limit.count()) / 1000.0;
        return ScriptError{source.name,
                           "Script stopped: it ran longer than the time limit of " + QString::number(seconds).toStdString() +
                               " s",
                           std::nullopt, std::nullopt};
    }
    if (outcome.isError()) {
        return ScriptError{source.name, errorText(outcome).toStdString(),
                           positiveInt(outcome.property(QStringLiteral("lineNumber"))), std::nullopt};
    }
    return ScriptError{source.name, outcome.property(QStringLiteral("message")).toString().toStdString(),
                       positiveInt(outcome.property(QStringLiteral("line"))), std::nullopt};
}

} // namespace vantiro
