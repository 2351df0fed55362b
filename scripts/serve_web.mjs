// Serves a folder of static files on 127.0.0.1, as any static web server
// would (gzip when the browser takes it, no special headers).
//   node scripts/serve_web.mjs FOLDER [PORT]     PORT 0 (or none): any free one
// Prints "Serving FOLDER at http://127.0.0.1:PORT/" once it listens.
// serve() is also what the web tests serve the site with; extra maps
// further paths to their bytes (a replay to share, say).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8',
  '.replay': 'text/plain; charset=utf-8', '.data': 'application/octet-stream',
};

function respond(request, response, name, data) {
  const headers = {'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream', 'Cache-Control': 'no-cache'};
  if (/\bgzip\b/.test(request.headers['accept-encoding'] || '') && !name.endsWith('.png')) {
    data = zlib.gzipSync(data, {level: 9});
    headers['Content-Encoding'] = 'gzip';
  }
  headers['Content-Length'] = data.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : data);
}

export function serve(folder, port = 0, extra = {}) {
  const root = fs.realpathSync(folder);
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch (e) {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    if (Object.hasOwn(extra, name)) {
      respond(request, response, name, extra[name]);
      return;
    }
    // Only files inside the folder, whatever the request says.
    const file = path.resolve(root, '.' + path.posix.normalize(name));
    if (file !== root && !file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
      else respond(request, response, file, data);
    });
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const folder = process.argv[2];
  if (!folder || !fs.existsSync(path.join(folder, 'index.html'))) {
    console.error('serve_web.mjs: FOLDER must hold the site (index.html)');
    process.exit(2);
  }
  const server = await serve(folder, Number(process.argv[3] || 0));
  console.log(`Serving ${folder} at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops it)`);
  process.on('SIGINT', () => process.exit(0));
}
