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
    // What to put back after each run, as three parallel lists: the loop over them runs after every script.
    var restoreObjects = [], restoreKeys = [], restoreValues = [];
    // Every object and function reachable from the global object: all are found first, then frozen. Until then each
    // carries a mark by which it is known again; a Set of them would be slow, as this engine's Set compares a value
    // with its entries one by one, and there are thousands.
    var MARK = Symbol('found');
    var found = [];
    var unmarkable = new Set(); // those already not extensible: few, if any
    function visit(value) {
        if (!((typeof value === 'object' && value !== null) || typeof value === 'function') || value === g) return;
        if (Object.isExtensible(value)) {
            if (Object.prototype.hasOwnProperty.call(value, MARK)) return;
            Object.defineProperty(value, MARK, { value: true, configurable: true });
        } else {
            if (unmarkable.has(value)) return;
            unmarkable.add(value);
        }
        found.push(value);
    }
    Object.getOwnPropertyNames(g).forEach(function (name) {
        visit(Object.getOwnPropertyDescriptor(g, name).value);
    });
    for (var next = 0; next < found.length; next++) {
        var reached = found[next];
        visit(Object.getPrototypeOf(reached));
        Reflect.ownKeys(reached).forEach(function (key) {
            var descriptor = Object.getOwnPropertyDescriptor(reached, key);
            if (descriptor) {
                visit(descriptor.value);
                visit(descriptor.get);
                visit(descriptor.set);
            }
        });
    }
    found.forEach(function (object) {
        delete object[MARK];
    });
    found.forEach(function (object) {
        var keys = Reflect.ownKeys(object);
        var keep = false;
        // The prototype each plain function gets, holding nothing but its constructor, is frozen outright rather
        // than put back after every run: these are hundreds (chai's functions mostly), and only code that makes
        // objects with such a library function and then assigns their constructor would notice.
        var bare = keys.length === 1 && keys[0] === 'constructor' && typeof object.constructor === 'function' &&
            object.constructor.prototype === object;
        keys.forEach(function (key) {
            if (bare || typeof object === 'function' || typeof key !== 'string' || overridable[key] !== true) return;
            var descriptor = Object.getOwnPropertyDescriptor(object, key);
            if (descriptor && 'value' in descriptor && descriptor.writable) {
                keep = true;
                restoreObjects.push(object);
                restoreKeys.push(key);
                restoreValues.push(descriptor.value);
            }
        });
        if (!keep) {
            Object.freeze(object);
            return;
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
    });
    var baseline = Object.create(null);
    var baselineCount = 0;
    Object.getOwnPropertyNames(g).forEach(function (name) {
        baselineCount++;
        baseline[name] = true;
        var descriptor = Object.getOwnPropertyDescriptor(g, name);
        if ('value' in descriptor && (descriptor.writable || descriptor.configurable)) {
            Object.defineProperty(g, name, { writable: false, configurable: false });
        } else if (descriptor.configurable) {
            Object.defineProperty(g, name, { configurable: false });
        }
    });
    return function afterScript() {
        // The names above cannot be deleted, so as many names as at the start means none was added.
        var names = Object.getOwnPropertyNames(g);
        if (names.length !== baselineCount) {
            for (var j = 0; j < names.length; j++) {
                if (baseline[names[j]] !== true) delete g[names[j]];
            }
        }
        for (var i = 0; i < restoreObjects.length; i++) {
            if (restoreObjects[i][restoreKeys[i]] !== restoreValues[i]) {
                restoreObjects[i][restoreKeys[i]] = restoreValues[i];
            }
        }
    };
})(this)
