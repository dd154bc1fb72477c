// The objects Postman scripts handle (header and parameter lists, URLs, request bodies, cookies, responses) as
// Postman's own runner shapes them, and a JSON Schema validator for the schema assertions. Plain data and functions:
// runtime.js builds them around the bridge for each run. Loaded before the built-ins are frozen, so every prototype
// here is frozen with them and no script can change what the next one is handed.
var __vantiroPostman = (function () {
    'use strict';

    function own(object, key) {
        return Object.prototype.hasOwnProperty.call(object, key);
    }
    function text(value) {
        if (value === undefined || value === null) return '';
        if (typeof value === 'object') {
            try { return JSON.stringify(value); } catch (e) { return String(value); }
        }
        return String(value);
    }

    // ---- members of lists: headers, query parameters, form rows, cookies ----
    function Header(key, value) {
        this.key = key;
        this.value = value;
    }
    Header.prototype.toString = function () { return this.key + ': ' + text(this.value); };
    Header.prototype.valueOf = function () { return this.value; };
    Header.prototype.toJSON = function () { return plainMember(this); };
    Header.prototype.update = function (options) { updateMember(this, options); };

    function QueryParam(key, value) {
        this.key = key;
        this.value = value;
    }
    QueryParam.prototype.toString = function () {
        if (this.key === null || this.key === undefined) return text(this.value);
        return this.value === null || this.value === undefined ? String(this.key) : this.key + '=' + text(this.value);
    };
    QueryParam.prototype.valueOf = function () { return this.value; };
    QueryParam.prototype.toJSON = function () { return plainMember(this); };
    QueryParam.prototype.update = function (options) { updateMember(this, options); };

    function FormParam(key, value) {
        this.key = key;
        this.value = value;
    }
    FormParam.prototype.toString = function () { return this.key + '=' + text(this.value); };
    FormParam.prototype.valueOf = function () { return this.value; };
    FormParam.prototype.toJSON = function () { return plainMember(this); };
    FormParam.prototype.update = function (options) { updateMember(this, options); };

    function plainMember(member) {
        var out = {};
        Object.keys(member).forEach(function (k) { if (member[k] !== undefined) out[k] = member[k]; });
        return out;
    }
    function updateMember(member, options) {
        if (!options || typeof options !== 'object') return;
        Object.keys(options).forEach(function (k) { member[k] = options[k]; });
    }

    // "Name: value" and "name=value" texts, and objects of any of the shapes scripts pass.
    function toMember(Type, item, separator) {
        if (item instanceof Type) return item;
        var member;
        if (typeof item === 'string') {
            var at = item.indexOf(separator);
            member = at < 0 ? new Type(item.trim(), separator === '=' ? null : '')
                : new Type(item.slice(0, at).trim(), item.slice(at + 1).replace(/^\s+/, ''));
            return member;
        }
        item = item || {};
        member = new Type(item.key !== undefined ? item.key : item.name, item.value);
        Object.keys(item).forEach(function (k) {
            if (k !== 'key' && k !== 'value' && k !== 'name' && typeof item[k] !== 'function') member[k] = item[k];
        });
        return member;
    }

    // ---- PropertyList: Postman's list of keyed members ----
    function PropertyList(Type, separator, caseInsensitive, members) {
        Object.defineProperty(this, '__type', { value: Type });
        Object.defineProperty(this, '__separator', { value: separator });
        Object.defineProperty(this, '__caseInsensitive', { value: caseInsensitive });
        this.members = [];
        var self = this;
        (members || []).forEach(function (m) { self.members.push(toMember(Type, m, separator)); });
    }
    function sameKey(list, a, b) {
        if (a === null || a === undefined || b === null || b === undefined) return a === b;
        return list.__caseInsensitive ? String(a).toLowerCase() === String(b).toLowerCase() : String(a) === String(b);
    }
    PropertyList.prototype.add = function (item) {
        if (item === undefined || item === null) return;
        this.members.push(toMember(this.__type, item, this.__separator));
    };
    PropertyList.prototype.append = PropertyList.prototype.add;
    PropertyList.prototype.prepend = function (item) {
        if (item === undefined || item === null) return;
        this.members.unshift(toMember(this.__type, item, this.__separator));
    };
    PropertyList.prototype.insert = function (item, before) {
        var at = typeof before === 'string' ? this.indexOf(before) : this.members.indexOf(before);
        if (at < 0) return this.add(item);
        this.members.splice(at, 0, toMember(this.__type, item, this.__separator));
    };
    PropertyList.prototype.insertAfter = function (item, after) {
        var at = typeof after === 'string' ? this.indexOf(after) : this.members.indexOf(after);
        if (at < 0) return this.add(item);
        this.members.splice(at + 1, 0, toMember(this.__type, item, this.__separator));
    };
    PropertyList.prototype.populate = function (items) {
        var self = this;
        if (typeof items === 'string') items = items.split(this.__separator === '=' ? '&' : '\n').filter(Boolean);
        (Array.isArray(items) ? items : []).forEach(function (item) { self.add(item); });
    };
    PropertyList.prototype.repopulate = function (items) {
        this.clear();
        this.populate(items);
    };
    PropertyList.prototype.assimilate = function (source, prune) {
        var self = this;
        var items = source instanceof PropertyList ? source.members : source;
        if (prune) this.clear();
        (Array.isArray(items) ? items : []).forEach(function (item) { self.upsert(item); });
    };
    PropertyList.prototype.clear = function () { this.members.splice(0, this.members.length); };
    PropertyList.prototype.remove = function (predicate, context) {
        var self = this;
        var match;
        if (typeof predicate === 'function') {
            match = function (m) { return predicate.call(context, m); };
        } else if (predicate instanceof this.__type) {
            match = function (m) { return m === predicate; };
        } else if (predicate && typeof predicate === 'object') {
            match = function (m) { return sameKey(self, m.key, predicate.key); };
        } else {
            match = function (m) { return sameKey(self, m.key, predicate); };
        }
        for (var i = this.members.length - 1; i >= 0; i--) {
            if (match(this.members[i])) this.members.splice(i, 1);
        }
    };
    PropertyList.prototype.upsert = function (item) {
        if (item === undefined || item === null) return;
        var member = toMember(this.__type, item, this.__separator);
        var existing = this.one(member.key);
        if (!existing) {
            this.members.push(member);
            return true;
        }
        existing.value = member.value;
        Object.keys(member).forEach(function (k) { if (k !== 'key') existing[k] = member[k]; });
        return false;
    };
    // The member of that key (the last one when there are several), as Postman's index keeps it.
    PropertyList.prototype.one = function (key) {
        for (var i = this.members.length - 1; i >= 0; i--) {
            if (sameKey(this, this.members[i].key, key)) return this.members[i];
        }
        return undefined;
    };
    PropertyList.prototype.get = function (key) {
        var member = this.one(key);
        return member ? member.value : undefined;
    };
    PropertyList.prototype.has = function (item, value) {
        var self = this;
        var key = item && typeof item === 'object' ? item.key : item;
        if (arguments.length < 2 && !(item && typeof item === 'object' && own(item, 'value'))) {
            return this.one(key) !== undefined;
        }
        var wanted = arguments.length < 2 ? item.value : value;
        return this.members.some(function (m) { return sameKey(self, m.key, key) && m.value === wanted; });
    };
    PropertyList.prototype.idx = function (index) { return this.members[index]; };
    PropertyList.prototype.indexOf = function (item) {
        if (item instanceof this.__type) return this.members.indexOf(item);
        for (var i = 0; i < this.members.length; i++) {
            if (sameKey(this, this.members[i].key, item)) return i;
        }
        return -1;
    };
    PropertyList.prototype.count = function () { return this.members.length; };
    PropertyList.prototype.all = function () { return this.members.slice(); };
    PropertyList.prototype.each = function (fn, context) { this.members.forEach(function (m) { fn.call(context, m); }); };
    PropertyList.prototype.filter = function (fn, context) { return this.members.filter(fn, context); };
    PropertyList.prototype.find = function (fn, context) {
        for (var i = 0; i < this.members.length; i++) {
            if (fn.call(context, this.members[i], i)) return this.members[i];
        }
        return undefined;
    };
    PropertyList.prototype.map = function (fn, context) { return this.members.map(fn, context); };
    PropertyList.prototype.reduce = function (fn, start, context) {
        return this.members.reduce(function (acc, m) { return fn.call(context, acc, m); }, start);
    };
    PropertyList.prototype.toObject = function (excludeDisabled, caseSensitive, multiValue, sanitizeKeys) {
        var out = {};
        var self = this;
        this.members.forEach(function (m) {
            if ((excludeDisabled && m.disabled) || (sanitizeKeys && !m.key)) return;
            var key = self.__caseInsensitive && !caseSensitive ? String(m.key).toLowerCase() : m.key;
            if (multiValue && own(out, key)) {
                if (!Array.isArray(out[key])) out[key] = [out[key]];
                out[key].push(m.value);
            } else {
                out[key] = m.value;
            }
        });
        return out;
    };
    PropertyList.prototype.toJSON = function () { return this.members.map(function (m) { return m.toJSON(); }); };
    PropertyList.prototype.toString = function () {
        var enabled = this.members.filter(function (m) { return !m.disabled; });
        return enabled.map(function (m) { return m.toString(); }).join(this.__separator === '=' ? '&' : '\n');
    };
    PropertyList.prototype.contentSize = function () { return this.toString().length; };
    PropertyList.isPropertyList = function (value) { return value instanceof PropertyList; };

    function headerList(pairs) {
        return new PropertyList(Header, ':', true, (pairs || []).map(function (p) {
            return Array.isArray(p) ? { key: p[0], value: p[1] } : p;
        }));
    }
    function queryList(members) { return new PropertyList(QueryParam, '=', false, members); }
    function formList(members) { return new PropertyList(FormParam, '=', false, members); }

    // ---- URL ----
    function parseQuery(query) {
        if (query === undefined) return [];
        return query.split('&').map(function (part) {
            var at = part.indexOf('=');
            return at < 0 ? { key: part, value: null } : { key: part.slice(0, at), value: part.slice(at + 1) };
        });
    }
    // Splits a URL as typed, {{placeholders}} and all, into Postman's parts; joining them gives the text back.
    function Url(raw) {
        this.update(raw);
    }
    Url.prototype.update = function (raw) {
        if (raw instanceof Url) raw = raw.toString();
        if (raw && typeof raw === 'object') {
            var parts = raw;
            raw = parts.raw !== undefined ? parts.raw : '';
            if (parts.raw === undefined) {
                this.protocol = parts.protocol;
                this.auth = parts.auth;
                this.host = typeof parts.host === 'string' ? parts.host.split('.') : parts.host;
                this.port = parts.port;
                this.path = typeof parts.path === 'string' ? parts.path.replace(/^\//, '').split('/') : parts.path;
                this.query = queryList(Array.isArray(parts.query) ? parts.query : []);
                this.hash = parts.hash;
                this.variables = queryList(parts.variable || []);
                return;
            }
        }
        var rest = String(raw === undefined || raw === null ? '' : raw).trim();
        var at = rest.indexOf('#');
        this.hash = undefined;
        if (at >= 0) {
            this.hash = rest.slice(at + 1);
            rest = rest.slice(0, at);
        }
        var query;
        at = rest.indexOf('?');
        if (at >= 0) {
            query = rest.slice(at + 1);
            rest = rest.slice(0, at);
        }
        var protocol = /^([^:\/?#{}\s]+|\{\{[^}]*\}\}):\/\//.exec(rest);
        this.protocol = undefined;
        if (protocol) {
            this.protocol = protocol[1];
            rest = rest.slice(protocol[0].length);
        }
        var slash = rest.indexOf('/');
        var authority = slash < 0 ? rest : rest.slice(0, slash);
        var pathText = slash < 0 ? undefined : rest.slice(slash + 1);
        this.auth = undefined;
        var atSign = authority.lastIndexOf('@');
        if (atSign >= 0) {
            var credentials = authority.slice(0, atSign);
            var colon = credentials.indexOf(':');
            this.auth = colon < 0 ? { user: credentials, password: undefined }
                : { user: credentials.slice(0, colon), password: credentials.slice(colon + 1) };
            authority = authority.slice(atSign + 1);
        }
        var port = /:(\d+|\{\{[^}]*\}\})$/.exec(authority);
        this.port = undefined;
        if (port && authority.lastIndexOf(']') < port.index) {
            this.port = port[1];
            authority = authority.slice(0, port.index);
        }
        this.host = authority === '' ? undefined : authority.split('.');
        this.path = pathText === undefined ? undefined : pathText.split('/');
        this.query = queryList(parseQuery(query));
        if (!own(this, 'variables')) this.variables = queryList([]);
    };
    Url.prototype.getHost = function () { return this.host ? [].concat(this.host).join('.') : ''; };
    Url.prototype.getRemote = function (forcePort) {
        var port = this.port !== undefined ? this.port : (forcePort ? (this.protocol === 'https' ? '443' : '80') : undefined);
        return this.getHost() + (port !== undefined && port !== '' ? ':' + port : '');
    };
    Url.prototype.getPath = function () {
        var path = this.path === undefined ? [] : [].concat(this.path);
        return '/' + path.join('/');
    };
    Url.prototype.getQueryString = function () { return this.query ? this.query.toString() : ''; };
    Url.prototype.getPathWithQuery = function () {
        var query = this.getQueryString();
        return this.getPath() + (query ? '?' + query : '');
    };
    Url.prototype.getRaw = function () { return this.toString(); };
    Url.prototype.getOAuth1BaseUrl = function () {
        return (this.protocol || 'http') + '://' + this.getRemote() + this.getPath();
    };
    Url.prototype.toString = function (forceProtocol) {
        var out = '';
        if (this.protocol) out += this.protocol + '://';
        else if (forceProtocol) out += 'http://';
        if (this.auth && (this.auth.user || this.auth.password)) {
            out += (this.auth.user || '') + (this.auth.password !== undefined ? ':' + this.auth.password : '') + '@';
        }
        out += this.getHost();
        if (this.port !== undefined && this.port !== null && this.port !== '') out += ':' + this.port;
        if (this.path !== undefined && this.path !== null) {
            out += '/' + (typeof this.path === 'string' ? this.path.replace(/^\//, '') : [].concat(this.path).join('/'));
        }
        if (this.query) {
            var query = this.query instanceof PropertyList ? this.query.toString()
                : queryList(Array.isArray(this.query) ? this.query : parseQuery(String(this.query))).toString();
            var anyEnabled = this.query instanceof PropertyList
                ? this.query.members.some(function (m) { return !m.disabled; }) : query !== '';
            if (anyEnabled) out += '?' + query;
        }
        if (this.hash !== undefined && this.hash !== null) out += '#' + this.hash;
        return out;
    };
    Url.prototype.toJSON = function () {
        return { raw: this.toString(), protocol: this.protocol, host: this.host, port: this.port, path: this.path,
            query: this.query ? this.query.toJSON() : [], hash: this.hash };
    };
    Url.prototype.addQueryParams = function (params) {
        var query = this.query;
        if (typeof params === 'string') params = parseQuery(params);
        (Array.isArray(params) ? params : [params]).forEach(function (p) { query.add(p); });
    };
    Url.prototype.removeQueryParams = function (params) {
        var query = this.query;
        (Array.isArray(params) ? params : [params]).forEach(function (p) {
            query.remove(p && typeof p === 'object' ? p.key : p);
        });
    };
    Url.parse = function (raw) { return new Url(raw).toJSON(); };
    Url.isUrl = function (value) { return value instanceof Url; };

    // ---- request bodies ----
    // A body in Postman's shape from the stored kind and text; stored forms are JSON lists of rows.
    function RequestBody(options) {
        this.update(options || {});
    }
    RequestBody.prototype.update = function (options) {
        if (typeof options === 'string') options = { mode: 'raw', raw: options };
        options = options || {};
        var mode = options.mode;
        this.mode = mode;
        if (mode === 'raw' || options.raw !== undefined) {
            this.mode = mode || 'raw';
            this.raw = typeof options.raw === 'string' ? options.raw : text(options.raw);
        }
        if (mode === 'urlencoded') this.urlencoded = formList(listOf(options.urlencoded));
        if (mode === 'formdata') this.formdata = formList(listOf(options.formdata));
        if (mode === 'graphql') this.graphql = options.graphql || {};
        if (mode === 'file') this.file = options.file || {};
        if (options.options !== undefined) this.options = options.options;
        if (options.disabled !== undefined) this.disabled = options.disabled;
    };
    function listOf(value) {
        if (value instanceof PropertyList) return value.members;
        if (Array.isArray(value)) return value;
        if (typeof value === 'string') return parseQuery(value);
        if (value && typeof value === 'object') {
            return Object.keys(value).map(function (k) { return { key: k, value: value[k] }; });
        }
        return [];
    }
    RequestBody.prototype.isEmpty = function () {
        switch (this.mode) {
        case 'raw': return !this.raw;
        case 'urlencoded': return !this.urlencoded || this.urlencoded.count() === 0;
        case 'formdata': return !this.formdata || this.formdata.count() === 0;
        case 'graphql': return !this.graphql || !this.graphql.query;
        case 'file': return !this.file || !this.file.src;
        }
        return true;
    };
    RequestBody.prototype.toString = function () {
        switch (this.mode) {
        case 'raw': return this.raw === undefined ? '' : String(this.raw);
        case 'urlencoded': return this.urlencoded ? this.urlencoded.toString() : '';
        case 'formdata': return this.formdata ? this.formdata.toString() : '';
        case 'graphql': return text(this.graphql);
        }
        return '';
    };
    RequestBody.prototype.toJSON = function () {
        var out = { mode: this.mode };
        if (this.mode === 'raw') out.raw = this.raw;
        if (this.mode === 'urlencoded') out.urlencoded = this.urlencoded ? this.urlencoded.toJSON() : [];
        if (this.mode === 'formdata') out.formdata = this.formdata ? this.formdata.toJSON() : [];
        if (this.mode === 'graphql') out.graphql = this.graphql;
        if (this.mode === 'file') out.file = this.file;
        if (this.options !== undefined) out.options = this.options;
        return out;
    };

    var RAW_LANGUAGE = { json: 'json', text: 'text', xml: 'xml' };
    // The body of a stored request (its kind and text) in Postman's shape.
    function bodyFromStored(type, stored) {
        var rows;
        switch (type) {
        case 'json': case 'text': case 'xml':
            return new RequestBody({ mode: 'raw', raw: stored === null || stored === undefined ? '' : stored,
                options: { raw: { language: RAW_LANGUAGE[type] } } });
        case 'form-urlencoded': case 'multipart-form':
            try { rows = JSON.parse(stored || '[]'); } catch (e) { rows = []; }
            rows = (Array.isArray(rows) ? rows : []).map(function (row) {
                var member = { key: row.key, value: row.value };
                if (row.enabled === false) member.disabled = true;
                if (type === 'multipart-form') {
                    member.type = row.type === 'file' ? 'file' : 'text';
                    if (row.type === 'file') {
                        member.src = row.value;
                    }
                    if (row.contentType) member.contentType = row.contentType;
                }
                return member;
            });
            return new RequestBody(type === 'multipart-form' ? { mode: 'formdata', formdata: rows }
                : { mode: 'urlencoded', urlencoded: rows });
        case 'graphql': {
            var graphql;
            try { graphql = JSON.parse(stored || '{}'); } catch (e) { graphql = {}; }
            return new RequestBody({ mode: 'graphql', graphql: { query: graphql.query || '', variables: graphql.variables || '' } });
        }
        case 'binary': {
            var file;
            try { file = JSON.parse(stored || '{}'); } catch (e) { file = {}; }
            return new RequestBody({ mode: 'file', file: { src: file.path || '' } });
        }
        }
        if (stored !== null && stored !== undefined && stored !== '') return new RequestBody({ mode: 'raw', raw: stored });
        return new RequestBody({});
    }
    // The stored kind and text of a body in Postman's shape (or of anything a script assigned in its place):
    // {type, body}, body null for none.
    function bodyToStored(body, previousType) {
        if (body === undefined || body === null) return { type: 'none', body: null };
        if (typeof body === 'string') body = { mode: 'raw', raw: body };
        var mode = body.mode || (body.raw !== undefined ? 'raw' : body.urlencoded !== undefined ? 'urlencoded'
            : body.formdata !== undefined ? 'formdata' : body.graphql !== undefined ? 'graphql'
                : body.file !== undefined ? 'file' : undefined);
        function rows(list, multipart) {
            return listOf(list).map(function (m) {
                var row = { key: text(m.key), value: multipart && m.type === 'file' ? text(m.src !== undefined ? m.src : m.value)
                    : text(m.value), enabled: !m.disabled, type: multipart && m.type === 'file' ? 'file' : 'text' };
                if (multipart && m.contentType) row.contentType = String(m.contentType);
                return row;
            });
        }
        switch (mode) {
        case 'raw': {
            var raw = typeof body.raw === 'string' ? body.raw : text(body.raw);
            var language = body.options && body.options.raw && body.options.raw.language;
            // The language chosen wins; else a body that was raw keeps its kind, and any other goes as text, as
            // Postman's runner sends a raw body without one.
            var type = RAW_LANGUAGE[language] || (RAW_LANGUAGE[previousType] ? previousType : 'text');
            return { type: type, body: raw };
        }
        case 'urlencoded':
            return { type: 'form-urlencoded', body: JSON.stringify(rows(body.urlencoded, false)) };
        case 'formdata':
            return { type: 'multipart-form', body: JSON.stringify(rows(body.formdata, true)) };
        case 'graphql': {
            var graphql = body.graphql || {};
            var variables = graphql.variables;
            return { type: 'graphql', body: JSON.stringify({ query: text(graphql.query),
                variables: typeof variables === 'string' ? variables : variables === undefined ? '' : text(variables) }) };
        }
        case 'file':
            return { type: 'binary', body: JSON.stringify({ path: text(body.file && body.file.src) }) };
        }
        return { type: 'none', body: null };
    }

    // ---- requests ----
    // A request in Postman's shape: {url, method, headers: [[name, value]] or members, body: RequestBody}.
    function Request(options) {
        options = options || {};
        this.url = options.url instanceof Url ? options.url : new Url(options.url);
        this.method = options.method === undefined ? 'GET' : String(options.method).toUpperCase();
        this.headers = headerList(options.headers);
        this.body = options.body instanceof RequestBody ? options.body : new RequestBody(options.body);
        if (options.id !== undefined) this.id = options.id;
        if (options.name !== undefined) this.name = options.name;
    }
    // {name: value} of the headers; options as Postman's: enabled (leave disabled ones out), ignoreCase (lower-case
    // names), multiValue (repeated names as lists), sanitizeKeys (no empty names).
    Request.prototype.getHeaders = function (options) {
        options = options || {};
        var out = {};
        this.headers.each(function (h) {
            if ((options.enabled && h.disabled) || (options.sanitizeKeys && !h.key)) return;
            var key = options.ignoreCase ? String(h.key).toLowerCase() : h.key;
            if (options.multiValue && own(out, key)) {
                if (!Array.isArray(out[key])) out[key] = [out[key]];
                out[key].push(h.value);
            } else {
                out[key] = options.multiValue ? [h.value] : h.value;
            }
        });
        return out;
    };
    Request.prototype.forEachHeader = function (fn, context) { this.headers.each(fn, context); };
    Request.prototype.addHeader = function (header) { this.headers.add(header); };
    Request.prototype.upsertHeader = function (header) { this.headers.upsert(header); };
    Request.prototype.removeHeader = function (header, options) {
        var key = header && typeof header === 'object' ? header.key : header;
        if (options && options.ignoreCase === false) {
            this.headers.remove(function (h) { return h.key === key; });
        } else {
            this.headers.remove(key);
        }
    };
    Request.prototype.addQueryParams = function (params) { this.url.addQueryParams(params); };
    Request.prototype.removeQueryParams = function (params) { this.url.removeQueryParams(params); };
    Request.prototype.update = function (options) {
        options = options || {};
        if (options.url !== undefined) this.url = options.url instanceof Url ? options.url : new Url(options.url);
        if (options.method !== undefined) this.method = String(options.method).toUpperCase();
        if (options.header !== undefined || options.headers !== undefined) {
            this.headers = headerList(listOf(options.header !== undefined ? options.header : options.headers));
        }
        if (options.body !== undefined) this.body = new RequestBody(options.body);
    };
    Request.prototype.size = function () {
        var body = this.body ? this.body.toString() : '';
        var header = this.headers.toString();
        return { body: body.length, header: header.length, total: body.length + header.length };
    };
    Request.prototype.toJSON = function () {
        return { url: this.url instanceof Url ? this.url.toJSON() : this.url, method: this.method,
            header: this.headers instanceof PropertyList ? this.headers.toJSON() : this.headers,
            body: this.body && typeof this.body.toJSON === 'function' ? this.body.toJSON() : this.body };
    };

    // ---- cookies ----
    function Cookie(options) {
        var self = this;
        Object.keys(options || {}).forEach(function (k) { self[k] = options[k]; });
    }
    Cookie.prototype.valueOf = function () { return this.value; };
    Cookie.prototype.toString = function () { return this.name + '=' + this.value; };
    Cookie.prototype.toJSON = function () { return plainMember(this); };
    // Cookie lists are keyed by name.
    function CookieList(cookies) {
        this.members = (cookies || []).map(function (c) {
            var cookie = c instanceof Cookie ? c : new Cookie(c);
            return cookie;
        });
    }
    ['one', 'has', 'idx', 'count', 'all', 'each', 'filter', 'find', 'map', 'reduce', 'toJSON', 'toString'].forEach(
        function (name) { CookieList.prototype[name] = PropertyList.prototype[name]; });
    Object.defineProperty(CookieList.prototype, '__caseInsensitive', { value: false });
    CookieList.prototype.one = function (name) {
        for (var i = this.members.length - 1; i >= 0; i--) {
            if (this.members[i].name === String(name)) return this.members[i];
        }
        return undefined;
    };
    CookieList.prototype.get = function (name) {
        var cookie = this.one(name);
        return cookie ? cookie.value : undefined;
    };
    CookieList.prototype.has = function (name, value) {
        var cookie = this.one(name);
        return cookie !== undefined && (arguments.length < 2 || cookie.value === value);
    };
    CookieList.prototype.toObject = function () {
        var out = {};
        this.members.forEach(function (c) { out[c.name] = c.value; });
        return out;
    };

    // One Set-Cookie value as a cookie for the host that set it.
    function parseSetCookie(line, host) {
        var parts = String(line).split(';');
        var first = parts.shift();
        var equals = first.indexOf('=');
        if (equals <= 0) return null;
        var cookie = { name: first.slice(0, equals).trim(), value: first.slice(equals + 1).trim(), domain: host,
            hostOnly: true, path: '/', secure: false, httpOnly: false, session: true, extensions: [] };
        parts.forEach(function (part) {
            var at = part.indexOf('=');
            var key = (at < 0 ? part : part.slice(0, at)).trim().toLowerCase();
            var value = at < 0 ? '' : part.slice(at + 1).trim();
            if (key === 'domain' && value) {
                cookie.domain = value.replace(/^\./, '');
                cookie.hostOnly = false;
            } else if (key === 'path') {
                cookie.path = value || '/';
            } else if (key === 'expires') {
                var date = new Date(value);
                if (!isNaN(date.getTime())) {
                    cookie.expires = date;
                    cookie.session = false;
                }
            } else if (key === 'max-age') {
                cookie.maxAge = Number(value);
                cookie.session = false;
            } else if (key === 'secure') {
                cookie.secure = true;
            } else if (key === 'httponly') {
                cookie.httpOnly = true;
            } else if (key) {
                cookie.extensions.push({ key: part.slice(0, at < 0 ? part.length : at).trim(), value: value });
            }
        });
        return new Cookie(cookie);
    }
    // The Set-Cookie header's values: repeated ones arrive joined with ", ", which also appears inside an Expires
    // date, so a comma starts a new cookie only where a "name=" follows it.
    function setCookieLines(value) {
        if (value === undefined || value === null) return [];
        return String(value).split(/,\s*(?=[^;,=\s]+=)/);
    }

    // ---- JSON Schema (draft-07, with the draft-04 forms of exclusive bounds) ----
    function typeOf(value) {
        if (value === null) return 'null';
        if (Array.isArray(value)) return 'array';
        if (typeof value === 'number') return Number.isInteger(value) ? 'integer' : 'number';
        return typeof value;
    }
    function matchesType(value, type) {
        var actual = typeOf(value);
        return actual === type || (type === 'number' && actual === 'integer');
    }
    function deepEqual(a, b) {
        if (a === b) return true;
        if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
        if (Array.isArray(a) !== Array.isArray(b)) return false;
        var ka = Object.keys(a), kb = Object.keys(b);
        if (ka.length !== kb.length) return false;
        return ka.every(function (k) { return own(b, k) && deepEqual(a[k], b[k]); });
    }
    var FORMATS = {
        'date-time': /^\d{4}-\d{2}-\d{2}[Tt ]\d{2}:\d{2}:\d{2}(\.\d+)?([Zz]|[+-]\d{2}:?\d{2})$/,
        date: /^\d{4}-\d{2}-\d{2}$/,
        time: /^\d{2}:\d{2}:\d{2}(\.\d+)?([Zz]|[+-]\d{2}:?\d{2})?$/,
        email: /^[^\s@]+@[^\s@]+\.[^\s@]+$/,
        uri: /^[A-Za-z][A-Za-z0-9+.-]*:[^\s]*$/,
        uuid: /^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$/,
        ipv4: /^(25[0-5]|2[0-4]\d|1?\d?\d)(\.(25[0-5]|2[0-4]\d|1?\d?\d)){3}$/,
        hostname: /^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$/
    };
    function resolveRef(root, ref) {
        if (ref === '#') return root;
        if (ref.indexOf('#/') !== 0) throw new Error('can\'t resolve reference ' + ref + ': only references inside the schema are followed');
        var node = root;
        ref.slice(2).split('/').forEach(function (part) {
            part = decodeURIComponent(part).replace(/~1/g, '/').replace(/~0/g, '~');
            node = node !== undefined && node !== null ? node[part] : undefined;
        });
        if (node === undefined) throw new Error('can\'t resolve reference ' + ref);
        return node;
    }
    // Every error of `data` against `schema`, each {dataPath, message} as ajv words them ("should be string").
    function validate(schema, data) {
        var errors = [];
        function fail(path, message) { errors.push({ dataPath: path, message: message }); }
        function check(node, value, path, depth) {
            if (depth > 100) throw new Error('the schema nests its references too deep');
            if (node === true || node === undefined) return;
            if (node === false) return fail(path, 'boolean schema is false');
            if (typeof node !== 'object' || node === null) return;
            if (node.$ref !== undefined) return check(resolveRef(schema, String(node.$ref)), value, path, depth + 1);
            var actual = typeOf(value);
            if (node.type !== undefined) {
                var types = [].concat(node.type);
                if (!types.some(function (t) { return matchesType(value, t); })) {
                    return fail(path, 'should be ' + types.join(','));
                }
            }
            if (node.enum !== undefined && !node.enum.some(function (e) { return deepEqual(e, value); })) {
                fail(path, 'should be equal to one of the allowed values');
            }
            if (own(node, 'const') && !deepEqual(node.const, value)) fail(path, 'should be equal to constant');
            if (actual === 'integer' || actual === 'number') {
                if (node.minimum !== undefined) {
                    if (node.exclusiveMinimum === true ? value <= node.minimum : value < node.minimum) {
                        fail(path, 'should be ' + (node.exclusiveMinimum === true ? '>' : '>=') + ' ' + node.minimum);
                    }
                }
                if (node.maximum !== undefined) {
                    if (node.exclusiveMaximum === true ? value >= node.maximum : value > node.maximum) {
                        fail(path, 'should be ' + (node.exclusiveMaximum === true ? '<' : '<=') + ' ' + node.maximum);
                    }
                }
                if (typeof node.exclusiveMinimum === 'number' && value <= node.exclusiveMinimum) {
                    fail(path, 'should be > ' + node.exclusiveMinimum);
                }
                if (typeof node.exclusiveMaximum === 'number' && value >= node.exclusiveMaximum) {
                    fail(path, 'should be < ' + node.exclusiveMaximum);
                }
                if (node.multipleOf !== undefined) {
                    var quotient = value / node.multipleOf;
                    if (Math.abs(quotient - Math.round(quotient)) > 1e-9) fail(path, 'should be multiple of ' + node.multipleOf);
                }
            }
            if (actual === 'string') {
                var length = Array.from(value).length;
                if (node.minLength !== undefined && length < node.minLength) {
                    fail(path, 'should NOT be shorter than ' + node.minLength + ' characters');
                }
                if (node.maxLength !== undefined && length > node.maxLength) {
                    fail(path, 'should NOT be longer than ' + node.maxLength + ' characters');
                }
                if (node.pattern !== undefined && !new RegExp(node.pattern).test(value)) {
                    fail(path, 'should match pattern "' + node.pattern + '"');
                }
                if (node.format !== undefined && FORMATS[node.format] && !FORMATS[node.format].test(value)) {
                    fail(path, 'should match format "' + node.format + '"');
                }
            }
            if (actual === 'array') {
                if (node.minItems !== undefined && value.length < node.minItems) {
                    fail(path, 'should NOT have fewer than ' + node.minItems + ' items');
                }
                if (node.maxItems !== undefined && value.length > node.maxItems) {
                    fail(path, 'should NOT have more than ' + node.maxItems + ' items');
                }
                if (node.uniqueItems === true) {
                    for (var i = 0; i < value.length; i++) {
                        for (var j = i + 1; j < value.length; j++) {
                            if (deepEqual(value[i], value[j])) {
                                fail(path, 'should NOT have duplicate items (items ## ' + j + ' and ' + i + ' are identical)');
                                i = value.length;
                                break;
                            }
                        }
                    }
                }
                if (Array.isArray(node.items)) {
                    value.forEach(function (item, index) {
                        if (index < node.items.length) check(node.items[index], item, path + '[' + index + ']', depth + 1);
                        else if (node.additionalItems !== undefined) {
                            check(node.additionalItems, item, path + '[' + index + ']', depth + 1);
                        }
                    });
                } else if (node.items !== undefined) {
                    value.forEach(function (item, index) { check(node.items, item, path + '[' + index + ']', depth + 1); });
                }
                if (node.contains !== undefined && !value.some(function (item) { return valid(node.contains, item, depth); })) {
                    fail(path, 'should contain a valid item');
                }
            }
            if (actual === 'object') {
                var keys = Object.keys(value);
                (node.required || []).forEach(function (key) {
                    if (!own(value, key)) fail(path, 'should have required property \'' + key + '\'');
                });
                if (node.minProperties !== undefined && keys.length < node.minProperties) {
                    fail(path, 'should NOT have fewer than ' + node.minProperties + ' properties');
                }
                if (node.maxProperties !== undefined && keys.length > node.maxProperties) {
                    fail(path, 'should NOT have more than ' + node.maxProperties + ' properties');
                }
                var patterns = node.patternProperties || {};
                keys.forEach(function (key) {
                    var childPath = /^[A-Za-z_$][\w$]*$/.test(key) ? path + '.' + key : path + '[\'' + key + '\']';
                    var matched = false;
                    if (node.properties && own(node.properties, key)) {
                        matched = true;
                        check(node.properties[key], value[key], childPath, depth + 1);
                    }
                    Object.keys(patterns).forEach(function (pattern) {
                        if (new RegExp(pattern).test(key)) {
                            matched = true;
                            check(patterns[pattern], value[key], childPath, depth + 1);
                        }
                    });
                    if (!matched && node.additionalProperties !== undefined) {
                        if (node.additionalProperties === false) fail(path, 'should NOT have additional properties');
                        else check(node.additionalProperties, value[key], childPath, depth + 1);
                    }
                    if (node.propertyNames !== undefined && !valid(node.propertyNames, key, depth)) {
                        fail(path, 'property name \'' + key + '\' is invalid');
                    }
                });
                Object.keys(node.dependencies || {}).forEach(function (key) {
                    if (!own(value, key)) return;
                    var dependency = node.dependencies[key];
                    if (Array.isArray(dependency)) {
                        dependency.forEach(function (needed) {
                            if (!own(value, needed)) {
                                fail(path, 'should have property ' + needed + ' when property ' + key + ' is present');
                            }
                        });
                    } else {
                        check(dependency, value, path, depth + 1);
                    }
                });
            }
            (node.allOf || []).forEach(function (sub) { check(sub, value, path, depth + 1); });
            if (node.anyOf !== undefined && !node.anyOf.some(function (sub) { return valid(sub, value, depth); })) {
                fail(path, 'should match some schema in anyOf');
            }
            if (node.oneOf !== undefined) {
                var passing = node.oneOf.filter(function (sub) { return valid(sub, value, depth); }).length;
                if (passing !== 1) fail(path, 'should match exactly one schema in oneOf');
            }
            if (node.not !== undefined && valid(node.not, value, depth)) fail(path, 'should NOT be valid');
            if (node.if !== undefined) {
                if (valid(node.if, value, depth)) {
                    if (node.then !== undefined) check(node.then, value, path, depth + 1);
                } else if (node.else !== undefined) {
                    check(node.else, value, path, depth + 1);
                }
            }
        }
        function valid(node, value, depth) {
            var before = errors.length;
            check(node, value, '', depth + 1);
            var ok = errors.length === before;
            errors.length = before;
            return ok;
        }
        check(schema, data, '', 0);
        return errors;
    }
    // ajv's one-line summary: "data.id should be string, data should have required property 'name'".
    function schemaErrorsText(errors) {
        return errors.map(function (e) { return 'data' + e.dataPath + ' ' + e.message; }).join(', ');
    }

    // What require('ajv') gives: the validator above behind ajv's calls (new Ajv().validate(schema, data), compile).
    function Ajv() {
        this.errors = null;
    }
    function ajvErrors(errors) {
        return errors.length ? errors.map(function (e) {
            return { dataPath: e.dataPath, instancePath: e.dataPath.replace(/\./g, '/'), message: e.message };
        }) : null;
    }
    Ajv.prototype.validate = function (schema, data) {
        this.errors = ajvErrors(validate(schema, data));
        return this.errors === null;
    };
    Ajv.prototype.compile = function (schema) {
        var check = function (data) {
            check.errors = ajvErrors(validate(schema, data));
            return check.errors === null;
        };
        check.errors = null;
        return check;
    };
    Ajv.prototype.errorsText = function (errors) {
        var list = errors === undefined ? this.errors : errors;
        return list ? list.map(function (e) { return 'data' + e.dataPath + ' ' + e.message; }).join(', ') : 'No errors';
    };
    Ajv.prototype.addSchema = function () { return this; };
    Ajv.prototype.addFormat = function () { return this; };
    Ajv.prototype.addKeyword = function () { return this; };

    return {
        Ajv: Ajv,
        Header: Header, QueryParam: QueryParam, FormParam: FormParam, PropertyList: PropertyList, Url: Url,
        RequestBody: RequestBody, Request: Request, listOf: listOf, text: text, Cookie: Cookie, CookieList: CookieList,
        headerList: headerList, queryList: queryList, formList: formList,
        bodyFromStored: bodyFromStored, bodyToStored: bodyToStored,
        parseSetCookie: parseSetCookie, setCookieLines: setCookieLines,
        validateSchema: validate, schemaErrorsText: schemaErrorsText, deepEqual: deepEqual
    };
})();
