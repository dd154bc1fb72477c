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
        'data', 'require', 'setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'xml2Json', 'responseCookies',
        'tv4'];

    // The native bridge, handed over once by the engine; it reaches the request, response and variables of the
    // script that is running, and nothing between runs.
    var bridge = null;
    // The run in progress: its phase and the objects built for it so far. Replaced at the start of every run, so
    // nothing one run built is seen by the next.
    var current = null;
    // Postman's shapes of headers, URLs, bodies and cookies (postman_sdk.js).
    var P = global.__vantiroPostman;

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
    // Values stored through the script API keep their type for later reads (set('n', 42) reads back 42): the scope
    // holds the text, and the value is remembered beside it for as long as the scope holds that same text. Only
    // numbers, booleans and JSON data are remembered (data as its JSON, parsed afresh on each read), so no object of
    // one script ever reaches another.
    var typed = Object.create(null);
    var typedCount = 0;
    var MAX_TYPED = 4096;
    function rememberType(scope, key, value, stored) {
        var id = scope + '\n' + key;
        var entry;
        if (typeof value === 'number' || typeof value === 'boolean') {
            entry = { text: stored, value: value };
        } else if (typeof value === 'object' && value !== null && !(value instanceof Date)) {
            var json;
            try { json = JSON.stringify(value); } catch (e) { json = undefined; }
            if (json === stored) entry = { text: stored, json: json };
        }
        if (typed[id] !== undefined) {
            delete typed[id];
            typedCount--;
        }
        if (entry === undefined) return;
        if (typedCount >= MAX_TYPED) {
            typed = Object.create(null);
            typedCount = 0;
        }
        typed[id] = entry;
        typedCount++;
    }
    function typedValue(scope, key, text) {
        var entry = typed[scope + '\n' + key];
        if (entry === undefined || entry.text !== text) return text;
        return entry.json !== undefined ? JSON.parse(entry.json) : entry.value;
    }
    function setVariable(scope, key, value) {
        var stored = asText(value);
        var failure = bridge.setVariable(scope, String(key), stored);
        if (failure) refuse(failure);
        else rememberType(scope, String(key), value, stored);
    }
    // Postman's scripts store a missing value (null, undefined) as the text "null", which its placeholders then
    // send; collections written for it rely on that, so its API keeps it.
    function setPostmanVariable(scope, key, value) {
        setVariable(scope, key, value === undefined || value === null ? 'null' : value);
    }
    function getVariable(scope, key) {
        var value = bridge.getVariable(scope, String(key));
        return value === null ? undefined : typedValue(scope, String(key), value);
    }
    function unsetVariable(scope, key) {
        rememberType(scope, String(key), undefined, '');
        return bridge.unsetVariable(scope, String(key));
    }
    function typedObject(scope, values) {
        Object.keys(values).forEach(function (key) { values[key] = typedValue(scope, key, values[key]); });
        return values;
    }
    // The value a placeholder resolves to, typed when the scope it comes from remembers its type.
    function resolvedVariable(key) {
        var value = bridge.resolveVariable(String(key));
        if (value === null) return undefined;
        for (var scope = RUNTIME; scope <= GLOBAL; scope++) {
            var entry = typed[scope + '\n' + key];
            if (entry !== undefined && entry.text === value && bridge.getVariable(scope, String(key)) === value) {
                return typedValue(scope, String(key), value);
            }
        }
        return value;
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
            if (current.hasResponse) {
                var pairs = bridge.responseHeaders();
                current.response = { code: bridge.status(), reason: bridge.statusText(), headers: headerObject(pairs),
                    pairs: pairs, text: responseText, time: bridge.responseTime(), size: bridge.responseSize(),
                    cookies: requestCookies };
            } else {
                current.response = null;
            }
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
            unset: function (key) { unsetVariable(scope, key); },
            clear: function () {
                Object.keys(bridge.variables(scope)).forEach(function (key) { unsetVariable(scope, key); });
            },
            toObject: function () { return typedObject(scope, bridge.variables(scope)); },
            replaceIn: function (text) { return bridge.interpolate(asText(text)); }
        };
    }
    var SCOPES = [scopeFunctions(RUNTIME), scopeFunctions(ENVIRONMENT), scopeFunctions(COLLECTION),
        scopeFunctions(GLOBAL)];
    function variableScope(scope) {
        var f = SCOPES[scope];
        return { get: f.get, set: f.set, has: f.has, unset: f.unset, clear: f.clear, toObject: f.toObject,
            toJSON: f.toObject, replaceIn: f.replaceIn };
    }

    // ---- bru ----
    function setNext(name) {
        bridge.setNextRequest(name === null ? null : String(name));
    }
    var BRU = {
        getEnvVar: function (key) { return getVariable(ENVIRONMENT, key); },
        setEnvVar: function (key, value) { setVariable(ENVIRONMENT, key, value); },
        hasEnvVar: function (key) { return getVariable(ENVIRONMENT, key) !== undefined; },
        deleteEnvVar: function (key) { unsetVariable(ENVIRONMENT, key); },
        getEnvName: function () { var name = bridge.environmentName(); return name === null ? undefined : name; },
        getVar: function (key) { return getVariable(RUNTIME, key); },
        setVar: function (key, value) { setVariable(RUNTIME, key, value); },
        hasVar: function (key) { return getVariable(RUNTIME, key) !== undefined; },
        deleteVar: function (key) { unsetVariable(RUNTIME, key); },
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
            if (name === 'ajv') return P.Ajv;
            throw new Error('require(\'' + name + '\') is not supported: scripts cannot load modules');
        },
        xml2Json: function () {
            throw new Error('xml2Json is not supported');
        }
    };
    // pm.test runs the test's function at once. One that takes a callback (function (done)) passes or fails when it
    // calls it, whether at once or from a request's callback or a timer; one still waiting when the script ends fails.
    function pmTest(name, fn) {
        name = String(name);
        current.testCount = (current.testCount || 0) + 1;
        if (typeof fn !== 'function' || fn.length === 0) {
            runTest(name, fn);
            return runPm();
        }
        var pending = { name: name, settled: false };
        function done(error) {
            if (pending.settled) return;
            pending.settled = true;
            bridge.addTest(name, !error, error ? errorMessage(error) : '');
        }
        try {
            fn(done);
        } catch (e) {
            if (!pending.settled) {
                pending.settled = true;
                bridge.addTest(name, false, errorMessage(e));
            }
        }
        if (!pending.settled) {
            if (!current.pendingTests) current.pendingTests = [];
            current.pendingTests.push(pending);
        }
        return runPm();
    }
    function failPendingTests() {
        (current.pendingTests || []).forEach(function (pending) {
            if (!pending.settled) {
                pending.settled = true;
                bridge.addTest(pending.name, false, 'the test did not call its callback before the script ended');
            }
        });
    }
    var PM_TEST = function (name, fn) { return pmTest(name, fn); };
    // Postman reports a skipped test as neither passed nor failed: it is left out here.
    PM_TEST.skip = function () { return runPm(); };
    PM_TEST.index = function () { return current.testCount || 0; };

    // A callback run after the script's own code, in the run's queue with its timers.
    function defer(fn, args) {
        if (typeof fn !== 'function') return;
        if (!current.timers) current.timers = [];
        current.timers.push({ id: current.nextTimer++, at: 0, fn: fn, args: args || [] });
    }

    // What pm.sendRequest returns without a callback: a promise whose reactions run in the run's queue after the
    // script's own code (the engine's promises wait for an event loop that a script's run does not have).
    function Thenable(executor) {
        var self = this;
        Object.defineProperty(this, '__state', { value: { settled: 0, locked: false, value: undefined, reactions: [] } });
        try {
            executor(function (value) { resolveThenable(self, value); }, function (error) { rejectThenable(self, error); });
        } catch (e) {
            rejectThenable(self, e);
        }
    }
    function settleThenable(promise, kind, value) {
        var state = promise.__state;
        if (state.settled !== 0) return;
        state.settled = kind;
        state.value = value;
        state.reactions.forEach(function (reaction) { scheduleReaction(state, reaction); });
        state.reactions = [];
    }
    function rejectThenable(promise, error) {
        if (promise.__state.locked) return;
        promise.__state.locked = true;
        settleThenable(promise, 2, error);
    }
    function resolveThenable(promise, value) {
        if (promise.__state.locked) return;
        promise.__state.locked = true;
        var then;
        try {
            then = value !== null && (typeof value === 'object' || typeof value === 'function') ? value.then : undefined;
        } catch (e) {
            settleThenable(promise, 2, e);
            return;
        }
        if (typeof then !== 'function') {
            settleThenable(promise, 1, value);
            return;
        }
        var once = false;
        try {
            then.call(value, function (v) {
                if (once) return;
                once = true;
                promise.__state.locked = false;
                resolveThenable(promise, v);
            }, function (e) {
                if (once) return;
                once = true;
                settleThenable(promise, 2, e);
            });
        } catch (e) {
            if (!once) {
                once = true;
                settleThenable(promise, 2, e);
            }
        }
    }
    function scheduleReaction(state, reaction) {
        defer(function () {
            var handler = state.settled === 1 ? reaction.fulfilled : reaction.rejected;
            if (typeof handler !== 'function') {
                if (state.settled === 1) resolveThenable(reaction.next, state.value);
                else rejectThenable(reaction.next, state.value);
                return;
            }
            var result;
            try {
                result = handler(state.value);
            } catch (e) {
                rejectThenable(reaction.next, e);
                return;
            }
            resolveThenable(reaction.next, result);
        });
    }
    Thenable.prototype.then = function (fulfilled, rejected) {
        var next = new Thenable(function () {});
        var reaction = { fulfilled: fulfilled, rejected: rejected, next: next };
        if (this.__state.settled === 0) this.__state.reactions.push(reaction);
        else scheduleReaction(this.__state, reaction);
        return next;
    };
    Thenable.prototype['catch'] = function (rejected) { return this.then(undefined, rejected); };
    Thenable.prototype['finally'] = function (fn) {
        return this.then(function (value) { fn(); return value; }, function (error) { fn(); throw error; });
    };

    // ---- Postman: requests ----
    function urlText(url) {
        if (url instanceof P.Url) return url.toString();
        if (url && typeof url === 'object') return url.raw !== undefined ? asText(url.raw) : new P.Url(url).toString();
        return asText(url);
    }
    function headerPairs(headers) {
        var members = headers instanceof P.PropertyList ? headers.members : P.listOf(headers);
        var pairs = [];
        members.forEach(function (member) {
            if (typeof member === 'string') {
                var at = member.indexOf(':');
                if (at > 0) pairs.push([member.slice(0, at).trim(), member.slice(at + 1).trim()]);
                return;
            }
            if (member && !member.disabled && member.key !== undefined && member.key !== null && member.key !== '') {
                pairs.push([String(member.key), asText(member.value)]);
            }
        });
        return pairs;
    }
    function requestState(request, bodyType) {
        return { url: urlText(request.url), method: String(request.method || 'GET').toUpperCase(),
            headers: JSON.stringify(headerPairs(request.headers)),
            body: JSON.stringify(P.bodyToStored(request.body, bodyType)) };
    }
    // pm.request in Postman's shape. A pre-request script sees the request as written and changes it freely; what
    // it changed goes to the request that is sent when the script ends. Later scripts see it as it was sent.
    function pmRequest() {
        if (current.pmRequest === undefined) {
            var sent = current.phase !== PRE_REQUEST;
            var resolve = function (text) { return sent ? bridge.interpolate(text) : text; };
            var type = bridge.requestBodyType();
            var stored = bridge.requestBody();
            var request = new P.Request({
                url: resolve(bridge.requestUrl()),
                method: bridge.requestMethod(),
                headers: bridge.requestHeaders().map(function (pair) { return { key: pair[0], value: resolve(pair[1]) }; }),
                body: P.bodyFromStored(type, stored === null || stored === undefined ? null : resolve(stored)),
                id: bridge.requestId() || undefined,
                name: bridge.requestName()
            });
            current.pmRequest = request;
            current.pmRequestType = type;
            current.pmRequestWas = requestState(request, type);
        }
        return current.pmRequest;
    }
    function commitPmRequest() {
        var request = current.pmRequest;
        if (request === undefined || current.phase !== PRE_REQUEST) return;
        var was = current.pmRequestWas;
        var now = requestState(request, current.pmRequestType);
        if (now.url !== was.url) bridge.setRequestUrl(now.url);
        if (now.method !== was.method) bridge.setRequestMethod(now.method);
        if (now.headers !== was.headers) bridge.setRequestHeaders(JSON.parse(now.headers));
        if (now.body !== was.body) {
            var body = JSON.parse(now.body);
            bridge.setRequestBodyOf(body.type, body.body);
        }
    }

    // ---- Postman: cookies ----
    function cookieMatches(cookie, host, path, secure) {
        var domain = String(cookie.domain).toLowerCase();
        var domainOk = cookie.hostOnly ? host === domain
            : host === domain || (host.length > domain.length && host.slice(-domain.length - 1) === '.' + domain);
        var cookiePath = cookie.path || '/';
        var pathOk = path === cookiePath || cookiePath === '/' ||
            (path.indexOf(cookiePath) === 0 && (cookiePath.slice(-1) === '/' || path.charAt(cookiePath.length) === '/'));
        var fresh = !cookie.expires || cookie.expires * 1000 > Date.now();
        return domainOk && pathOk && (!cookie.secure || secure) && fresh;
    }
    function jarCookie(c) {
        return new P.Cookie({ name: c.name, value: c.value, domain: c.domain, hostOnly: c.hostOnly, path: c.path,
            secure: c.secure, httpOnly: c.httpOnly, session: !c.expires,
            expires: c.expires ? new Date(c.expires * 1000) : undefined });
    }
    function urlOf(text) {
        var url = new P.Url(text);
        return { host: url.getHost().toLowerCase(), path: url.getPath(), secure: url.protocol === 'https' };
    }
    function jarCookiesFor(text) {
        var at = urlOf(text);
        return bridge.jarCookies().filter(function (c) { return cookieMatches(c, at.host, at.path, at.secure); });
    }
    function setCookiesOf(pairs, host) {
        var cookies = [];
        pairs.forEach(function (pair) {
            if (String(pair[0]).toLowerCase() !== 'set-cookie') return;
            P.setCookieLines(pair[1]).forEach(function (line) {
                var cookie = P.parseSetCookie(line, host);
                if (cookie) cookies.push(cookie);
            });
        });
        return cookies;
    }
    // The cookies of the request's URL after its response: the jar's, and those the response set.
    function requestCookies() {
        if (current.cookies === undefined) {
            var url = bridge.interpolate(bridge.requestUrl());
            var list = jarCookiesFor(url).map(jarCookie);
            var data = responseData();
            if (data) {
                setCookiesOf(data.pairs, urlOf(url).host).forEach(function (cookie) {
                    if (!list.some(function (c) { return c.name === cookie.name; })) list.push(cookie);
                });
            }
            current.cookies = list;
        }
        return new P.CookieList(current.cookies);
    }
    var JAR = {
        get: function (url, name, callback) {
            var found = jarCookiesFor(asText(url)).filter(function (c) { return c.name === String(name); });
            defer(callback, [null, found.length ? found[found.length - 1].value : undefined]);
        },
        getAll: function (url, options, callback) {
            if (typeof options === 'function') callback = options;
            defer(callback, [null, jarCookiesFor(asText(url)).map(jarCookie)]);
        },
        set: function (url, name, value, callback) {
            var cookie = name && typeof name === 'object' ? name : { name: name, value: value };
            if (typeof value === 'function') callback = value;
            var at = urlOf(asText(url));
            var stored = bridge.setJarCookie({ name: asText(cookie.name !== undefined ? cookie.name : cookie.key),
                value: asText(cookie.value), domain: cookie.domain ? String(cookie.domain).replace(/^\./, '') : at.host,
                hostOnly: !cookie.domain, path: cookie.path || '/', secure: !!cookie.secure, httpOnly: !!cookie.httpOnly,
                expires: cookie.expires ? Math.floor(new Date(cookie.expires).getTime() / 1000) : 0 });
            defer(callback, stored ? [null, cookie] : [new Error('this send keeps no cookies')]);
        },
        unset: function (url, name, callback) {
            jarCookiesFor(asText(url)).forEach(function (c) {
                if (c.name === String(name)) bridge.removeJarCookie(c.domain, c.path, c.name);
            });
            defer(callback, [null]);
        },
        clear: function (url, callback) {
            jarCookiesFor(asText(url)).forEach(function (c) { bridge.removeJarCookie(c.domain, c.path, c.name); });
            defer(callback, [null]);
        }
    };
    function cookieJar() {
        return { get: JAR.get, getAll: JAR.getAll, set: JAR.set, unset: JAR.unset, clear: JAR.clear };
    }

    // ---- Postman: responses ----
    var RESPONSE_TO = { get: function () { return chai.expect(this).to; } };
    var RESPONSE_COOKIES = { get: function () { return this.__vantiroResponse.cookies(); }, enumerable: true };
    // pm.response, or a response pm.sendRequest received, from what the chains of postman_chai.js read.
    function makeResponse(data) {
        var response = {
            code: data.code,
            status: data.reason,
            responseTime: data.time,
            responseSize: data.size,
            headers: P.headerList(data.pairs),
            text: function () { return data.text(); },
            json: function (reviver) { return JSON.parse(String(data.text()).replace(/^\uFEFF/, ''), reviver); },
            reason: function () { return data.reason; },
            size: function () {
                var body = data.size;
                var header = data.pairs.reduce(function (n, p) { return n + p[0].length + p[1].length + 4; }, 0);
                return { body: body, header: header, total: body + header };
            },
            dataURI: function () {
                var type = data.headers['content-type'] || 'text/plain';
                return 'data:' + type.split(';')[0] + ';base64,' + global.btoa(unescape(encodeURIComponent(data.text())));
            },
            toJSON: function () {
                return { code: data.code, status: data.reason, header: data.pairs.map(function (p) { return { key: p[0], value: p[1] }; }),
                    body: data.text(), responseTime: data.time, responseSize: data.size };
            }
        };
        Object.defineProperty(response, 'cookies', RESPONSE_COOKIES);
        Object.defineProperty(response, '__vantiroResponse', { value: data });
        Object.defineProperty(response, 'to', RESPONSE_TO);
        return response;
    }
    function pmResponse() {
        if (current.pmResponse === undefined) {
            var data = responseData();
            current.pmResponse = data ? makeResponse(data) : undefined;
        }
        return current.pmResponse;
    }

    // ---- Postman: pm.sendRequest ----
    // A request as scripts give it (a URL, or Postman's request shape with header and body in any of their forms)
    // in the bridge's terms.
    function sendSpec(request) {
        if (typeof request === 'string' || request instanceof P.Url) request = { url: request };
        if (!request || typeof request !== 'object') throw new TypeError('pm.sendRequest needs a URL or a request');
        var headers = request instanceof P.Request ? request.headers
            : request.header !== undefined ? request.header : request.headers;
        if (typeof headers === 'string') headers = headers.split('\n').filter(function (line) { return line.trim(); });
        var pairs = headers && typeof headers === 'object' && !Array.isArray(headers) && !(headers instanceof P.PropertyList)
            ? Object.keys(headers).map(function (key) { return [key, asText(headers[key])]; })
            : headerPairs(headers || []);
        var body = request.body;
        if (typeof body === 'string') body = { mode: 'raw', raw: body };
        var stored = body === undefined || body === null ? { type: 'none', body: null } : P.bodyToStored(body, 'text');
        return { method: String(request.method || 'GET').toUpperCase(), url: urlText(request.url), headers: pairs,
            bodyType: stored.type, body: stored.body };
    }
    function sentResponseData(result, url) {
        var pairs = result.headers;
        var data = { code: result.code, reason: result.reason, headers: headerObject(pairs), pairs: pairs,
            text: function () { return result.body; }, time: result.time, size: result.size };
        var host = urlOf(url).host;
        data.cookies = function () { return new P.CookieList(setCookiesOf(pairs, host)); };
        return data;
    }
    // Sends at once, through the send's own pipeline; the callback (or the promise's reactions) runs after the
    // script's own code, as it does in Postman's runner.
    function sendRequest(request, callback) {
        var spec = sendSpec(request);
        var result = bridge.sendRequest(spec);
        var error = result.error !== undefined ? new Error(result.error) : null;
        var response = error ? undefined : makeResponse(sentResponseData(result, spec.url));
        if (typeof callback === 'function') {
            defer(callback, [error, response]);
            return undefined;
        }
        return new Thenable(function (resolve, reject) {
            if (error) reject(error);
            else resolve(response);
        });
    }

    // ---- Postman: pm ----
    var PM = {
        variablesGet: function (key) { return resolvedVariable(key); },
        variablesHas: function (key) { return resolvedVariable(key) !== undefined; },
        variablesObject: function () { return bridge.resolvedVariables(); },
        iterationGet: function (key) {
            var data = iterationData();
            return Object.prototype.hasOwnProperty.call(data, key) ? data[key] : undefined;
        },
        iterationHas: function (key) { return Object.prototype.hasOwnProperty.call(iterationData(), key); },
        iterationSet: function (key, value) { iterationData()[String(key)] = value; },
        iterationUnset: function (key) { delete iterationData()[String(key)]; },
        iterationClear: function () {
            var data = iterationData();
            Object.keys(data).forEach(function (key) { delete data[key]; });
        },
        iterationObject: function () {
            var data = iterationData();
            var copy = {};
            Object.keys(data).forEach(function (key) { copy[key] = data[key]; });
            return copy;
        },
        visualizerSet: function () {},
        visualizerClear: function () {},
        skipRequest: function () {
            runConsole().warn('pm.execution.skipRequest is not supported: the request is sent');
        },
        cookies: function () {
            var cookies = requestCookies();
            Object.defineProperty(cookies, 'jar', { value: cookieJar });
            return cookies;
        }
    };
    // The data row as a scope of its own: what a script sets on it lasts for the script's run.
    function iterationScope() {
        return { get: PM.iterationGet, has: PM.iterationHas, set: PM.iterationSet, unset: PM.iterationUnset,
            clear: PM.iterationClear, toObject: PM.iterationObject, toJSON: PM.iterationObject,
            replaceIn: SCOPES[RUNTIME].replaceIn };
    }
    var PM_ENVIRONMENT_NAME = { get: BRU.getEnvName };
    var PM_REQUEST = { get: pmRequest, enumerable: true };
    var PM_RESPONSE = { get: pmResponse, enumerable: true };
    var PM_COOKIES = {
        get: function () {
            if (current.pmCookies === undefined) current.pmCookies = PM.cookies();
            return current.pmCookies;
        },
        enumerable: true
    };
    function runPm() {
        if (!current.pm) {
            var variables = variableScope(RUNTIME);
            variables.get = PM.variablesGet;
            variables.has = PM.variablesHas;
            variables.toObject = PM.variablesObject;
            variables.toJSON = PM.variablesObject;
            var name = bridge.requestName();
            var location = [name];
            location.current = name;
            var pm = {
                test: PM_TEST,
                expect: chai.expect,
                environment: variableScope(ENVIRONMENT),
                variables: variables,
                collectionVariables: variableScope(COLLECTION),
                globals: variableScope(GLOBAL),
                iterationData: iterationScope(),
                info: { requestName: name, eventName: current.phase === PRE_REQUEST ? 'prerequest' : 'test',
                    iteration: bridge.iteration(), iterationCount: bridge.iterationCount(), requestId: bridge.requestId() },
                execution: { setNextRequest: setNext, skipRequest: PM.skipRequest, location: location },
                visualizer: { set: PM.visualizerSet, clear: PM.visualizerClear },
                setNextRequest: setNext,
                sendRequest: sendRequest,
                require: SHIMS.require
            };
            Object.defineProperty(pm, 'request', PM_REQUEST);
            Object.defineProperty(pm, 'response', PM_RESPONSE);
            Object.defineProperty(pm, 'cookies', PM_COOKIES);
            Object.defineProperty(pm.environment, 'name', PM_ENVIRONMENT_NAME);
            current.pm = pm;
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
        clearEnvironmentVariable: function (key) { unsetVariable(ENVIRONMENT, key); },
        clearEnvironmentVariables: function () { SCOPES[ENVIRONMENT].clear(); },
        setGlobalVariable: function (key, value) { setPostmanVariable(GLOBAL, key, value); },
        getGlobalVariable: function (key) { return getVariable(GLOBAL, key); },
        clearGlobalVariable: function (key) { unsetVariable(GLOBAL, key); },
        clearGlobalVariables: function () { SCOPES[GLOBAL].clear(); },
        getResponseHeader: function (name) {
            var headers = responseHeaders();
            return headers ? headers[String(name).toLowerCase()] : undefined;
        },
        getResponseCookie: function (name) {
            return current.hasResponse ? requestCookies().one(String(name)) : undefined;
        }
    };
    function newPostman() {
        return { setEnvironmentVariable: POSTMAN.setEnvironmentVariable,
            getEnvironmentVariable: POSTMAN.getEnvironmentVariable,
            clearEnvironmentVariable: POSTMAN.clearEnvironmentVariable,
            clearEnvironmentVariables: POSTMAN.clearEnvironmentVariables, setGlobalVariable: POSTMAN.setGlobalVariable,
            getGlobalVariable: POSTMAN.getGlobalVariable, clearGlobalVariable: POSTMAN.clearGlobalVariable,
            clearGlobalVariables: POSTMAN.clearGlobalVariables, getResponseHeader: POSTMAN.getResponseHeader,
            getResponseCookie: POSTMAN.getResponseCookie, setNextRequest: setNext };
    }
    // The legacy responseHeaders: the response's headers, found whatever the case of the name asked for.
    var LEGACY_HEADERS = {
        get: function (target, name) {
            if (typeof name !== 'string' || Object.prototype.hasOwnProperty.call(target, name)) return target[name];
            var lower = name.toLowerCase();
            return Object.prototype.hasOwnProperty.call(target, lower) ? target[lower] : target[name];
        },
        has: function (target, name) {
            return name in target || (typeof name === 'string' && name.toLowerCase() in target);
        }
    };
    function legacyResponseHeaders() {
        var data = responseData();
        if (!data) return undefined;
        var headers = {};
        data.pairs.forEach(function (pair) { headers[String(pair[0]).toLowerCase()] = pair[1]; });
        return new Proxy(headers, LEGACY_HEADERS);
    }
    // The legacy tv4 validator (JSON Schema), per run since it keeps the last error.
    function newTv4() {
        var tv4 = { error: null, missing: [] };
        function run(data, schema) {
            var errors = P.validateSchema(schema, data);
            var list = errors.map(function (e) { return { message: e.message, dataPath: e.dataPath, code: 0 }; });
            tv4.error = list.length ? list[0] : null;
            return list;
        }
        tv4.validate = function (data, schema) { return run(data, schema).length === 0; };
        tv4.validateResult = function (data, schema) {
            var errors = run(data, schema);
            return { valid: errors.length === 0, error: errors.length ? errors[0] : null, missing: [] };
        };
        tv4.validateMultiple = function (data, schema) {
            var errors = run(data, schema);
            return { valid: errors.length === 0, errors: errors, missing: [] };
        };
        return tv4;
    }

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

    // The legacy request: its data is the raw text, or a form's fields as an object ({} without a body).
    function legacyRequest() {
        var request = pmRequest();
        var body = request.body;
        var data = {};
        var mode;
        if (body && body.mode === 'raw') {
            data = body.raw;
            mode = 'raw';
        } else if (body && (body.mode === 'urlencoded' || body.mode === 'formdata')) {
            mode = body.mode === 'urlencoded' ? 'urlencoded' : 'params';
            body[body.mode].each(function (field) {
                if (!field.disabled) data[field.key] = field.type === 'file' ? field.src : field.value;
            });
        } else if (body && body.mode === 'graphql') {
            data = JSON.stringify(body.graphql);
            mode = 'graphql';
        }
        return { id: request.id, name: request.name, url: request.url.toString(), method: request.method,
            headers: request.getHeaders({ enabled: true }), data: data, dataMode: mode };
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
        case 12: return legacyResponseHeaders();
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
        case 25: return current.hasResponse ? requestCookies().all() : undefined;
        case 26: return newTv4();
        }
        return undefined;
    }

    return {
        fileName: SCRIPT_FILE,
        parameters: ARGUMENTS.join(', '),
        // Everything a script can be handed that outlives its run, reachable from here so that freezing the
        // built-ins freezes it too: a script cannot leave anything on it for the next one.
        shared: [CONSOLE, REQ, RES, SCOPES, BRU, PM, POSTMAN, SHIMS, runTest, setNext, responseText, responseBody,
            REQ_URL, REQ_METHOD, REQ_HEADERS, REQ_BODY, RES_BODY, PM_ENVIRONMENT_NAME, PM_TEST, PM_REQUEST, PM_RESPONSE,
            PM_COOKIES, RESPONSE_TO, RESPONSE_COOKIES, JAR, LEGACY_HEADERS, Thenable, sendRequest, cookieJar],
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
                commitPmRequest();
            } catch (e) {
                failPendingTests();
                flushTests();
                var line = e && e.fileName === SCRIPT_FILE && e.lineNumber > 0 ? e.lineNumber : lineFromStack(e && e.stack);
                return { message: errorMessage(e), line: line };
            }
            failPendingTests();
            flushTests();
            return null;
        }
    };
})(this, this.chai);
