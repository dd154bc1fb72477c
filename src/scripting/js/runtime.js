// The objects scripts see (req, res, bru, test, expect, pm and the legacy Postman globals), built afresh for every
// run around the native bridge. Loaded once per engine, after chai and before the built-ins are frozen.
var __vantiro = (function (global, chai) {
    'use strict';
    var SCRIPT_FILE = 'vantiro-script';
    var RUNTIME = 0, ENVIRONMENT = 1, COLLECTION = 2, GLOBAL = 3;
    var PRE_REQUEST = 0;
    var ARGUMENTS = ['req', 'res', 'bru', 'test', 'expect', 'assert', 'pm', 'postman', 'console', 'responseBody',
        'responseCode', 'responseTime', 'responseHeaders', 'tests', 'environment', 'globals', 'iteration', 'request',
        'data', 'require', 'setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'xml2Json'];

    // The line of the user's script that is running, from a stack trace; 0 when it is not on the stack.
    function lineFromStack(stack) {
        var frames = String(stack || '').split('\n');
        for (var i = 0; i < frames.length; i++) {
            var at = frames[i].lastIndexOf(SCRIPT_FILE + ':');
            if (at !== -1) {
                var line = parseInt(frames[i].substring(at + SCRIPT_FILE.length + 1), 10);
                if (line > 0) return line;
            }
        }
        return 0;
    }
    function currentLine() {
        return lineFromStack(new Error().stack);
    }

    function asText(value) {
        if (value === undefined || value === null) return '';
        if (typeof value === 'string') return value;
        if (typeof value === 'object') {
            try { return JSON.stringify(value); } catch (e) { return String(value); }
        }
        return String(value);
    }
    function describe(value) {
        if (typeof value === 'string') return value;
        if (value === undefined) return 'undefined';
        if (value instanceof Error) return (value.name ? value.name + ': ' : '') + value.message;
        if (typeof value === 'function') return '[Function' + (value.name ? ': ' + value.name : '') + ']';
        if (typeof value === 'object' && value !== null) {
            try { return JSON.stringify(value, null, 2); } catch (e) { return String(value); }
        }
        return String(value);
    }
    function errorMessage(error) {
        if (error instanceof Error || (error && typeof error.message === 'string')) {
            return (error.name && error.name !== 'Error' ? error.name + ': ' : '') + error.message;
        }
        return 'Uncaught ' + describe(error);
    }

    function parseJson(text) {
        try { return JSON.parse(text); } catch (e) { return undefined; }
    }
    function headerObject(pairs) {
        var result = {};
        pairs.forEach(function (pair) { result[String(pair[0]).toLowerCase()] = pair[1]; });
        return result;
    }

    function build(bridge) {
        var phase = bridge.phase();
        var line = currentLine;

        function log(level) {
            return function () {
                var parts = [];
                for (var i = 0; i < arguments.length; i++) parts.push(describe(arguments[i]));
                bridge.log(level, parts.join(' '), line());
            };
        }
        var console = { log: log(0), info: log(1), warn: log(2), error: log(3), debug: log(0), trace: log(0) };

        function refuse(reason) {
            console.error(reason);
        }
        function setVariable(scope, key, value) {
            var failure = bridge.setVariable(scope, String(key), asText(value));
            if (failure) refuse(failure);
        }
        // Postman's scripts store a missing value (null, undefined) as the text "null", which its placeholders then
        // send; collections written for it rely on that, so its API keeps it.
        function setPostmanVariable(scope, key, value) {
            setVariable(scope, key, value === undefined || value === null ? 'null' : value);
        }
        function getVariable(scope, key) {
            var value = bridge.getVariable(scope, String(key));
            return value === null ? undefined : value;
        }
        function preRequestOnly(name) {
            if (phase !== PRE_REQUEST) {
                throw new Error(name + ' only changes the request in a pre-request script');
            }
        }

        function runTest(name, fn) {
            try {
                if (typeof fn === 'function') fn();
                bridge.addTest(String(name), true, '');
            } catch (e) {
                bridge.addTest(String(name), false, errorMessage(e));
            }
        }

        // ---- request ----
        var req = {
            getUrl: function () { return bridge.requestUrl(); },
            setUrl: function (url) { preRequestOnly('req.setUrl'); bridge.setRequestUrl(String(url)); },
            getMethod: function () { return bridge.requestMethod(); },
            setMethod: function (method) { preRequestOnly('req.setMethod'); bridge.setRequestMethod(String(method)); },
            getHeader: function (name) {
                var key = String(name).toLowerCase(), found;
                bridge.requestHeaders().forEach(function (pair) { if (pair[0].toLowerCase() === key) found = pair[1]; });
                return found;
            },
            getHeaders: function () {
                var result = {};
                bridge.requestHeaders().forEach(function (pair) { result[pair[0]] = pair[1]; });
                return result;
            },
            setHeader: function (name, value) { preRequestOnly('req.setHeader'); bridge.setRequestHeader(String(name), asText(value)); },
            setHeaders: function (headers) {
                preRequestOnly('req.setHeaders');
                Object.keys(headers || {}).forEach(function (name) { bridge.setRequestHeader(name, asText(headers[name])); });
            },
            deleteHeader: function (name) { preRequestOnly('req.deleteHeader'); bridge.deleteRequestHeader(String(name)); },
            getBody: function () {
                var body = bridge.requestBody();
                if (body === null) return undefined;
                var parsed = parseJson(body);
                return parsed === undefined ? body : parsed;
            },
            setBody: function (body) { preRequestOnly('req.setBody'); bridge.setRequestBody(asText(body)); },
            getName: function () { return bridge.requestName(); },
            setTimeout: function () {
                console.warn('req.setTimeout is not applied: sends use the time-outs of the network settings');
            }
        };
        Object.defineProperty(req, 'url', { get: req.getUrl, set: req.setUrl, enumerable: true });
        Object.defineProperty(req, 'method', { get: req.getMethod, set: req.setMethod, enumerable: true });
        Object.defineProperty(req, 'headers', { get: req.getHeaders, enumerable: true });
        Object.defineProperty(req, 'body', { get: req.getBody, set: req.setBody, enumerable: true });

        // ---- response ----
        var res, responseText, responseHeaders, responseData;
        if (bridge.hasResponse()) {
            responseText = bridge.responseBody();
            responseHeaders = headerObject(bridge.responseHeaders());
            var parsed = false, parsedBody;
            var body = function () {
                if (!parsed) {
                    parsed = true;
                    parsedBody = parseJson(responseText);
                    if (parsedBody === undefined) parsedBody = responseText;
                }
                return parsedBody;
            };
            responseData = {
                code: bridge.status(), reason: bridge.statusText(), headers: responseHeaders,
                text: function () { return responseText; }
            };
            var hide = function (object) {
                Object.defineProperty(object, '__vantiroResponse', { value: responseData });
                return object;
            };
            res = hide({
                status: responseData.code,
                statusText: responseData.reason,
                headers: responseHeaders,
                responseTime: bridge.responseTime(),
                getStatus: function () { return responseData.code; },
                getStatusText: function () { return responseData.reason; },
                getHeader: function (name) { return responseHeaders[String(name).toLowerCase()]; },
                getHeaders: function () { return responseHeaders; },
                getBody: body,
                getResponseTime: function () { return bridge.responseTime(); },
                getSize: function () { return bridge.responseSize(); }
            });
            Object.defineProperty(res, 'body', { get: body, enumerable: true });
        }

        // ---- variables ----
        function variableScope(scope) {
            return {
                get: function (key) { return getVariable(scope, key); },
                set: function (key, value) { setPostmanVariable(scope, key, value); },
                has: function (key) { return getVariable(scope, key) !== undefined; },
                unset: function (key) { bridge.unsetVariable(scope, String(key)); },
                clear: function () {
                    Object.keys(bridge.variables(scope)).forEach(function (key) { bridge.unsetVariable(scope, key); });
                },
                toObject: function () { return bridge.variables(scope); },
                replaceIn: function (text) { return bridge.interpolate(asText(text)); }
            };
        }
        var bru = {
            getEnvVar: function (key) { return getVariable(ENVIRONMENT, key); },
            setEnvVar: function (key, value) { setVariable(ENVIRONMENT, key, value); },
            hasEnvVar: function (key) { return getVariable(ENVIRONMENT, key) !== undefined; },
            deleteEnvVar: function (key) { bridge.unsetVariable(ENVIRONMENT, String(key)); },
            getEnvName: function () { var name = bridge.environmentName(); return name === null ? undefined : name; },
            getVar: function (key) { return getVariable(RUNTIME, key); },
            setVar: function (key, value) { setVariable(RUNTIME, key, value); },
            hasVar: function (key) { return getVariable(RUNTIME, key) !== undefined; },
            deleteVar: function (key) { bridge.unsetVariable(RUNTIME, String(key)); },
            getCollectionVar: function (key) { return getVariable(COLLECTION, key); },
            interpolate: function (text) {
                if (typeof text === 'object' && text !== null) return JSON.parse(bridge.interpolate(JSON.stringify(text)));
                return bridge.interpolate(asText(text));
            },
            sleep: function (ms) { bridge.sleep(Number(ms) || 0); },
            setNextRequest: function (name) { bridge.setNextRequest(name === null ? null : String(name)); },
            getProcessEnv: function () { return undefined; },
            getRequestName: function () { return bridge.requestName(); },
            runner: {
                setNextRequest: function (name) { bridge.setNextRequest(name === null ? null : String(name)); },
                stopExecution: function () { bridge.setNextRequest(null); }
            }
        };

        // ---- Postman ----
        var environmentScope = variableScope(ENVIRONMENT);
        var runtimeScope = variableScope(RUNTIME);
        var pmVariables = variableScope(RUNTIME);
        pmVariables.get = function (key) {
            var value = bridge.resolveVariable(String(key));
            return value === null ? undefined : value;
        };
        pmVariables.has = function (key) { return pmVariables.get(key) !== undefined; };
        var requestHeaders = {
            add: function (header) { preRequestOnly('pm.request.headers.add'); bridge.setRequestHeader(String(header.key), asText(header.value)); },
            upsert: function (header) { preRequestOnly('pm.request.headers.upsert'); bridge.setRequestHeader(String(header.key), asText(header.value)); },
            remove: function (name) { preRequestOnly('pm.request.headers.remove'); bridge.deleteRequestHeader(String(name)); },
            get: function (name) { return req.getHeader(name); },
            has: function (name) { return req.getHeader(name) !== undefined; },
            toObject: function () { return req.getHeaders(); },
            each: function (fn) { bridge.requestHeaders().forEach(function (pair) { fn({ key: pair[0], value: pair[1] }); }); }
        };
        var pmRequest = { headers: requestHeaders };
        Object.defineProperty(pmRequest, 'url', {
            get: function () {
                var url = bridge.requestUrl();
                return { toString: function () { return url; }, raw: url };
            },
            set: function (url) { req.setUrl(asText(url)); }, enumerable: true
        });
        Object.defineProperty(pmRequest, 'method', { get: req.getMethod, set: req.setMethod, enumerable: true });
        Object.defineProperty(pmRequest, 'body', {
            get: function () {
                var raw = bridge.requestBody();
                return raw === null ? undefined : { mode: 'raw', raw: raw, toString: function () { return raw; } };
            }, enumerable: true
        });
        var pmResponse;
        if (res) {
            pmResponse = {
                code: responseData.code,
                status: responseData.reason,
                responseTime: bridge.responseTime(),
                responseSize: bridge.responseSize(),
                headers: {
                    get: function (name) { return responseHeaders[String(name).toLowerCase()]; },
                    has: function (name) { return String(name).toLowerCase() in responseHeaders; },
                    toObject: function () { return responseHeaders; },
                    all: function () { return Object.keys(responseHeaders).map(function (k) { return { key: k, value: responseHeaders[k] }; }); }
                },
                json: function () { return JSON.parse(responseText); },
                text: function () { return responseText; },
                reason: function () { return responseData.reason; }
            };
            Object.defineProperty(pmResponse, '__vantiroResponse', { value: responseData });
            Object.defineProperty(pmResponse, 'to', { get: function () { return chai.expect(pmResponse).to; } });
        }
        var pmTest = function (name, fn) { runTest(name, fn); };
        pmTest.skip = function () {};
        var iterationData = bridge.iterationData();
        var setNext = function (name) { bridge.setNextRequest(name === null ? null : String(name)); };
        var pm = {
            test: pmTest,
            expect: chai.expect,
            response: pmResponse,
            request: pmRequest,
            environment: environmentScope,
            variables: pmVariables,
            collectionVariables: variableScope(COLLECTION),
            globals: variableScope(GLOBAL),
            iterationData: {
                get: function (key) { return Object.prototype.hasOwnProperty.call(iterationData, key) ? iterationData[key] : undefined; },
                has: function (key) { return Object.prototype.hasOwnProperty.call(iterationData, key); },
                toObject: function () { return bridge.iterationData(); }
            },
            info: { requestName: bridge.requestName(), eventName: phase === PRE_REQUEST ? 'prerequest' : 'test', iteration: bridge.iteration(), iterationCount: bridge.iterationCount(), requestId: '' },
            execution: { setNextRequest: setNext },
            setNextRequest: setNext,
            sendRequest: function () { throw new Error('pm.sendRequest is not supported: scripts cannot make network requests'); }
        };
        Object.defineProperty(pm.environment, 'name', { get: bru.getEnvName });

        var legacyTests = {};
        var postman = {
            setEnvironmentVariable: function (key, value) { setPostmanVariable(ENVIRONMENT, key, value); },
            getEnvironmentVariable: function (key) { return getVariable(ENVIRONMENT, key); },
            clearEnvironmentVariable: function (key) { bridge.unsetVariable(ENVIRONMENT, String(key)); },
            setGlobalVariable: function (key, value) { setPostmanVariable(GLOBAL, key, value); },
            getGlobalVariable: function (key) { return getVariable(GLOBAL, key); },
            clearGlobalVariable: function (key) { bridge.unsetVariable(GLOBAL, String(key)); },
            getResponseHeader: function (name) { return responseHeaders ? responseHeaders[String(name).toLowerCase()] : undefined; },
            setNextRequest: setNext
        };

        var timers = [], nextTimer = 1;
        function setTimeoutShim(fn, ms) {
            var id = nextTimer++;
            if (typeof fn === 'function') timers.push({ id: id, at: Number(ms) || 0, fn: fn, args: Array.prototype.slice.call(arguments, 2) });
            return id;
        }
        function clearTimeoutShim(id) {
            timers = timers.filter(function (timer) { return timer.id !== id; });
        }
        function setIntervalShim() {
            throw new Error('setInterval is not supported: a script ends when its code has run');
        }
        function requireShim(name) {
            if (name === 'chai') return chai;
            if (name === 'btoa') return global.btoa;
            if (name === 'atob') return global.atob;
            throw new Error('require(\'' + name + '\') is not supported: scripts cannot load modules');
        }
        function xml2Json() {
            throw new Error('xml2Json is not supported');
        }

        var legacyRequest = { url: bridge.requestUrl(), method: bridge.requestMethod(), headers: req.getHeaders(), name: bridge.requestName() };
        var requestBody = bridge.requestBody();
        legacyRequest.data = requestBody === null ? undefined : requestBody;
        var values = {
            req: req, res: res, bru: bru, test: runTest, expect: chai.expect, assert: chai.assert, pm: pm, postman: postman,
            console: console,
            responseBody: responseText,
            responseCode: res ? { code: responseData.code, name: responseData.reason, detail: responseData.reason } : undefined,
            responseTime: res ? bridge.responseTime() : undefined,
            responseHeaders: responseHeaders,
            tests: legacyTests,
            environment: bridge.variables(ENVIRONMENT),
            globals: bridge.variables(GLOBAL),
            iteration: bridge.iteration(),
            request: legacyRequest,
            data: iterationData,
            require: requireShim,
            setTimeout: setTimeoutShim, clearTimeout: clearTimeoutShim,
            setInterval: setIntervalShim, clearInterval: clearTimeoutShim,
            xml2Json: xml2Json
        };
        return {
            args: ARGUMENTS.map(function (name) { return values[name]; }),
            drainTimers: function () {
                while (timers.length > 0) {
                    timers.sort(function (a, b) { return a.at - b.at || a.id - b.id; });
                    var timer = timers.shift();
                    timer.fn.apply(undefined, timer.args);
                }
            },
            flushTests: function () {
                Object.keys(legacyTests).forEach(function (name) {
                    bridge.addTest(name, !!legacyTests[name], legacyTests[name] ? '' : 'expected a true value');
                });
            }
        };
    }

    return {
        fileName: SCRIPT_FILE,
        parameters: ARGUMENTS.join(', '),
        // Runs one compiled script; returns null, or {message, line} for the error that ended it.
        run: function (fn, bridge) {
            var api = build(bridge);
            try {
                fn.apply(undefined, api.args);
                api.drainTimers();
            } catch (e) {
                api.flushTests();
                var line = e && e.fileName === SCRIPT_FILE && e.lineNumber > 0 ? e.lineNumber : lineFromStack(e && e.stack);
                return { message: errorMessage(e), line: line };
            }
            api.flushTests();
            return null;
        }
    };
})(this, this.chai);
