// Library functions newer than the script engine, for scripts written against current browsers and Node.
// Syntax (async/await, object spread) cannot be added this way; the runtime reports it as unsupported instead.
(function (g) {
    'use strict';
    function define(target, name, value) {
        if (!(name in target)) {
            Object.defineProperty(target, name, { value: value, writable: true, configurable: true });
        }
    }
    define(g, 'globalThis', g);
    define(Object, 'fromEntries', function (entries) {
        var result = {};
        for (var it = entries[Symbol.iterator](), step = it.next(); !step.done; step = it.next()) {
            result[step.value[0]] = step.value[1];
        }
        return result;
    });
    define(Object, 'entries', function (o) { return Object.keys(o).map(function (k) { return [k, o[k]]; }); });
    define(Object, 'values', function (o) { return Object.keys(o).map(function (k) { return o[k]; }); });
    define(Array.prototype, 'flat', function flat(depth) {
        depth = depth === undefined ? 1 : Math.floor(Number(depth));
        var out = [];
        (function walk(list, level) {
            for (var i = 0; i < list.length; i++) {
                if (!(i in list)) continue;
                if (Array.isArray(list[i]) && level > 0) walk(list[i], level - 1);
                else out.push(list[i]);
            }
        })(this, depth);
        return out;
    });
    define(Array.prototype, 'flatMap', function flatMap(fn, self) {
        return Array.prototype.map.call(this, fn, self).flat(1);
    });
    function at(index) {
        var n = Math.trunc(Number(index)) || 0;
        if (n < 0) n += this.length;
        return n < 0 || n >= this.length ? undefined : this[n];
    }
    define(Array.prototype, 'at', at);
    define(String.prototype, 'at', at);
    define(String.prototype, 'replaceAll', function replaceAll(search, replacement) {
        if (search instanceof RegExp) {
            if (!search.global) throw new TypeError('replaceAll must be called with a global RegExp');
            return this.replace(search, replacement);
        }
        var text = String(this), needle = String(search), out = '', from = 0, found;
        if (needle === '') return text.split('').join(replacement);
        while ((found = text.indexOf(needle, from)) !== -1) {
            out += text.slice(from, found) + (typeof replacement === 'function' ? replacement(needle, found, text) : replacement);
            from = found + needle.length;
        }
        return out + text.slice(from);
    });
    define(String.prototype, 'trimStart', function () { return this.replace(/^\s+/, ''); });
    define(String.prototype, 'trimEnd', function () { return this.replace(/\s+$/, ''); });

    // Helpers from the library Postman's runner has always loaded beside scripts, which old collections use:
    // responseBody.has('text') and new Date().addDays(7).
    define(String.prototype, 'has', function has(search) {
        return search instanceof RegExp ? search.test(String(this)) : String(this).indexOf(String(search)) !== -1;
    });
    function adder(unit, setter, getter) {
        return function (amount) {
            this[setter](this[getter]() + Number(amount) * unit);
            return this;
        };
    }
    define(Date.prototype, 'addMilliseconds', adder(1, 'setMilliseconds', 'getMilliseconds'));
    define(Date.prototype, 'addSeconds', adder(1, 'setSeconds', 'getSeconds'));
    define(Date.prototype, 'addMinutes', adder(1, 'setMinutes', 'getMinutes'));
    define(Date.prototype, 'addHours', adder(1, 'setHours', 'getHours'));
    define(Date.prototype, 'addDays', adder(1, 'setDate', 'getDate'));
    define(Date.prototype, 'addWeeks', adder(7, 'setDate', 'getDate'));
    define(Date.prototype, 'addMonths', adder(1, 'setMonth', 'getMonth'));
    define(Date.prototype, 'addYears', adder(1, 'setFullYear', 'getFullYear'));

    var alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
    define(g, 'btoa', function btoa(input) {
        var text = String(input), out = '';
        for (var i = 0; i < text.length; i += 3) {
            var a = text.charCodeAt(i), b = text.charCodeAt(i + 1), c = text.charCodeAt(i + 2);
            if (a > 255 || b > 255 || c > 255) throw new Error('btoa: the text holds characters outside Latin-1');
            var bits = (a << 16) | ((b || 0) << 8) | (c || 0);
            out += alphabet.charAt(bits >> 18) + alphabet.charAt((bits >> 12) & 63) +
                (i + 1 < text.length ? alphabet.charAt((bits >> 6) & 63) : '=') +
                (i + 2 < text.length ? alphabet.charAt(bits & 63) : '=');
        }
        return out;
    });
    define(g, 'atob', function atob(input) {
        var text = String(input).replace(/[\t\n\f\r ]/g, '').replace(/=+$/, ''), out = '', bits = 0, count = 0;
        if (text.length % 4 === 1 || /[^A-Za-z0-9+/]/.test(text)) throw new Error('atob: the text is not Base64');
        for (var i = 0; i < text.length; i++) {
            bits = (bits << 6) | alphabet.indexOf(text.charAt(i));
            count += 6;
            if (count >= 8) {
                count -= 8;
                out += String.fromCharCode((bits >> count) & 255);
            }
        }
        return out;
    });
    // The part of Node's Buffer that scripts written for Postman's runner use: text to bytes and back in UTF-8,
    // Base64 (URL-safe read too), hex and Latin-1.
    function latin1(bytes) {
        var out = '';
        for (var i = 0; i < bytes.length; i++) out += String.fromCharCode(bytes[i]);
        return out;
    }
    function bytesOf(text) {
        var out = [];
        for (var i = 0; i < text.length; i++) out.push(text.charCodeAt(i) & 255);
        return out;
    }
    function Buffer(bytes) {
        Object.defineProperty(this, '__bytes', { value: bytes });
        Object.defineProperty(this, 'length', { value: bytes.length, enumerable: true });
    }
    Buffer.from = function (value, encoding) {
        if (value instanceof Buffer) return new Buffer(value.__bytes.slice());
        if (Array.isArray(value) || (typeof Uint8Array !== 'undefined' && value instanceof Uint8Array)) {
            return new Buffer(Array.prototype.map.call(value, function (b) { return Number(b) & 255; }));
        }
        var text = String(value);
        switch (String(encoding || 'utf8').toLowerCase()) {
        case 'base64':
        case 'base64url':
            text = text.replace(/-/g, '+').replace(/_/g, '/').replace(/[^A-Za-z0-9+/]/g, '');
            while (text.length % 4 !== 0) text += '=';
            return new Buffer(bytesOf(g.atob(text)));
        case 'hex':
            var hex = [];
            for (var i = 0; i + 1 < text.length; i += 2) {
                var byte = parseInt(text.substr(i, 2), 16);
                if (isNaN(byte)) break;
                hex.push(byte);
            }
            return new Buffer(hex);
        case 'latin1':
        case 'binary':
        case 'ascii':
            return new Buffer(bytesOf(text));
        }
        return new Buffer(bytesOf(unescape(encodeURIComponent(text))));
    };
    Buffer.isBuffer = function (value) { return value instanceof Buffer; };
    Buffer.byteLength = function (value, encoding) { return Buffer.from(value, encoding).length; };
    Buffer.concat = function (list) {
        var bytes = [];
        (list || []).forEach(function (buffer) { bytes = bytes.concat(Buffer.from(buffer).__bytes); });
        return new Buffer(bytes);
    };
    Buffer.prototype.toString = function (encoding) {
        var bytes = this.__bytes;
        switch (String(encoding || 'utf8').toLowerCase()) {
        case 'base64':
            return g.btoa(latin1(bytes));
        case 'base64url':
            return g.btoa(latin1(bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
        case 'hex':
            return bytes.map(function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
        case 'latin1':
        case 'binary':
        case 'ascii':
            return latin1(bytes);
        }
        try {
            return decodeURIComponent(escape(latin1(bytes)));
        } catch (e) {
            return latin1(bytes);
        }
    };
    Buffer.prototype.toJSON = function () { return { type: 'Buffer', data: this.__bytes.slice() }; };
    define(g, 'Buffer', Buffer);

    // Scripts imported from Postman read `JSON.parse(res.body)` where res.body is already the parsed body: a value
    // that is not text is handed back as it is, instead of being turned into "[object Object]" and refused.
    var parse = JSON.parse;
    Object.defineProperty(JSON, 'parse', {
        value: function (text, reviver) {
            if (text !== null && typeof text === 'object') return text;
            return parse.call(JSON, text, reviver);
        },
        writable: true, configurable: true
    });
})(this);
