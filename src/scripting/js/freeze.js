// Runs last when an engine starts: freezes every built-in and library object reachable from the global object, so
// one script cannot change what the next one sees, and returns the function that removes the globals a script
// created by assigning to an undeclared name. The global object itself stays extensible because sloppy scripts
// (most of those written for Postman) create globals that way, and refusing would turn them into ReferenceErrors.
(function (g) {
    'use strict';
    // Properties that ordinary code assigns on its own objects. Frozen as data properties on a prototype they would
    // make such an assignment fail ("this.message = ..." in an error subclass); as accessors they define the
    // property on the object assigned to instead.
    var overridable = ['constructor', 'toString', 'valueOf', 'toLocaleString', 'toJSON', 'message', 'name'];
    function tame(object) {
        overridable.forEach(function (key) {
            var descriptor = Object.getOwnPropertyDescriptor(object, key);
            if (!descriptor || !('value' in descriptor) || !descriptor.writable || !descriptor.configurable) return;
            var value = descriptor.value;
            Object.defineProperty(object, key, {
                get: function () { return value; },
                set: function (next) {
                    if (this === object) throw new TypeError('Cannot change the built-in ' + key);
                    Object.defineProperty(this, key, { value: next, writable: true, enumerable: true, configurable: true });
                },
                enumerable: descriptor.enumerable, configurable: false
            });
        });
    }
    var pending = [];
    var frozen = new Set();
    function visit(value) {
        if ((typeof value === 'object' && value !== null) || typeof value === 'function') {
            if (value !== g && !frozen.has(value)) {
                frozen.add(value);
                pending.push(value);
            }
        }
    }
    Object.getOwnPropertyNames(g).forEach(function (name) {
        visit(Object.getOwnPropertyDescriptor(g, name).value);
    });
    while (pending.length > 0) {
        var object = pending.pop();
        visit(Object.getPrototypeOf(object));
        Reflect.ownKeys(object).forEach(function (key) {
            var descriptor = Object.getOwnPropertyDescriptor(object, key);
            if (!descriptor) return;
            visit(descriptor.value);
            visit(descriptor.get);
            visit(descriptor.set);
        });
        if (typeof object !== 'function') tame(object);
        Object.freeze(object);
    }
    var baseline = {};
    Object.getOwnPropertyNames(g).forEach(function (name) {
        baseline[name] = true;
        var descriptor = Object.getOwnPropertyDescriptor(g, name);
        if ('value' in descriptor && (descriptor.writable || descriptor.configurable)) {
            Object.defineProperty(g, name, { writable: false, configurable: false });
        }
    });
    return function removeScriptGlobals() {
        Object.getOwnPropertyNames(g).forEach(function (name) {
            if (!Object.prototype.hasOwnProperty.call(baseline, name)) delete g[name];
        });
    };
})(this)
