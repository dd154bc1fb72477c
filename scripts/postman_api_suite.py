# The collection scripts/postman-api-check runs: requests whose scripts exercise Postman's script API against the
# loopback recorder of ../shared/tools/peer (server.py). usage: postman_api_suite.py PORT OUT.json
import json, sys
port, out = sys.argv[1], sys.argv[2]
base = f"http://127.0.0.1:{port}"
def item(name, method, path, pre="", test="", body=None, headers=None):
    req = {"method": method, "url": base + path, "header": headers or []}
    if body: req["body"] = body
    ev = []
    if pre: ev.append({"listen": "prerequest", "script": {"exec": pre.strip("\n").split("\n"), "type": "text/javascript"}})
    if test: ev.append({"listen": "test", "script": {"exec": test.strip("\n").split("\n"), "type": "text/javascript"}})
    return {"name": name, "request": req, "event": ev}
items = [
 item("headers and body", "GET", "/json", test=r"""
pm.test('headers.get any case', function () { pm.expect(pm.response.headers.get('CONTENT-TYPE')).to.equal('application/json'); });
pm.test('headers.has', function () { pm.expect(pm.response.headers.has('content-length')).to.be.true; pm.expect(pm.response.headers.has('x-nope')).to.be.false; });
pm.test('headers.toObject', function () { pm.expect(pm.response.headers.toObject()['content-type']).to.equal('application/json'); });
pm.test('headers.each', function () { var n = 0; pm.response.headers.each(function (h) { if (h.key.toLowerCase() === 'content-type') n++; }); pm.expect(n).to.equal(1); });
pm.test('headers.all', function () { pm.expect(pm.response.headers.all().length).to.be.above(1); });
pm.test('text()', function () { pm.expect(pm.response.text()).to.be.a('string'); pm.expect(pm.response.text()).to.include('"token"'); });
pm.test('json()', function () { pm.expect(pm.response.json().items).to.eql([1, 2, 3]); });
pm.test('to.be.ok', function () { pm.response.to.be.ok; });
pm.test('jsonBody', function () { pm.response.to.have.jsonBody(); pm.response.to.have.jsonBody('token', 'abc'); pm.response.to.have.jsonBody('items[1]'); });
pm.test('responseTime', function () { pm.expect(pm.response.responseTime).to.be.a('number'); pm.response.to.have.responseTime.below(10000); });
pm.test('jsonSchema', function () { pm.response.to.have.jsonSchema({type: 'object', required: ['id', 'token'], properties: {id: {type: 'integer'}, items: {type: 'array', items: {type: 'number'}}}}); });
pm.test('jsonSchema fails', function () { pm.expect(function () { pm.response.to.have.jsonSchema({properties: {id: {type: 'string'}}}); }).to.throw(); });
pm.test('pm.test returns pm', function () { pm.expect(pm.test('inner', function () {})).to.equal(pm); });
pm.test('info', function () { pm.expect(pm.info.requestName).to.equal('headers and body'); pm.expect(pm.info.iteration).to.equal(0); pm.expect(pm.info.eventName).to.equal('test'); pm.expect(pm.info.requestId).to.be.a('string'); });
pm.test('legacy responseHeaders any case', function () { pm.expect(responseHeaders['Content-Type']).to.equal('application/json'); });
pm.test('responseBody.has', function () { pm.expect(responseBody.has('token')).to.be.true; });
pm.test('Date addDays', function () { var d = new Date(2024, 0, 30); pm.expect(d.addDays(7).getDate()).to.equal(6); });
pm.test('url resolved', function () { pm.expect(pm.request.url.toString()).to.equal(pm.collectionVariables.get('base') + '/json'); });
pm.test('getHost', function () { pm.expect(pm.request.url.getHost()).to.equal('127.0.0.1'); });
pm.test('status ok 200', function () { pm.response.to.have.status(200); pm.expect(pm.response.code).to.equal(200); pm.expect(pm.response.status).to.equal('OK'); });
"""),
 item("variables", "GET", "/vars", pre=r"""
pm.environment.set('n', 42);
pm.collectionVariables.set('flag', true);
pm.collectionVariables.set('obj', {a: [1, 2]});
pm.environment.set('gone', 'x');
pm.environment.unset('gone');
""", test=r"""
pm.test('env typed', function () { pm.expect(pm.environment.get('n')).to.equal(42); });
pm.test('env has', function () { pm.expect(pm.environment.has('n')).to.be.true; pm.expect(pm.environment.has('gone')).to.be.false; });
pm.test('env toObject', function () { pm.expect(pm.environment.toObject().n).to.equal(42); });
pm.test('unset after set', function () { pm.expect(pm.environment.get('gone')).to.equal(undefined); });
pm.test('collection typed', function () { pm.expect(pm.collectionVariables.get('flag')).to.equal(true); pm.expect(pm.collectionVariables.get('obj').a[1]).to.equal(2); });
pm.test('variables resolve', function () { pm.expect(pm.variables.get('n')).to.equal(42); pm.expect(pm.variables.has('flag')).to.be.true; });
"""),
 item("request changes", "POST", "/echo?keep=1", pre=r"""
pm.request.headers.add({key: 'Authorization', value: 'Bearer ' + pm.collectionVariables.get('token')});
pm.request.headers.upsert({key: 'X-Mode', value: 'changed'});
pm.request.headers.remove('X-Drop');
pm.request.url.query.add({key: 'added', value: '2'});
pm.request.addQueryParams('more=3');
pm.request.body.raw = JSON.stringify({changed: true});
""", test=r"""
pm.test('sent headers', function () { pm.expect(pm.request.headers.get('Authorization')).to.equal('Bearer t0k3n'); pm.expect(pm.request.headers.has('X-Drop')).to.be.false; });
pm.test('sent query', function () { pm.expect(pm.request.url.query.get('added')).to.equal('2'); pm.expect(pm.request.url.getQueryString()).to.include('more=3'); });
pm.test('sent body', function () { pm.expect(JSON.parse(pm.request.body.raw).changed).to.be.true; });
""", headers=[{"key": "X-Mode", "value": "original"}, {"key": "X-Drop", "value": "1"}, {"key": "Content-Type", "value": "application/json"}],
    body={"mode": "raw", "raw": "{\"original\": true}", "options": {"raw": {"language": "json"}}}),
 item("form body", "POST", "/form", pre=r"""
pm.request.body.urlencoded.add({key: 'extra', value: 'yes'});
""", test=r"""
pm.test('legacy request.data object', function () { pm.expect(request.data).to.be.an('object'); pm.expect(request.data.a).to.equal('1'); pm.expect(request.data.extra).to.equal('yes'); });
""", body={"mode": "urlencoded", "urlencoded": [{"key": "a", "value": "1"}]}),
 item("cookies", "GET", "/setcookie", test=r"""
pm.test('pm.cookies', function () { pm.expect(pm.cookies.has('sid')).to.be.true; pm.expect(pm.cookies.get('sid')).to.equal('xyz'); pm.expect(pm.cookies.toObject().sid).to.equal('xyz'); });
pm.test('getResponseCookie', function () { pm.expect(postman.getResponseCookie('sid').value).to.equal('xyz'); });
pm.test('responseCookies', function () { pm.expect(responseCookies.some(function (c) { return c.name === 'sid'; })).to.be.true; });
"""),
 item("send request", "GET", "/outer", test=r"""
pm.sendRequest(pm.collectionVariables.get('base') + '/json', function (err, res) {
    pm.test('sendRequest callback', function () { pm.expect(err).to.equal(null); pm.expect(res.code).to.equal(200); pm.expect(res.json().token).to.equal('abc'); pm.expect(res.headers.get('Content-Type')).to.equal('application/json'); });
});
pm.sendRequest({url: pm.collectionVariables.get('base') + '/status/201', method: 'POST', header: {'X-Sub': '1'}, body: {mode: 'raw', raw: 'hi'}}, function (err, res) {
    pm.test('sendRequest object form', function () { pm.expect(res.code).to.equal(201); });
});
"""),
 item("send request promise", "GET", "/outer2", test=r"""
pm.sendRequest(pm.collectionVariables.get('base') + '/json').then(function (res) {
    pm.test('sendRequest promise', function () { pm.expect(res.code).to.equal(200); });
});
"""),
 item("after sends", "GET", "/needcookie", test=r"""
pm.test('cookie jar shared', function () { pm.response.to.have.status(200); });
"""),
]
doc = {"info": {"name": "API suite", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
       "variable": [{"key": "base", "value": base}, {"key": "token", "value": "t0k3n"}], "item": items}
json.dump(doc, open(out, "w"), indent=1)
