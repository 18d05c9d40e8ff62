#!/usr/bin/env node
// A plain static server for the browser build, on 127.0.0.1 only, answering as a host should:
// a file's precompressed copy (FILE.br, FILE.gz, made when the site is sealed) to a browser that
// accepts it, the program's files (their names carry a hash of their content) cached for ever,
// everything else revalidated by its ETag (304 when unchanged). No logic of the game's.
//   node scripts/web/serve.js [DIR] [PORT]     (default build-web/site, 8080; 0 picks a free port)
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.jpg': 'image/jpeg', '.webp': 'image/webp',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
};
// A name with its content's hash (scripts/web/seal_site.js) never changes its bytes.
const IMMUTABLE = /\.[0-9a-f]{12}\.[a-z]+$/;
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];  // the server's preference

// The encodings the browser accepts (Accept-Encoding, with q=0 meaning "not this one").
function accepted(header) {
  const ok = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => /^\s*q=([0-9.]+)\s*$/.exec(p)).find(Boolean);
    if (name && !(q && Number(q[1]) === 0)) ok.add(name);
  }
  return ok;
}

// options.isolate: false leaves out the two cross-origin isolation headers (the page no longer
// needs them; sent by default so both kinds of host are tried).
// options.compress: false sends every file as it is (to measure what compression saves).
// options.faults (for tests): [{ path: RegExp, fault }] makes the first file whose path matches a
// site gone wrong: '404' (not there), 'stall' (never answered), 'short' (its plain file's first
// half, sent as if it were all of it).
function serve(root, port, onReady, options = {}) {
  const isolate = options.isolate !== false;
  const compress = options.compress !== false;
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
      // The copy to send: the best precompressed one the browser takes, else the file itself.
      let sent = file, sentStat = st, encoding = null;
      const compressible = compress && !fault && !/\.(br|gz)$/.test(file);
      if (compressible) {
        const takes = accepted(req.headers['accept-encoding']);
        for (const [enc, ext] of ENCODINGS) {
          if (!takes.has(enc)) continue;
          try { sentStat = fs.statSync(file + ext); } catch (e) { continue; }
          if (!sentStat.isFile()) continue;
          sent = file + ext;
          encoding = enc;
          break;
        }
        if (!encoding) sentStat = st;
      }
      headers['Content-Type'] = types[path.extname(file)] || 'application/octet-stream';
      if (encoding) headers['Content-Encoding'] = encoding;
      // Caches must keep the copies apart when a file has any.
      if (compressible && ENCODINGS.some(([, ext]) => fs.existsSync(file + ext))) headers.Vary = 'Accept-Encoding';
      headers['Cache-Control'] = IMMUTABLE.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache';
      // The ETag names the very bytes sent (each copy has its own).
      const etag = `"${sentStat.size.toString(16)}-${Math.floor(sentStat.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
      headers.ETag = etag;
      const asked = String(req.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
      if (!fault && (asked.includes(etag) || asked.includes('*'))) { res.writeHead(304, headers).end(); return; }
      const size = fault === 'short' ? Math.floor(st.size / 2) : sentStat.size;
      headers['Content-Length'] = size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD' || size === 0) { res.end(); return; }
      fs.createReadStream(sent, { start: 0, end: size - 1 }).pipe(res);
    });
  });
  server.listen(port, '127.0.0.1', () => onReady && onReady(server.address().port));
  return server;
}

module.exports = { serve, accepted };

if (require.main === module) {
  const root = process.argv[2] || path.join(__dirname, '../../build-web/site');
  const port = Number(process.argv[3] || 8080);
  serve(root, port, (p) => console.log(`pitchquiz: serving ${root} on http://127.0.0.1:${p}/`));
}
