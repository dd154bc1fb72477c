// Runs last when an engine starts: freezes every built-in and library object reachable from the global object, so
// one script cannot change what the next one sees, and returns the function that undoes what a script may still
// change: globals it created by assigning to an undeclared name, and the few built-in members left writable below.
// The global object itself stays extensible because sloppy scripts (most of those written for Postman) create
// globals that way, and refusing would turn them into ReferenceErrors.
(function (g) {
    'use strict';
    // Members that ordinary code assigns on its own objects ("this.message = ..." in an error subclass). Read-only
    // on a prototype they would make that assignment fail, so they stay writable and are put back after each run.
    // (Turning them into accessors, the usual remedy, crashes this engine.)
    var overridable = { constructor: true, toString: true, valueOf: true, toLocaleString: true, toJSON: true,
        message: true, name: true };
    var restore = [];
    var pending = [];
    var seen = new Set();
    function visit(value) {
        if (((typeof value === 'object' && value !== null) || typeof value === 'function') && value !== g &&
            !seen.has(value)) {
            seen.add(value);
            pending.push(value);
        }
    }
    Object.getOwnPropertyNames(g).forEach(function (name) {
        visit(Object.getOwnPropertyDescriptor(g, name).value);
    });
    while (pending.length > 0) {
        var object = pending.pop();
        visit(Object.getPrototypeOf(object));
        var keys = Reflect.ownKeys(object);
        var keep = false;
        keys.forEach(function (key) {
            var descriptor = Object.getOwnPropertyDescriptor(object, key);
            if (!descriptor) return;
            visit(descriptor.value);
            visit(descriptor.get);
            visit(descriptor.set);
            if (typeof object !== 'function' && 'value' in descriptor && descriptor.writable &&
                typeof key === 'string' && overridable[key] === true) {
                keep = true;
                restore.push([object, key, descriptor.value]);
            }
        });
        if (!keep) {
            Object.freeze(object);
            continue;
        }
        keys.forEach(function (key) {
            var descriptor = Object.getOwnPropertyDescriptor(object, key);
            var writable = typeof key === 'string' && overridable[key] === true;
            if ('value' in descriptor) {
                Object.defineProperty(object, key, { writable: descriptor.writable && writable, configurable: false });
            } else {
                Object.defineProperty(object, key, { configurable: false });
            }
        });
        Object.preventExtensions(object);
    }
    var baseline = Object.create(null);
    Object.getOwnPropertyNames(g).forEach(function (name) {
        baseline[name] = true;
        var descriptor = Object.getOwnPropertyDescriptor(g, name);
        if ('value' in descriptor && (descriptor.writable || descriptor.configurable)) {
            Object.defineProperty(g, name, { writable: false, configurable: false });
        }
    });
    return function afterScript() {
        Object.getOwnPropertyNames(g).forEach(function (name) {
            if (baseline[name] !== true) delete g[name];
        });
        for (var i = 0; i < restore.length; i++) {
            var entry = restore[i];
            if (entry[0][entry[1]] !== entry[2]) entry[0][entry[1]] = entry[2];
        }
    };
})(this)
