// What the web tier's tests and the page's benchmark share: the site served on 127.0.0.1 by a server of the
// caller's own, Debian's chromium started headless through playwright-core, and the page followed through
// its console (index.html?console writes every line the program prints there).
import { createRequire } from 'node:module';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.jpg': 'image/jpeg', '.txt': 'text/plain; charset=utf-8',
  '.vs': 'text/plain', '.glsl': 'text/plain',
};

// The files of `root` over HTTP on 127.0.0.1, on a port the system picks. `files` may stand in for some:
// name -> bytes (a Buffer), or null for a file the site lacks (404).
export async function serve(root, files = {}) {
  const top = path.resolve(root);  // no trailing separator, for the containment test below
  const server = createServer(async (request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    } catch {
      response.writeHead(400).end();  // a malformed % escape
      return;
    }
    const file = path.join(top, name);
    let body = null;
    if (name in files) {
      body = files[name];
    } else if (file.startsWith(top + path.sep)) {
      body = await readFile(file).catch(() => null);
    }
    if (body === null) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(name)] || 'application/octet-stream',
                              'Cache-Control': 'no-store' }).end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: 'http://127.0.0.1:' + server.address().port + '/', close: () => new Promise((r) => server.close(r)) };
}

// The rasterizers the page is drawn with where there is no GPU: SwiftShader (Chromium's own, through ANGLE's
// Vulkan), or Mesa's llvmpipe through ANGLE's EGL. `extra` adds flags (a browser without WebGL 2, say).
export const kRasterizers = {
  swiftshader: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
  llvmpipe: ['--use-angle=gl-egl', '--ignore-gpu-blocklist'],
};

export async function launch(nodeModules, { rasterizer = 'swiftshader', extra = [], executable } = {}) {
  const require = createRequire(path.join(path.resolve(nodeModules), 'index.js'));
  const { chromium } = require('playwright-core');
  return chromium.launch({
    executablePath: executable || process.env.MAZEWALK_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // This machine's network is closed: no background connections that would be refused, over and over.
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
           '--disable-quic', ...kRasterizers[rasterizer], ...extra],
  });
}

// The page at url (index.html?console), in a browser or a context of one, with every console line collected in page.lines as it comes, and a
// wait for the line that matches: waitLine(regex, from) resolves with its index.
export async function openPage(context, url) {
  const page = await context.newPage();
  const lines = [];
  const waiters = [];
  page.on('console', (message) => {
    lines.push(message.text());
    for (const w of waiters.slice()) w();
  });
  page.errors = [];  // the page's uncaught errors (the pointer lock the program asks for before a click)
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.lines = lines;
  page.waitLine = (pattern, from = 0, timeoutMs = 60000) => new Promise((resolve, reject) => {
    let seen = from;
    const check = () => {
      for (; seen < lines.length; ++seen) {
        if (pattern.test(lines[seen])) {
          waiters.splice(waiters.indexOf(check), 1);
          clearTimeout(timer);
          resolve(seen);
          return;
        }
      }
    };
    const timer = setTimeout(() => {
      waiters.splice(waiters.indexOf(check), 1);
      reject(new Error('no console line matching ' + pattern + ' in ' + timeoutMs + ' ms; the last ones: ' +
                       JSON.stringify(lines.slice(-12))));
    }, timeoutMs);
    waiters.push(check);
    check();
  });
  await page.goto(url + 'index.html?console');
  return page;
}

// The records among the console's lines: [{ball: [x, y, z], camera: [x, y, z], at: index of "ball: "}].
export function records(lines) {
  const out = [];
  for (let i = 0; i + 7 < lines.length; ++i) {
    if (lines[i] !== 'ball: ' || lines[i + 4] !== 'camera: ') continue;
    const v = (k) => Number(lines[i + k].slice(2));
    out.push({ ball: [v(1), v(2), v(3)], camera: [v(5), v(6), v(7)], at: i });
    i += 7;
  }
  return out;
}
