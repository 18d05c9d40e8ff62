#!/usr/bin/env node
// A plain static server for the browser build, on 127.0.0.1 only: files as they are, with the
// two headers that let the page use threads (cross-origin isolation). No logic of the game's.
//   node scripts/web/serve.js [DIR] [PORT]     (default build-web/site, 8080; 0 picks a free port)
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.jpg': 'image/jpeg', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

// options.isolate: false leaves the two headers out (the page must then say it cannot run).
// options.faults (for tests): [{ path: RegExp, fault }] makes the first file whose path matches a
// site gone wrong: '404' (not there), 'stall' (never answered), 'short' (its first half, sent as
// if it were all of it).
function serve(root, port, onReady, options = {}) {
  const isolate = options.isolate !== false;
  const faults = options.faults || [];
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let rel;
    try { rel = decodeURIComponent(url.pathname); } catch (e) { res.writeHead(400).end(); return; }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
    fs.stat(file, (err, st) => {
      const headers = isolate ? {
        'Cross-Origin-Opener-Policy': 'same-origin',
        'Cross-Origin-Embedder-Policy': 'require-corp',
        'Cross-Origin-Resource-Policy': 'same-origin',
      } : {};
      const fault = (faults.find((f) => f.path.test(rel)) || {}).fault;
      if (fault === 'stall') return;
      if (err || !st.isFile() || fault === '404') { res.writeHead(404, headers).end('not found'); return; }
      const size = fault === 'short' ? Math.floor(st.size / 2) : st.size;
      headers['Content-Type'] = types[path.extname(file)] || 'application/octet-stream';
      headers['Content-Length'] = size;
      headers['Cache-Control'] = 'no-cache';
      res.writeHead(200, headers);
      if (req.method === 'HEAD' || size === 0) { res.end(); return; }
      fs.createReadStream(file, { start: 0, end: size - 1 }).pipe(res);
    });
  });
  server.listen(port, '127.0.0.1', () => onReady && onReady(server.address().port));
  return server;
}

module.exports = { serve };

if (require.main === module) {
  const root = process.argv[2] || path.join(__dirname, '../../build-web/site');
  const port = Number(process.argv[3] || 8080);
  serve(root, port, (p) => console.log(`pitchquiz: serving ${root} on http://127.0.0.1:${p}/`));
}
