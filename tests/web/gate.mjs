// A gate in front of the page's server, on 127.0.0.1, through which every
// engine's browser reaches the page: it passes each request on as it is,
// unless a test has asked it to hold a file back, to fail it, or to put a
// script at the top of the page's document. Each engine is driven over
// another protocol, and only Chromium's can change a request on its way:
// here the same test does the same thing to the page in every engine.
//
// The page's policy (Content-Security-Policy: script-src 'self') refuses an
// inline script, so a script put into the document is a <script src> of
// the page's own origin: the gate serves its text at /__gate/N.js, one N
// for each document it changed. A classic script without async or defer at
// the top of <head> runs before anything after it is parsed, the page's own
// scripts included.

import http from 'node:http';

// The gate to the server at Target (an http://127.0.0.1:PORT/ address), on
// Port (0: a free one); Always, scripts' texts that the page's document
// runs first, whatever the test asks. Resolves to an object with:
//   url              its own address, ending in /
//   route(re, what)  from now on, requests whose path matches re get what:
//                      'abort'            the connection dropped, no answer
//                      { status, body }   that answer in place of the file's
//                      a promise          passed on once it has settled
//   inject(source)   the page's document (/ or /index.html) runs source, a
//                    script's text, before any of its own; null for none
//   documents        the answers to the page's document so far, each
//                    { path, status, headers } as the server sent them
//   clear()          every route and injection dropped
//   stop()           closes the gate and every connection through it
export async function gate(target, { port = 0, always = [] } = {}) {
  const to = new URL(target);
  const agent = new http.Agent({ keepAlive: true });
  let routes = [];
  let scripts = [];
  // The texts of the scripts put into documents, by number.
  const served = new Map();
  const documents = [];

  const server = http.createServer(async (req, res) => {
    const { pathname } = new URL(req.url, 'http://gate');
    const own = /^\/__gate\/(\d+)\.js$/.exec(pathname);
    if (own) {
      const text = served.get(Number(own[1]));
      res.writeHead(text === undefined ? 404 : 200, {
        'Content-Type': 'text/javascript; charset=utf-8',
        'Cache-Control': 'no-store',
      });
      res.end(text ?? '');
      return;
    }
    const what = routes.find((r) => r.re.test(pathname))?.what;
    if (what === 'abort') {
      req.socket.destroy();
      return;
    }
    if (what && typeof what.then === 'function') await what;
    else if (what) {
      res.writeHead(what.status, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-store' });
      res.end(what.body ?? '');
      return;
    }
    const document = req.method === 'GET' && (pathname === '/' || pathname === '/index.html');
    const all = [...always, ...scripts];
    const injected = document && all.length ? all.join('\n') : null;
    const headers = { ...req.headers, host: to.host };
    if (injected !== null) {
      // The whole document, plain, so that it can be changed.
      delete headers['accept-encoding'];
      delete headers['if-modified-since'];
      delete headers['if-none-match'];
    }
    const out = http.request(
      { host: to.hostname, port: to.port, method: req.method, path: req.url, headers, agent },
      (answer) => {
        if (document) documents.push({ path: pathname, status: answer.statusCode, headers: { ...answer.headers } });
        if (injected === null || answer.statusCode !== 200) {
          res.writeHead(answer.statusCode, answer.headers);
          answer.pipe(res);
          return;
        }
        const chunks = [];
        answer.on('data', (c) => chunks.push(c));
        answer.on('end', () => {
          const page = Buffer.concat(chunks).toString('utf8');
          const n = served.size + 1;
          served.set(n, injected);
          const tag = `<script src="/__gate/${n}.js"></script>`;
          const at = page.search(/<head[^>]*>/i);
          const changed =
            at < 0 ? tag + page : page.replace(/<head[^>]*>/i, (head) => head + tag);
          const body = Buffer.from(changed, 'utf8');
          const h = { ...answer.headers, 'content-length': String(body.length), 'cache-control': 'no-store' };
          delete h['last-modified'];
          delete h.etag;
          res.writeHead(200, h);
          res.end(body);
        });
      },
    );
    out.on('error', () => req.socket.destroy());
    req.pipe(out);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    documents,
    route(re, what) {
      routes.push({ re, what });
    },
    inject(source) {
      if (source) scripts.push(source);
    },
    clear() {
      routes = [];
      scripts = [];
      documents.length = 0;
    },
    stop() {
      return new Promise((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections();
        agent.destroy();
      });
    },
  };
}
