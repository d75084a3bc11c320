// Serves the page (build-web/) on 127.0.0.1, with the types browsers need
// for WebAssembly. Port 0 takes a free one; the address is printed.
//
//   node scripts/lib/serve_web.mjs DIR PORT
//
// The browser tests import serve() to start one of their own.
import {createReadStream, promises as fs} from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.es': 'text/plain; charset=utf-8',
  '.png': 'image/png',
};

// Resolves to {server, url} once it listens; `extra` maps URL paths to other
// files (the tests serve their scripts and settings beside the page).
export function serve(root, port = 0, extra = {}) {
  const base = path.resolve(root);
  const server = http.createServer(async (request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let file = extra[url.pathname];
    if (!file) {
      const relative = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
      file = path.join(base, path.normalize(relative));
      if (!file.startsWith(base + path.sep)) {
        response.writeHead(403).end();
        return;
      }
    }
    try {
      const info = await fs.stat(file);
      if (!info.isFile()) throw new Error('not a file');
      response.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': info.size,
        'Cache-Control': 'no-cache',
      });
      createReadStream(file).pipe(response);
    } catch {
      response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({server, url: `http://127.0.0.1:${server.address().port}/`}));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [root = 'build-web', port = '8080'] = process.argv.slice(2);
  serve(root, Number(port))
    .then(({url}) => console.log(`Elevator Siege: ${url} (Ctrl-C stops)`))
    .catch((error) => {
      console.error(`scripts/web: cannot serve on port ${port}: ${error.message}`);
      process.exit(2);
    });
}
