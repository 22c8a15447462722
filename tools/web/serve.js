#!/usr/bin/env node
// A static server for the browser build, on 127.0.0.1 only:
//   node tools/web/serve.js FOLDER [PORT]    (PORT 0 or none: any free one)
// Prints "http://127.0.0.1:PORT/" once it listens. Files only, inside FOLDER
// (no listing, nothing outside it); GET and HEAD only.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.json': 'application/json',
  '.tape': 'text/plain; charset=utf-8',
};

function main() {
  const [folder, portText] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: serve.js FOLDER [PORT]');
    process.exit(2);
  }
  const root = fs.realpathSync(folder);
  const port = portText === undefined ? 0 : Number(portText);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('serve.js: bad port ' + portText);
    process.exit(2);
  }

  const server = http.createServer((request, response) => {
    const refuse = (status, text) => {
      response.writeHead(status, {'Content-Type': 'text/plain; charset=utf-8'});
      response.end(text + '\n');
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return refuse(405, 'GET or HEAD only');
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch (e) {
      return refuse(400, 'bad address');
    }
    if (name.includes('\0')) return refuse(400, 'bad address');
    if (name.endsWith('/')) name += 'index.html';
    // Resolved, then checked to be inside the folder (links included).
    let file;
    try {
      file = fs.realpathSync(path.join(root, path.normalize(name)));
    } catch (e) {
      return refuse(404, 'not found');
    }
    if (file !== root && !file.startsWith(root + path.sep)) return refuse(404, 'not found');
    fs.stat(file, (err, info) => {
      if (err || !info.isFile()) return refuse(404, 'not found');
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': info.size,
        'Cache-Control': 'no-cache',
        'X-Content-Type-Options': 'nosniff',
      });
      if (request.method === 'HEAD') return response.end();
      fs.createReadStream(file).pipe(response);
    });
  });
  server.on('error', (e) => {
    console.error('serve.js: ' + e.message);
    process.exit(1);
  });
  server.listen(port, '127.0.0.1', () => {
    console.log('http://127.0.0.1:' + server.address().port + '/');
  });
  // Ctrl+C stops at once, whatever a browser still keeps open.
  for (const signal of ['SIGINT', 'SIGTERM']) {
    process.on(signal, () => {
      server.close(() => process.exit(0));
      if (server.closeAllConnections) server.closeAllConnections();
    });
  }
}

main();
