// The response assertions Postman scripts use (pm.response.to.have.status(200), expect(res).to.be.ok) as a chai
// plugin. Response objects carry their data under a hidden __vantiroResponse member; on anything else the chains
// keep chai's own meaning (expect(1).to.be.ok).
chai.use(function (chai, utils) {
    'use strict';
    var Assertion = chai.Assertion;

    function responseOf(assertion) {
        var object = utils.flag(assertion, 'object');
        return object !== null && object !== undefined && object.__vantiroResponse ? object.__vantiroResponse : null;
    }
    function requireResponse(assertion, chain) {
        var response = responseOf(assertion);
        if (!response) {
            throw new chai.AssertionError('expected a response for .' + chain + ', got ' + utils.inspect(utils.flag(assertion, 'object')));
        }
        return response;
    }

    Assertion.addMethod('status', function (expected) {
        var response = requireResponse(this, 'status');
        if (typeof expected === 'number') {
            this.assert(response.code === expected, 'expected response to have status code #{exp} but got #{act}',
                'expected response to not have status code #{exp}', expected, response.code);
        } else {
            this.assert(response.reason === String(expected), 'expected response to have status reason #{exp} but got #{act}',
                'expected response to not have status reason #{exp}', String(expected), response.reason);
        }
    });

    Assertion.addMethod('header', function (name, value) {
        var response = requireResponse(this, 'header');
        var key = String(name).toLowerCase();
        var has = Object.prototype.hasOwnProperty.call(response.headers, key);
        if (arguments.length < 2) {
            this.assert(has, 'expected response to have header #{exp}', 'expected response to not have header #{exp}', name);
            return;
        }
        this.assert(has && response.headers[key] === String(value),
            'expected response to have header ' + name + ' with value #{exp} but got #{act}',
            'expected response to not have header ' + name + ' with value #{exp}', String(value),
            has ? response.headers[key] : undefined);
    });

    Assertion.addMethod('body', function (expected) {
        var response = requireResponse(this, 'body');
        var text = response.text();
        if (arguments.length === 0) {
            this.assert(text.length > 0, 'expected response to have a body', 'expected response to not have a body');
        } else if (expected instanceof RegExp) {
            this.assert(expected.test(text), 'expected response body to match #{exp}', 'expected response body to not match #{exp}', expected);
        } else if (typeof expected === 'string') {
            this.assert(text === expected, 'expected response body to equal #{exp} but got #{act}',
                'expected response body to not equal #{exp}', expected, text);
        } else {
            var parsed;
            try { parsed = JSON.parse(text); } catch (e) { parsed = undefined; }
            this.assert(utils.eql(parsed, expected), 'expected response body to deeply equal #{exp} but got #{act}',
                'expected response body to not deeply equal #{exp}', expected, parsed);
        }
    });

    function parsedBody(assertion, response) {
        try {
            return { ok: true, value: JSON.parse(response.text()) };
        } catch (e) {
            return { ok: false };
        }
    }
    // No argument: the body is JSON; an object: the body deeply equals it; a path ('data.items[0].id'): the body has
    // it, and with a value, holds that value there.
    Assertion.addMethod('jsonBody', function (expected, value) {
        var response = requireResponse(this, 'jsonBody');
        var parsed = parsedBody(this, response);
        if (!parsed.ok) {
            this.assert(false, 'expected response body to be a valid json', 'expected response body not to be a valid json');
            return;
        }
        if (arguments.length === 0) {
            this.assert(true, '', 'expected response body not to be a valid json');
        } else if (typeof expected === 'string') {
            var assertion = new Assertion(parsed.value);
            if (utils.flag(this, 'negate')) utils.flag(assertion, 'negate', true);
            if (arguments.length > 1) assertion.to.have.nested.deep.property(expected, value);
            else assertion.to.have.nested.property(expected);
        } else {
            this.assert(utils.eql(parsed.value, expected), 'expected response body json to equal #{exp} but got #{act}',
                'expected response body json to not equal #{exp}', expected, parsed.value);
        }
    });

    // The value under test as JSON Schema data: a response's parsed body, or the value itself.
    Assertion.addMethod('jsonSchema', function (schema) {
        var response = responseOf(this);
        var data = utils.flag(this, 'object');
        if (response) {
            var parsed = parsedBody(this, response);
            if (!parsed.ok) {
                this.assert(false, 'expected response body to be a valid json', 'expected response body not to be a valid json');
                return;
            }
            data = parsed.value;
        }
        var errors = __vantiroPostman.validateSchema(schema, data);
        this.assert(errors.length === 0,
            'expected data to satisfy schema but found following errors: \n' + __vantiroPostman.schemaErrorsText(errors),
            'expected data to not satisfy schema', true, errors.length === 0);
    });

    // The response's number as the value under test (`to.have.responseTime.below(500)`), or, called, compared with it.
    function responseNumber(name, read, description) {
        Assertion.addChainableMethod(name, function (expected) {
            // The chain ran first and put the number in place of the response.
            var response = utils.flag(this, 'vantiroResponse') || requireResponse(this, name);
            this.assert(read(response) === expected, 'expected response to have ' + description + ' #{exp} but got #{act}',
                'expected response to not have ' + description + ' #{exp}', expected, read(response));
        }, function () {
            var response = responseOf(this);
            if (response) {
                utils.flag(this, 'vantiroResponse', response);
                utils.flag(this, 'object', read(response));
            }
        });
    }
    responseNumber('responseTime', function (r) { return r.time; }, 'response time');
    responseNumber('responseSize', function (r) { return r.size; }, 'response size');
    responseNumber('statusCode', function (r) { return r.code; }, 'status code');
    responseNumber('statusReason', function (r) { return r.reason; }, 'status reason');
    Assertion.addMethod('statusCodeClass', function (expected) {
        var response = requireResponse(this, 'statusCodeClass');
        var actual = Math.floor(response.code / 100);
        this.assert(actual === expected, 'expected response to have status code class #{exp} but got #{act}',
            'expected response to not have status code class #{exp}', expected, actual);
    });
    Assertion.addMethod('cookie', function (name, value) {
        var response = requireResponse(this, 'cookie');
        var cookies = response.cookies();
        if (arguments.length < 2) {
            this.assert(cookies.has(name), 'expected response to have cookie #{exp}', 'expected response to not have cookie #{exp}', name);
            return;
        }
        this.assert(cookies.has(name, value), 'expected cookie ' + name + ' to have value #{exp} but got #{act}',
            'expected cookie ' + name + ' to not have value #{exp}', value, cookies.get(name));
    });

    function statusClass(name, test, description) {
        Assertion.overwriteProperty(name, function (_super) {
            return function () {
                var response = responseOf(this);
                if (!response) {
                    if (_super) return _super.call(this);
                    throw new chai.AssertionError('expected a response for .' + name);
                }
                this.assert(test(response.code), 'expected response to be ' + description + ' but got status #{act}',
                    'expected response to not be ' + description + ' but got status #{act}', undefined, response.code);
            };
        });
    }
    // chai has .ok already; these names are new and added first so overwriteProperty finds something to wrap.
    ['success', 'clientError', 'serverError', 'notFound', 'redirection', 'info', 'badRequest', 'unauthorized',
     'forbidden', 'rateLimited', 'accepted', 'withBody', 'json'].forEach(function (name) {
        if (!(name in Assertion.prototype)) Assertion.addProperty(name, function () {});
    });
    // As Postman's runner has it: ok is 200 exactly, success any 2xx.
    statusClass('ok', function (c) { return c === 200; }, 'ok (200)');
    statusClass('success', function (c) { return c >= 200 && c < 300; }, 'successful (2xx)');
    statusClass('info', function (c) { return c >= 100 && c < 200; }, 'informational (1xx)');
    statusClass('redirection', function (c) { return c >= 300 && c < 400; }, 'a redirection (3xx)');
    statusClass('clientError', function (c) { return c >= 400 && c < 500; }, 'a client error (4xx)');
    statusClass('serverError', function (c) { return c >= 500 && c < 600; }, 'a server error (5xx)');
    statusClass('error', function (c) { return c >= 400 && c < 600; }, 'an error (4xx or 5xx)');
    statusClass('notFound', function (c) { return c === 404; }, 'not found (404)');
    statusClass('badRequest', function (c) { return c === 400; }, 'a bad request (400)');
    statusClass('unauthorized', function (c) { return c === 401; }, 'unauthorized (401)');
    statusClass('forbidden', function (c) { return c === 403; }, 'forbidden (403)');
    statusClass('accepted', function (c) { return c === 202; }, 'accepted (202)');
    statusClass('rateLimited', function (c) { return c === 429; }, 'rate limited (429)');

    Assertion.overwriteProperty('withBody', function (_super) {
        return function () {
            var response = requireResponse(this, 'withBody');
            this.assert(response.text().length > 0, 'expected response to have a body', 'expected response to not have a body');
        };
    });
    Assertion.overwriteProperty('json', function (_super) {
        return function () {
            var response = requireResponse(this, 'json');
            var ok = true;
            try { JSON.parse(response.text()); } catch (e) { ok = false; }
            this.assert(ok, 'expected response body to be JSON', 'expected response body to not be JSON');
        };
    });
});
