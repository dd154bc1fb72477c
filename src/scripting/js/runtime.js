// The objects scripts see (req, res, bru, test, expect, pm and the legacy Postman globals) around the native bridge.
// Loaded once per engine, after chai and before the built-ins are frozen.
//
// A collection run starts scripts hundreds of times a second, so the cost of one start matters: every function of
// the API is made here once (and frozen with the built-ins) and acts on the run in progress, and a run only builds
// the small objects that hold those functions, so whatever a script assigns on them still ends with it. Objects
// are built when first asked for, and the parameters the script's code never names are not built at all.
var __vantiro = (function (global, chai) {
    'use strict';
    var SCRIPT_FILE = 'vantiro-script';
    var RUNTIME = 0, ENVIRONMENT = 1, COLLECTION = 2, GLOBAL = 3;
    var PRE_REQUEST = 0;
    var ARGUMENTS = ['req', 'res', 'bru', 'test', 'expect', 'assert', 'pm', 'postman', 'console', 'responseBody',
        'responseCode', 'responseTime', 'responseHeaders', 'tests', 'environment', 'globals', 'iteration', 'request',
        'data', 'require', 'setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'xml2Json'];

    // The native bridge, handed over once by the engine; it reaches the request, response and variables of the
    // script that is running, and nothing between runs.
    var bridge = null;
    // The run in progress: its phase and the objects built for it so far. Replaced at the start of every run, so
    // nothing one run built is seen by the next.
    var current = null;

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

    // ---- console ----
    function log(level) {
        return function () {
            var parts = [];
            for (var i = 0; i < arguments.length; i++) parts.push(describe(arguments[i]));
            bridge.log(level, parts.join(' '), currentLine());
        };
    }
    var CONSOLE = { log: log(0), info: log(1), warn: log(2), error: log(3), debug: log(0), trace: log(0) };
    function runConsole() {
        if (!current.console) {
            current.console = { log: CONSOLE.log, info: CONSOLE.info, warn: CONSOLE.warn, error: CONSOLE.error,
                debug: CONSOLE.debug, trace: CONSOLE.trace };
        }
        return current.console;
    }

    // ---- variables ----
    function refuse(reason) {
        runConsole().error(reason);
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
        if (current.phase !== PRE_REQUEST) {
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
    var REQ = {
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
            runConsole().warn('req.setTimeout is not applied: sends use the time-outs of the network settings');
        }
    };
    var REQ_URL = { get: REQ.getUrl, set: REQ.setUrl, enumerable: true };
    var REQ_METHOD = { get: REQ.getMethod, set: REQ.setMethod, enumerable: true };
    var REQ_HEADERS = { get: REQ.getHeaders, enumerable: true };
    var REQ_BODY = { get: REQ.getBody, set: REQ.setBody, enumerable: true };
    function runReq() {
        if (!current.req) {
            var req = { getUrl: REQ.getUrl, setUrl: REQ.setUrl, getMethod: REQ.getMethod, setMethod: REQ.setMethod,
                getHeader: REQ.getHeader, getHeaders: REQ.getHeaders, setHeader: REQ.setHeader,
                setHeaders: REQ.setHeaders, deleteHeader: REQ.deleteHeader, getBody: REQ.getBody, setBody: REQ.setBody,
                getName: REQ.getName, setTimeout: REQ.setTimeout };
            Object.defineProperty(req, 'url', REQ_URL);
            Object.defineProperty(req, 'method', REQ_METHOD);
            Object.defineProperty(req, 'headers', REQ_HEADERS);
            Object.defineProperty(req, 'body', REQ_BODY);
            current.req = req;
        }
        return current.req;
    }

    // ---- response ----
    // The body's text is only fetched from the bridge when a script reads it, and parsed only once per run.
    function responseText() {
        if (current.text === undefined) current.text = bridge.responseBody();
        return current.text;
    }
    function responseBody() {
        if (!current.parsed) {
            current.parsed = true;
            current.parsedBody = parseJson(responseText());
            if (current.parsedBody === undefined) current.parsedBody = responseText();
        }
        return current.parsedBody;
    }
    // What the response chains of postman_chai.js read, under the hidden member of res and pm.response; null
    // before the send.
    function responseData() {
        if (current.response === undefined) {
            current.response = current.hasResponse ? {
                code: bridge.status(), reason: bridge.statusText(), headers: headerObject(bridge.responseHeaders()),
                text: responseText
            } : null;
        }
        return current.response;
    }
    function responseHeaders() {
        var data = responseData();
        return data ? data.headers : undefined;
    }
    var RES = {
        getStatus: function () { return responseData().code; },
        getStatusText: function () { return responseData().reason; },
        getHeader: function (name) { return responseData().headers[String(name).toLowerCase()]; },
        getHeaders: function () { return responseData().headers; },
        getResponseTime: function () { return bridge.responseTime(); },
        getSize: function () { return bridge.responseSize(); }
    };
    var RES_BODY = { get: responseBody, enumerable: true };
    function runRes() {
        if (current.res === undefined) {
            var data = responseData();
            current.res = data ? {
                status: data.code, statusText: data.reason, headers: data.headers, responseTime: bridge.responseTime(),
                getStatus: RES.getStatus, getStatusText: RES.getStatusText, getHeader: RES.getHeader,
                getHeaders: RES.getHeaders, getBody: responseBody, getResponseTime: RES.getResponseTime,
                getSize: RES.getSize
            } : undefined;
            if (data) {
                Object.defineProperty(current.res, '__vantiroResponse', { value: data });
                Object.defineProperty(current.res, 'body', RES_BODY);
            }
        }
        return current.res;
    }

    // ---- variables ----
    function scopeFunctions(scope) {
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
    var SCOPES = [scopeFunctions(RUNTIME), scopeFunctions(ENVIRONMENT), scopeFunctions(COLLECTION),
        scopeFunctions(GLOBAL)];
    function variableScope(scope) {
        var f = SCOPES[scope];
        return { get: f.get, set: f.set, has: f.has, unset: f.unset, clear: f.clear, toObject: f.toObject,
            replaceIn: f.replaceIn };
    }

    // ---- bru ----
    function setNext(name) {
        bridge.setNextRequest(name === null ? null : String(name));
    }
    var BRU = {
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
        setNextRequest: setNext,
        getProcessEnv: function () { return undefined; },
        getRequestName: function () { return bridge.requestName(); },
        stopExecution: function () { bridge.setNextRequest(null); }
    };
    function newBru() {
        return {
            getEnvVar: BRU.getEnvVar, setEnvVar: BRU.setEnvVar, hasEnvVar: BRU.hasEnvVar, deleteEnvVar: BRU.deleteEnvVar,
            getEnvName: BRU.getEnvName, getVar: BRU.getVar, setVar: BRU.setVar, hasVar: BRU.hasVar,
            deleteVar: BRU.deleteVar, getCollectionVar: BRU.getCollectionVar, interpolate: BRU.interpolate,
            sleep: BRU.sleep, setNextRequest: BRU.setNextRequest, getProcessEnv: BRU.getProcessEnv,
            getRequestName: BRU.getRequestName,
            runner: { setNextRequest: BRU.setNextRequest, stopExecution: BRU.stopExecution }
        };
    }

    // ---- Postman ----
    function iterationData() {
        if (!current.data) current.data = bridge.iterationData();
        return current.data;
    }
    var PM = {
        variablesGet: function (key) {
            var value = bridge.resolveVariable(String(key));
            return value === null ? undefined : value;
        },
        variablesHas: function (key) { return current.pmVariables.get(key) !== undefined; },
        headerAdd: function (header) {
            preRequestOnly('pm.request.headers.add');
            bridge.setRequestHeader(String(header.key), asText(header.value));
        },
        headerUpsert: function (header) {
            preRequestOnly('pm.request.headers.upsert');
            bridge.setRequestHeader(String(header.key), asText(header.value));
        },
        headerRemove: function (name) { preRequestOnly('pm.request.headers.remove'); bridge.deleteRequestHeader(String(name)); },
        headerGet: function (name) { return runReq().getHeader(name); },
        headerHas: function (name) { return runReq().getHeader(name) !== undefined; },
        headersObject: function () { return runReq().getHeaders(); },
        headerEach: function (fn) { bridge.requestHeaders().forEach(function (pair) { fn({ key: pair[0], value: pair[1] }); }); },
        responseHeaderGet: function (name) { return responseData().headers[String(name).toLowerCase()]; },
        responseHeaderHas: function (name) { return String(name).toLowerCase() in responseData().headers; },
        responseHeadersObject: function () { return responseData().headers; },
        responseHeadersAll: function () {
            var headers = responseData().headers;
            return Object.keys(headers).map(function (k) { return { key: k, value: headers[k] }; });
        },
        responseJson: function () { return JSON.parse(responseText()); },
        responseReason: function () { return responseData().reason; },
        test: function (name, fn) { runTest(name, fn); },
        skip: function () {},
        iterationGet: function (key) {
            var data = iterationData();
            return Object.prototype.hasOwnProperty.call(data, key) ? data[key] : undefined;
        },
        iterationHas: function (key) { return Object.prototype.hasOwnProperty.call(iterationData(), key); },
        iterationObject: function () { return bridge.iterationData(); },
        sendRequest: function () { throw new Error('pm.sendRequest is not supported: scripts cannot make network requests'); }
    };
    PM.test.skip = PM.skip;
    var PM_URL = {
        get: function () {
            var url = bridge.requestUrl();
            return { toString: function () { return url; }, raw: url };
        },
        set: function (url) { runReq().setUrl(asText(url)); }, enumerable: true
    };
    var PM_METHOD = { get: REQ.getMethod, set: REQ.setMethod, enumerable: true };
    var PM_BODY = {
        get: function () {
            var raw = bridge.requestBody();
            return raw === null ? undefined : { mode: 'raw', raw: raw, toString: function () { return raw; } };
        }, enumerable: true
    };
    var PM_ENVIRONMENT_NAME = { get: BRU.getEnvName };
    var PM_RESPONSE_TO = { get: function () { return chai.expect(current.pmResponse).to; } };
    function newPmResponse() {
        var data = responseData();
        if (!data) return undefined;
        var response = {
            code: data.code,
            status: data.reason,
            responseTime: bridge.responseTime(),
            responseSize: bridge.responseSize(),
            headers: { get: PM.responseHeaderGet, has: PM.responseHeaderHas, toObject: PM.responseHeadersObject,
                all: PM.responseHeadersAll },
            json: PM.responseJson,
            text: responseText,
            reason: PM.responseReason
        };
        Object.defineProperty(response, '__vantiroResponse', { value: data });
        Object.defineProperty(response, 'to', PM_RESPONSE_TO);
        current.pmResponse = response;
        return response;
    }
    function runPm() {
        if (!current.pm) {
            var variables = variableScope(RUNTIME);
            variables.get = PM.variablesGet;
            variables.has = PM.variablesHas;
            current.pmVariables = variables;
            var request = {
                headers: { add: PM.headerAdd, upsert: PM.headerUpsert, remove: PM.headerRemove, get: PM.headerGet,
                    has: PM.headerHas, toObject: PM.headersObject, each: PM.headerEach }
            };
            Object.defineProperty(request, 'url', PM_URL);
            Object.defineProperty(request, 'method', PM_METHOD);
            Object.defineProperty(request, 'body', PM_BODY);
            current.pm = {
                test: PM.test,
                expect: chai.expect,
                response: newPmResponse(),
                request: request,
                environment: variableScope(ENVIRONMENT),
                variables: variables,
                collectionVariables: variableScope(COLLECTION),
                globals: variableScope(GLOBAL),
                iterationData: { get: PM.iterationGet, has: PM.iterationHas, toObject: PM.iterationObject },
                info: { requestName: bridge.requestName(), eventName: current.phase === PRE_REQUEST ? 'prerequest' : 'test',
                    iteration: bridge.iteration(), iterationCount: bridge.iterationCount(), requestId: '' },
                execution: { setNextRequest: setNext },
                setNextRequest: setNext,
                sendRequest: PM.sendRequest
            };
            Object.defineProperty(current.pm.environment, 'name', PM_ENVIRONMENT_NAME);
        }
        return current.pm;
    }

    // Tests recorded the legacy way, tests['name'] = passed; their object is created only for scripts naming it.
    function legacyTests() {
        if (!current.tests) current.tests = {};
        return current.tests;
    }
    var POSTMAN = {
        setEnvironmentVariable: function (key, value) { setPostmanVariable(ENVIRONMENT, key, value); },
        getEnvironmentVariable: function (key) { return getVariable(ENVIRONMENT, key); },
        clearEnvironmentVariable: function (key) { bridge.unsetVariable(ENVIRONMENT, String(key)); },
        setGlobalVariable: function (key, value) { setPostmanVariable(GLOBAL, key, value); },
        getGlobalVariable: function (key) { return getVariable(GLOBAL, key); },
        clearGlobalVariable: function (key) { bridge.unsetVariable(GLOBAL, String(key)); },
        getResponseHeader: function (name) {
            var headers = responseHeaders();
            return headers ? headers[String(name).toLowerCase()] : undefined;
        }
    };
    function newPostman() {
        return { setEnvironmentVariable: POSTMAN.setEnvironmentVariable,
            getEnvironmentVariable: POSTMAN.getEnvironmentVariable,
            clearEnvironmentVariable: POSTMAN.clearEnvironmentVariable, setGlobalVariable: POSTMAN.setGlobalVariable,
            getGlobalVariable: POSTMAN.getGlobalVariable, clearGlobalVariable: POSTMAN.clearGlobalVariable,
            getResponseHeader: POSTMAN.getResponseHeader, setNextRequest: setNext };
    }

    // ---- timers and the rest ----
    var SHIMS = {
        setTimeout: function (fn, ms) {
            var id = current.nextTimer++;
            if (typeof fn === 'function') {
                if (!current.timers) current.timers = [];
                current.timers.push({ id: id, at: Number(ms) || 0, fn: fn, args: Array.prototype.slice.call(arguments, 2) });
            }
            return id;
        },
        clearTimeout: function (id) {
            if (current.timers) current.timers = current.timers.filter(function (timer) { return timer.id !== id; });
        },
        setInterval: function () {
            throw new Error('setInterval is not supported: a script ends when its code has run');
        },
        require: function (name) {
            if (name === 'chai') return chai;
            if (name === 'btoa') return global.btoa;
            if (name === 'atob') return global.atob;
            throw new Error('require(\'' + name + '\') is not supported: scripts cannot load modules');
        },
        xml2Json: function () {
            throw new Error('xml2Json is not supported');
        }
    };
    function drainTimers() {
        var timers = current.timers;
        while (timers && timers.length > 0) {
            timers.sort(function (a, b) { return a.at - b.at || a.id - b.id; });
            var timer = timers.shift();
            timer.fn.apply(undefined, timer.args);
            timers = current.timers;
        }
    }
    function flushTests() {
        var tests = current.tests;
        if (!tests) return;
        Object.keys(tests).forEach(function (name) {
            bridge.addTest(name, !!tests[name], tests[name] ? '' : 'expected a true value');
        });
    }

    function legacyRequest() {
        var request = { url: bridge.requestUrl(), method: bridge.requestMethod(), headers: REQ.getHeaders(),
            name: bridge.requestName() };
        var body = bridge.requestBody();
        request.data = body === null ? undefined : body;
        return request;
    }
    // The value of one parameter of a script's function, by its place in ARGUMENTS.
    function argument(index) {
        switch (index) {
        case 0: return runReq();
        case 1: return runRes();
        case 2: return newBru();
        case 3: return runTest;
        case 4: return chai.expect;
        case 5: return chai.assert;
        case 6: return runPm();
        case 7: return newPostman();
        case 8: return runConsole();
        case 9: return current.hasResponse ? responseText() : undefined;
        case 10: {
            var data = responseData();
            return data ? { code: data.code, name: data.reason, detail: data.reason } : undefined;
        }
        case 11: return current.hasResponse ? bridge.responseTime() : undefined;
        case 12: return responseHeaders();
        case 13: return legacyTests();
        case 14: return bridge.variables(ENVIRONMENT);
        case 15: return bridge.variables(GLOBAL);
        case 16: return bridge.iteration();
        case 17: return legacyRequest();
        case 18: return iterationData();
        case 19: return SHIMS.require;
        case 20: return SHIMS.setTimeout;
        case 21: return SHIMS.clearTimeout;
        case 22: return SHIMS.setInterval;
        case 23: return SHIMS.clearTimeout;
        case 24: return SHIMS.xml2Json;
        }
        return undefined;
    }

    return {
        fileName: SCRIPT_FILE,
        parameters: ARGUMENTS.join(', '),
        // Everything a script can be handed that outlives its run, reachable from here so that freezing the
        // built-ins freezes it too: a script cannot leave anything on it for the next one.
        shared: [CONSOLE, REQ, RES, SCOPES, BRU, PM, POSTMAN, SHIMS, runTest, setNext, responseText, responseBody,
            REQ_URL, REQ_METHOD, REQ_HEADERS, REQ_BODY, RES_BODY, PM_URL, PM_METHOD, PM_BODY, PM_ENVIRONMENT_NAME,
            PM_RESPONSE_TO],
        attach: function (nativeBridge) {
            bridge = nativeBridge;
        },
        // Keeps the script heap's memory from going back to the system after each collection. The collector
        // returns every block of the heap that it finds empty, and the next runs ask for fresh ones: each return
        // flushes the address caches of every processor (a cross-processor interrupt) and each fresh page faults
        // in, which together cost more than the scripts of a run themselves. Objects made here fill enough blocks
        // for the garbage of many runs, and one in every 32 is kept, so each of those blocks stays in use and the
        // collector hands its free room to the next runs instead. The objects kept are returned for the engine to
        // hold; no script can reach them.
        reserveHeap: function (count) {
            var all = JSON.parse('[' + '{"a":0},'.repeat(count - 1) + '{"a":0}]');
            var kept = [];
            for (var i = 0; i < all.length; i += 32) kept.push(all[i]);
            return kept;
        },
        // Freezes a compiled script's function, which every run of that script shares.
        seal: function (fn) {
            Object.freeze(fn.prototype);
            return Object.freeze(fn);
        },
        // Runs one compiled script; returns null, or {message, line} for the error that ended it. `used` has a bit
        // per parameter, in the order of ARGUMENTS, for those its code may read; the others are left undefined.
        run: function (fn, used, phase, hasResponse) {
            current = { phase: phase, hasResponse: hasResponse, nextTimer: 1 };
            var args = [];
            for (var i = 0; i < ARGUMENTS.length; i++) {
                args.push((used & (1 << i)) !== 0 ? argument(i) : undefined);
            }
            try {
                fn.apply(undefined, args);
                drainTimers();
            } catch (e) {
                flushTests();
                var line = e && e.fileName === SCRIPT_FILE && e.lineNumber > 0 ? e.lineNumber : lineFromStack(e && e.stack);
                return { message: errorMessage(e), line: line };
            }
            flushTests();
            return null;
        }
    };
})(this, this.chai);
