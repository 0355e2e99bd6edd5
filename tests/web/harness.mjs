// What the web tier's tests and the page's benchmark share: the site served on 127.0.0.1 by a server of the
// caller's own, the page opened in one of three engines, and the page followed through its console
// (index.html?console writes every line the program prints there).
//   chromium  Debian's chromium through playwright-core, headless (or visible on a private Xvfb)
//   firefox   Debian's firefox-esr through puppeteer-core over WebDriver BiDi, visible on a private Xvfb:
//             headless it has no WebGL here ("Exhausted GL driver options")
//   webkit    WebKitGTK's MiniBrowser (--automation) through WebKitWebDriver and selenium-webdriver,
//             visible on a private Xvfb: it needs a display
// Every engine's page is given the same small interface (the part of Playwright's page the tests use:
// keyboard, mouse, locator, evaluate, screenshot …), so a test's body does not know which engine it runs in.
// Input goes through the engine's driver where the driver gives what a user's input would, and otherwise
// as real input: xdotool into the engine's own window on its private display (kDriverGives says which).
import { createRequire } from 'node:module';
import { createServer } from 'node:http';
import { execFile, execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.jpg': 'image/jpeg', '.txt': 'text/plain; charset=utf-8',
  '.vs': 'text/plain', '.glsl': 'text/plain',
};

// The probe a page is given where its engine's driver cannot follow the console itself (firefox, webkit):
// a script of the site's own origin (so a Content-Security-Policy of 'self' lets it run), first in
// index.html's head, that keeps every console line and uncaught error for the harness to collect, and
// runs the test's own start-up script (`init`) before the page's.
const kProbeName = '__mazewalk_probe.js';
const probeScript = (init) => `(() => {
  const probe = window.__mazewalkProbe = { lines: [], errors: [], mouse: null };
  for (const level of ['log', 'error', 'warn', 'info']) {
    const original = console[level];
    console[level] = function (...a) { probe.lines.push(a.map(String).join(' ')); return original.apply(this, a); };
  }
  // The stack too, where there is one: a WebAssembly trap's names the function it came from.
  addEventListener('error', (e) => probe.errors.push(String(e.message) + (e.error && e.error.stack ? String.fromCharCode(10) + e.error.stack : '')));
  addEventListener('unhandledrejection', (e) => probe.errors.push(String(e.reason && e.reason.message || e.reason)));
  // Where the last mouse event was, in the page's coordinates: how the window's place on the screen is found.
  addEventListener('mousemove', (e) => { probe.mouse = [e.screenX, e.screenY, e.clientX, e.clientY]; }, true);
  probe.take = () => { const out = { lines: probe.lines, errors: probe.errors }; probe.lines = []; probe.errors = []; return out; };
})();
${init || ''}
`;

// What real input waits on, run before the page's own script on every page the window loads (Chromium's
// init script; in Firefox and WebKit the probe, which this server puts in every index.html it serves): a new
// walk reloads the page, and a script evaluated once would be gone with it. It holds the locked motion the
// page has been given, summed, with the page it was summed in (its timeOrigin tells one load from the next).
const kRealInputScript = `window.__mazewalkMotion = [0, 0, performance.timeOrigin];
addEventListener('mousemove', (e) => {
  const m = window.__mazewalkMotion;
  if (document.pointerLockElement) window.__mazewalkMotion = [m[0] + e.movementX, m[1] + e.movementY, m[2]];
}, { capture: true });
`;

// The files of `root` over HTTP on 127.0.0.1, on a port the system picks. `files` may stand in for some:
// name -> bytes (a Buffer), or null for a file the site lacks (404). With `probe`, index.html carries the
// probe above (the text given is the test's start-up script, '' for none).
export async function serve(root, files = {}, { probe } = {}) {
  // A probe that does not parse would collect nothing, and every case would wait out its minute for a line:
  // it is parsed here first, the test's start-up script with it.
  if (probe !== undefined) new Function(probeScript(probe));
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
    if (probe !== undefined && name === kProbeName) {
      body = probeScript(probe);
    } else if (name in files) {
      body = files[name];
    } else if (file.startsWith(top + path.sep)) {
      body = await readFile(file).catch(() => null);
    }
    if (body !== null && probe !== undefined && name === 'index.html') {
      body = String(body).replace(/<head>/, '<head><script src="' + kProbeName + '"></script>');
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

// The rasterizers chromium draws the page with where there is no GPU: SwiftShader (Chromium's own, through
// ANGLE's Vulkan), or Mesa's llvmpipe through ANGLE's EGL. Firefox and WebKit draw with Mesa's llvmpipe.
export const kRasterizers = {
  swiftshader: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
  llvmpipe: ['--use-angle=gl-egl', '--ignore-gpu-blocklist'],
  // No GPU and no software rasterizer to fall back on: WebGL refused as where Chromium blocks the GPU.
  none: ['--disable-software-rasterizer'],
};

export const kEngines = ['chromium', 'firefox', 'webkit'];

// What each engine's driver gives as a user's own input would come; everything else is real input.
//   keys          a key held and let go, with its code, key and keyCode (a US layout's)
//   click         a click where the pointer is
//   freeMotion    the pointer moved over the page, not locked
//   lockedMotion  the pointer moved while the page holds the pointer lock (movementX/Y as sent)
//   wheelNotch    a wheel's notch as the engine reports a real one: no driver sends one (Chromium's
//                 synthetic wheel is -100 px, its real notch -120 px), so it is always real input
//   exactKeys     a key event with the code, key and keyCode the test gives (DevTools' Input.dispatchKeyEvent):
//                 a layout other than US without changing the display's; only Chromium's driver has it
//   touch         a touch screen without a mouse, emulated (Playwright's devices): only Chromium's driver
//   real          the case's input is real whatever the driver gives (it proves what automation would fake)
// A need no driver gives and real input cannot give (exactKeys, touch) stops a case in that engine with an
// error: such a case is registered only for the engines that have it (tests/web/CMakeLists.txt).
// Firefox over BiDi reports locked motion relative to the window's centre and drops a move to where the
// pointer already is; WebKitWebDriver's moves come back through its re-centring of the locked pointer
// doubled and reversed, and it delivers one wheel action in ten. Their pointer is therefore always real.
export const kDriverGives = {
  chromium: new Set(['keys', 'click', 'freeMotion', 'lockedMotion', 'exactKeys', 'touch']),
  firefox: new Set(['keys']),
  webkit: new Set(['keys']),
};

// The needs only a driver can give: real input has nothing like them.
const kDriverOnly = ['exactKeys', 'touch'];

// Whether an engine needs a display (and so runs visible on a private Xvfb) whatever the test needs.
const kNeedsDisplay = { chromium: false, firefox: true, webkit: true };

// Where each engine is installed here; null where it is not. MAZEWALK_CHROMIUM, MAZEWALK_FIREFOX and
// MAZEWALK_WEBKIT_DRIVER / MAZEWALK_MINIBROWSER override (CMake passes what it found).
export function enginePaths(engine) {
  const which = (program) => {
    try {
      return execFileSync('sh', ['-c', 'command -v "$1"', 'sh', program], { encoding: 'utf8' }).trim() || null;
    } catch {
      return null;
    }
  };
  if (engine === 'chromium') {
    const p = process.env.MAZEWALK_CHROMIUM || which('chromium');
    return p ? { browser: p } : null;
  }
  if (engine === 'firefox') {
    const p = process.env.MAZEWALK_FIREFOX || which('firefox-esr');
    return p ? { browser: p } : null;
  }
  const driver = process.env.MAZEWALK_WEBKIT_DRIVER || which('WebKitWebDriver');
  let browser = process.env.MAZEWALK_MINIBROWSER;
  if (!browser) {
    try {
      browser = execFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), 'minibrowser'),
                             { encoding: 'utf8' }).trim();
    } catch {
      browser = null;
    }
  }
  return driver && browser ? { driver, browser } : null;
}

// A private Xvfb: the server picks a free display itself; `close` stops it, and only it.
export async function startDisplay() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'],
                       { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    server.once('exit', (code) => reject(new Error('Xvfb ended (' + code + ') before it gave its display')));
    server.stdio[3].once('data', (d) => resolve(':' + String(d).trim()));
  });
  const runtime = mkdtempSync(path.join(tmpdir(), 'mazewalk-runtime-'));
  // What a program on this display is given: the display, and a private runtime folder as a session's, and
  // no Wayland display.
  const env = { ...process.env, DISPLAY: display, XDG_RUNTIME_DIR: runtime };
  delete env.WAYLAND_DISPLAY;
  return {
    display,
    env,
    close: async () => {
      if (server.exitCode === null) {
        const ended = new Promise((r) => server.once('exit', r));
        server.kill();
        await ended;
      }
      rmSync(runtime, { recursive: true, force: true });
    },
  };
}

const run = (program, args, env) => new Promise((resolve, reject) => {
  execFile(program, args, { env, encoding: 'utf8' }, (error, stdout) => (error ? reject(error) : resolve(stdout.trim())));
});

// The engine's own window on `display`, once it is mapped: the X window the real input goes to.
async function findWindow(display, name, timeoutMs = 30000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const found = await run('xdotool', ['search', '--onlyvisible', '--name', name], display.env).catch(() => '');
    if (found) return found.split('\n')[0];
    if (Date.now() > until) throw new Error('no window named ' + name + ' on ' + display.display);
    await new Promise((r) => setTimeout(r, 100));  // polling the window list: xdotool has no wait with a limit
  }
}

function requireFrom(nodeModules) {
  return createRequire(path.join(path.resolve(nodeModules), 'index.js'));
}

const kViewport = { width: 1000, height: 900 };

// The engine started on the page at `url` (index.html?console is opened): { page, browser, display, window,
// close }. `page` has the interface the tests use; `browser.newPage()` a page for the tests' own work
// (decoding pictures). Options:
//   nodeModules  where tests/web/install-driver put the drivers
//   visible      start it visible on a private Xvfb even where it could run headless (real input needs it)
//   webgl2       false: the engine without WebGL 2
//   init         a script run before the page's own
//   rasterizer   chromium's (kRasterizers)
//   files, site  the site to serve (the caller's server is used when `url` is given instead)
//   start        the page opened, index.html?console unless told (the benchmark's: index.html, its own frames)
//   device       chromium's only: a device to emulate (Playwright's description: viewport, touch, no mouse)
//   scale        the screen's device pixels per CSS pixel (devicePixelRatio), 1 unless told: Chromium's
//                context's deviceScaleFactor, Firefox's layout.css.devPixelsPerPx, GTK's GDK_SCALE for WebKit
export async function openEngine(engine, { nodeModules, site, files = {}, url, visible = false, webgl2 = true,
                                           init = '', rasterizer = 'swiftshader', start = 'index.html?console',
                                           device, scale = 1 } = {}) {
  const paths = enginePaths(engine);
  if (!paths) throw new Error(engine + ' is not installed here');
  if (device && engine !== 'chromium') throw new Error(engine + '\'s driver emulates no device');
  const cleanups = [];
  const close = async () => {
    for (const c of cleanups.reverse()) await c().catch(() => {});
  };
  try {
    const onDisplay = visible || kNeedsDisplay[engine];
    const display = onDisplay ? await startDisplay() : null;
    if (display) cleanups.push(display.close);
    if (display && engine === 'webkit' && scale !== 1) display.env.GDK_SCALE = String(scale);
    // On a display the page may be given real input, which waits on the page's own count of it.
    const startUp = (display ? kRealInputScript : '') + init;
    if (!url) {
      const server = await serve(site, files, engine === 'chromium' ? {} : { probe: startUp });
      cleanups.push(server.close);
      url = server.url;
    }
    const at = url + start;
    const opened = engine === 'chromium' ? await openChromium(nodeModules, paths, { display, at, webgl2, init: startUp, rasterizer, device, scale })
      : engine === 'firefox' ? await openFirefox(nodeModules, paths, { display, at, webgl2, scale })
        : await openWebKit(nodeModules, paths, { display, at, webgl2 });
    cleanups.push(opened.close);
    const { page } = opened;
    page.engine = engine;
    page.display = display;
    page.window = display ? await findWindow(display, '.') : null;
    page.real = display ? realInput(page, display) : null;
    addCommon(page);
    return { ...opened, display, window: page.window, close };
  } catch (error) {
    await close();
    throw error;
  }
}

// The engine started VISIBLE on a private Xvfb, for real input: openEngine's { page, window, display … }.
export function openVisible(engine, options = {}) {
  return openEngine(engine, { ...options, visible: true });
}

// Kept for the benchmark: chromium headless through playwright-core.
export async function launch(nodeModules, { rasterizer = 'swiftshader', extra = [], executable, display } = {}) {
  const { chromium } = requireFrom(nodeModules)('playwright-core');
  return chromium.launch({
    executablePath: executable || process.env.MAZEWALK_CHROMIUM || '/usr/bin/chromium',
    headless: !display,
    env: display ? display.env : process.env,
    // This machine's network is closed: no background connections that would be refused, over and over.
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
           '--disable-quic', ...kRasterizers[rasterizer], ...extra],
  });
}

async function openChromium(nodeModules, paths, { display, at, webgl2, init, rasterizer, device, scale }) {
  const browser = await launch(nodeModules, { rasterizer, executable: paths.browser, display,
                                              extra: webgl2 ? [] : ['--disable-webgl2'] });
  const context = await browser.newContext({ viewport: kViewport, deviceScaleFactor: scale, ...device, acceptDownloads: true });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const lines = [];
  page.lines = lines;
  page.errors = [];  // the page's uncaught errors
  // Lines may come while the page loads, before the waits exist (addCommon's notify): kept, and told to none.
  page.notify = () => {};
  page.on('console', (message) => { lines.push(message.text()); page.notify(); });
  page.on('pageerror', (error) => page.errors.push(error.message + (error.stack ? '\n' + error.stack : '')));
  // A download, started by clicking a locator or by the test's own action (a key, say).
  page.download = async (what) => {
    const act = typeof what === 'function' ? what : () => what.click();
    const [download] = await Promise.all([page.waitForEvent('download'), act()]);
    return readFileSync(await download.path(), 'latin1');
  };
  page.driverMouse = page.mouse;
  await page.goto(at);
  return { page, browser, close: () => browser.close() };
}

async function openFirefox(nodeModules, paths, { display, at, webgl2, scale }) {
  const puppeteer = requireFrom(nodeModules)('puppeteer-core');
  const downloads = mkdtempSync(path.join(tmpdir(), 'mazewalk-downloads-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: paths.browser, headless: false, env: display.env,
    extraPrefsFirefox: {
      'webgl.enable-webgl2': webgl2,
      // Downloads saved, unasked, where the test reads them.
      'browser.download.folderList': 2, 'browser.download.dir': downloads, 'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.alwaysOpenPanel': false,
      // The page gets the pointer lock it asks for on a click at once, as it would after the user's first.
      'full-screen-api.warning.timeout': 0,
      ...(scale !== 1 ? { 'layout.css.devPixelsPerPx': String(scale) } : {}),
    },
  });
  const tab = (await browser.pages())[0] || await browser.newPage();
  await tab.setViewport(kViewport);
  const page = driverPage({
    evaluate: (fn, arg) => tab.evaluate(call(fn, arg)),
    keyDown: (key) => tab.keyboard.down(key),
    keyUp: (key) => tab.keyboard.up(key),
    screenshot: async (file) => { await tab.screenshot({ path: file }); },
    goto: (u) => tab.goto(u),
    setInputFiles: async (selector, file) => (await tab.$(selector)).uploadFile(file),
    download: async (click) => {
      const file = path.join(downloads, 'mazewalk-trace.txt');
      rmSync(file, { force: true });
      await click();
      // Firefox makes the file empty at once, writes a .part beside it and renames that over it when whole:
      // a trace is never empty.
      const whole = () => existsSync(file) && !existsSync(file + '.part') && statSync(file).size > 0;
      for (let i = 0; !whole(); ++i) {
        if (i > 300) throw new Error('no download in ' + downloads);
        await new Promise((r) => setTimeout(r, 50));  // polling the folder: the browser tells no one
      }
      return readFileSync(file, 'latin1');
    },
  });
  await page.goto(at);
  return { page, browser: { newPage: async () => page.scratch() },
           close: async () => {
             page.stopPolling();
             await page.flushed();
             await browser.close();
             rmSync(downloads, { recursive: true, force: true });
           } };
}

async function openWebKit(nodeModules, paths, { display, at, webgl2 }) {
  const { Builder, By, Key } = requireFrom(nodeModules)('selenium-webdriver');
  const port = await freePort();
  const driverProcess = spawn(paths.driver, ['--port=' + port, '--host=127.0.0.1'],
                              { env: display.env, stdio: ['ignore', 'pipe', 'pipe'] });
  // The driver's and MiniBrowser's last words (MiniBrowser writes to the driver's streams), shown when a case
  // fails: the engine once ended under a case on a fresh system (the driver had no session any more).
  let engineOutput = '';
  const keep = (chunk) => { engineOutput = (engineOutput + chunk).slice(-4000); };
  driverProcess.stdout.on('data', keep);
  driverProcess.stderr.on('data', keep);
  const stopDriver = async () => {
    if (driverProcess.exitCode === null) {
      const ended = new Promise((r) => driverProcess.once('exit', r));
      driverProcess.kill();
      await ended;
    }
  };
  try {
    for (let i = 0; ; ++i) {
      const ready = await fetch('http://127.0.0.1:' + port + '/status').then((r) => r.ok, () => false);
      if (ready) break;
      if (driverProcess.exitCode !== null || i > 200) throw new Error('WebKitWebDriver did not start');
      await new Promise((r) => setTimeout(r, 50));  // polling its status: it tells no one when it listens
    }
    // MiniBrowser takes WebKitSettings as options: without WebGL it has no WebGL 2 either.
    const args = ['--automation', ...(webgl2 ? [] : ['--enable-webgl=false'])];
    const driver = await new Builder().usingServer('http://127.0.0.1:' + port)
      .withCapabilities({ browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { binary: paths.browser, args } })
      .build();
    const keyOf = { Escape: Key.ESCAPE, ' ': ' ', Tab: Key.TAB, Enter: Key.ENTER, Shift: Key.SHIFT };
    await driver.manage().window().setRect({ x: 0, y: 0, width: kViewport.width, height: kViewport.height });
    const page = driverPage({
      evaluate: (fn, arg) => driver.executeScript('return ' + call(fn, arg) + ';'),
      keyDown: (key) => driver.actions().keyDown(keyOf[key] || key).perform(),
      keyUp: (key) => driver.actions().keyUp(keyOf[key] || key).perform(),
      screenshot: async (file) => {
        writeFileSync(file, Buffer.from(await driver.takeScreenshot(), 'base64'));
      },
      goto: (u) => driver.get(u),
      // A file input is given its file as the keys typed into it, by WebDriver's rule.
      setInputFiles: async (selector, file) => (await driver.findElement(By.css(selector))).sendKeys(file),
      // WebKitWebDriver saves no download where a test can find it, and MiniBrowser asks where to save one
      // in a dialog of its own: the page's own blob, as its link hands it to the browser, is read instead,
      // and the browser is not handed it. The blob is kept as the page makes its URL: the page's policy
      // (connect-src 'self') refuses a fetch of a blob: URL.
      download: async (click) => {
        await page.evaluate(() => {
          window.__mazewalkDownload = null;
          const blobs = new Map();
          const createObjectURL = URL.createObjectURL;
          URL.createObjectURL = (blob) => {
            const u = createObjectURL(blob);
            blobs.set(u, blob);
            return u;
          };
          const original = HTMLAnchorElement.prototype.click;
          HTMLAnchorElement.prototype.click = function () {
            if (!(this.download && blobs.has(this.href))) return original.call(this);
            blobs.get(this.href).arrayBuffer().then((b) => {
              window.__mazewalkDownload = Array.from(new Uint8Array(b), (c) => String.fromCharCode(c)).join('');
            });
          };
        });
        await click();
        await page.waitForFunction(() => window.__mazewalkDownload !== null);
        return page.evaluate(() => window.__mazewalkDownload);
      },
    });
    page.engineOutput = () => engineOutput;
    await page.goto(at);
    return { page, browser: { newPage: async () => page.scratch() },
             close: async () => {
               page.stopPolling();
               await page.flushed();
               await driver.quit().catch(() => {});
               await stopDriver();
             } };
  } catch (error) {
    await stopDriver();
    throw error;
  }
}

// A function (or its source) called on an argument, as one expression: what both drivers evaluate.
const call = (fn, arg) => '(' + String(fn) + ')(' + (arg === undefined ? '' : JSON.stringify(arg)) + ')';

function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

// A page over a WebDriver-style driver, with the interface of Playwright's the tests use. The console comes
// from the probe (serve's), collected every few milliseconds.
function driverPage(d) {
  const page = { lines: [], errors: [] };
  let polling = null;
  let stopped = false;
  // The lines are taken one take after another, in order: the poll's, and a test's flush().
  let chain = Promise.resolve();
  const take = () => (chain = chain.then(async () => {
    try {
      const got = await d.evaluate(() => (window.__mazewalkProbe ? window.__mazewalkProbe.take() : null));
      if (got) {
        page.lines.push(...got.lines);
        page.errors.push(...got.errors);
        if (got.lines.length) page.notify();
      }
    } catch {
      // a navigation under way: the next take reads the new page
    }
  }));
  const poll = async () => {
    if (stopped) return;
    await take();
    if (!stopped) polling = setTimeout(poll, 10);
  };
  // Every line the page wrote before now collected: after input, a record the test waits for is then one
  // the page wrote with the input given, not one still on its way from before.
  page.flush = take;
  page.flushed = () => chain;  // the last take done
  let current = null;
  page.goto = async (u) => {
    await d.goto(u);
    current = u;
    // Followed only where it writes its lines to the console: the benchmark's pages are left to run alone.
    if (!polling && /[?&]console/.test(u)) poll();
  };
  page.stopPolling = () => { stopped = true; clearTimeout(polling); };
  page.evaluate = (fn, arg) => d.evaluate(fn, arg);
  page.url = () => current;  // as Playwright's, at once; the page goes nowhere else (a new walk reloads it)
  page.title = () => d.evaluate(() => document.title);
  page.keyboard = {
    down: async (key) => { await d.keyDown(key); await page.flush(); },
    up: async (key) => { await d.keyUp(key); await page.flush(); },
    // As Playwright's: 'Shift+Tab' holds Shift while Tab goes down and up.
    press: async (combo) => {
      const keys = combo.split('+');
      for (const key of keys) await d.keyDown(key);
      for (const key of keys.reverse()) await d.keyUp(key);
      await page.flush();
    },
  };
  page.waitForTimeout = (ms) => new Promise((r) => setTimeout(r, ms));
  page.waitForFunction = async (fn, arg, { timeout = 30000 } = {}) => {
    const until = Date.now() + timeout;
    while (!(await d.evaluate(fn, arg))) {
      if (Date.now() > until) throw new Error('waited ' + timeout + ' ms for ' + fn);
      await new Promise((r) => setTimeout(r, 20));
    }
  };
  page.screenshot = async ({ path: file, clip }) => {
    // The engine shows a frame some time after the program drew it (Chromium's screenshot waits for it):
    // two animation frames on, the frame drawn before the first is on the screen.
    await d.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const whole = file + '.whole.png';
    await d.screenshot(whole);
    // The screenshot is the viewport's, in device pixels (as Playwright's): the clip cut from it (ImageMagick,
    // which the suite has), its CSS pixels times the screen's scale.
    const ratio = await d.evaluate(() => window.devicePixelRatio || 1);
    const c = [clip.width, clip.height, clip.x, clip.y].map((v) => Math.round(v * ratio));
    execFileSync('convert', [whole, '-crop', c[0] + 'x' + c[1] + '+' + c[2] + '+' + c[3], '+repage', 'PNG32:' + file]);
    rmSync(whole);
  };
  page.locator = (selector) => locator(page, selector, false);
  // As Playwright's, for one file from the disk: the input's change event then comes as a user's choice.
  page.setInputFiles = async (selector, file) => {
    await d.setInputFiles(selector, file);
    await page.flush();
  };
  page.request = {
    get: async (u) => {
      const r = await fetch(u);
      const text = await r.text();
      return { status: () => r.status, text: async () => text };
    },
  };
  page.download = async (what) => {
    const text = await d.download(typeof what === 'function' ? what : () => what.click());
    await page.flush();  // the lines of every frame the download holds
    return text;
  };
  // A page for the tests' own work: the page under test itself (a second tab would leave the walk's in the
  // background, where its frames stop).
  page.scratch = () => ({ evaluate: page.evaluate, close: async () => {} });
  page.mouse = {
    move: (x, y) => page.real.move(x, y),
    click: (x, y) => page.real.click(x, y),
    wheel: (dx, dy) => page.real.wheel(dx, dy),
  };
  return page;
}

function locator(page, selector, last) {
  // Built as one function's source: a page's Content-Security-Policy forbids new Function in it.
  const one = (fn) => page.evaluate('([s, l]) => { const all = document.querySelectorAll(s); ' +
                                    'const e = l ? all[all.length - 1] : all[0]; return (' + fn + ')(e || null); }',
                                    [selector, last]);
  const visible = () => one((e) => !!e && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden');
  const loc = {
    last: () => locator(page, selector, true),
    textContent: () => one((e) => e && e.textContent),
    isVisible: visible,
    isHidden: async () => !(await visible()),
    boundingBox: () => one((e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; }),
    waitFor: async ({ state = 'visible', timeout = 30000 } = {}) => {
      const until = Date.now() + timeout;
      while ((await visible()) !== (state === 'visible')) {
        if (Date.now() > until) throw new Error(selector + ' not ' + state + ' in ' + timeout + ' ms');
        await new Promise((r) => setTimeout(r, 20));
      }
    },
    click: async () => {
      const box = await loc.boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    },
    evaluateAll: (fn) => page.evaluate('(s) => (' + fn + ')([...document.querySelectorAll(s)])', selector),
  };
  return loc;
}

// Real input: xdotool into the engine's window on its own display. Points are the page's (CSS pixels of the
// viewport); the viewport's place on the screen is found once, from where a real move lands in the page.
function realInput(page, display) {
  const xdo = async (...args) => {
    await run('xdotool', args, display.env);
    if (page.flush) await page.flush();
  };
  // A screen point right of the canvas and below the window's own bar: a move or a click there turns no view.
  const kOffCanvas = [900, 150];
  let origin = null;
  let at = null;  // the pointer's last point, in the page's coordinates
  let motion = null;  // the locked motion the page had been given after the last locked move, and its load
  const findOrigin = async () => {
    await page.evaluate(() => {
      window.__mazewalkLastMouse = null;
      addEventListener('mousemove', (e) => { window.__mazewalkLastMouse = [e.clientX, e.clientY]; }, { capture: true, once: true }); });
    const [sx, sy] = kOffCanvas;
    await xdo('mousemove', '--sync', String(sx - 3), String(sy - 3));
    await xdo('mousemove', '--sync', String(sx), String(sy));
    let client = null;
    for (let i = 0; !(client = await page.evaluate(() => window.__mazewalkLastMouse)); ++i) {
      if (i > 500) throw new Error('a real pointer move never reached the page');
      await new Promise((r) => setTimeout(r, 10));
    }
    origin = [sx - client[0], sy - client[1]];
    at = client;
  };
  const locked = () => page.evaluate(() => document.pointerLockElement !== null);
  // Keys go to the document with the focus. With no window manager here, X's input focus on the engine's
  // window is not enough for Firefox, whose document has the focus only once clicked: a click off the canvas
  // gives it (once; a page holding the pointer lock was clicked already), and the pointer goes back.
  let focused = false;
  const focus = async () => {
    if (focused) return;
    focused = true;
    await run('xdotool', ['windowfocus', '--sync', page.window], display.env);
    if (await locked()) return;
    if (!origin) await findOrigin();
    await xdo('mousemove', '--sync', String(kOffCanvas[0]), String(kOffCanvas[1]));
    await xdo('click', '1');
    await xdo('mousemove', '--sync', String(Math.round(origin[0] + at[0])), String(Math.round(origin[1] + at[1])));
  };
  return {
    // To the page's point (x, y); with the pointer locked, by the same motion relative to the last point.
    async move(x, y) {
      if (!origin) await findOrigin();
      const dx = Math.round(x - at[0]), dy = Math.round(y - at[1]);
      const [isLocked, now] = await page.evaluate(() => [document.pointerLockElement !== null,
                                                        window.__mazewalkMotion || null]);
      if (isLocked) {
        // No --sync: the engine warps the locked pointer back to its window's centre, and a wait for the
        // pointer to be where it was sent would never end.
        if (dx || dy) {
          // The sum the page had after the last move (read once a page; every move after is waited for in
          // full), or, in a page loaded since, all it has been given there.
          if (!now) throw new Error('the page counts no locked motion (openEngine\'s start-up script for real input)');
          const [sx, sy] = motion && motion[2] === now[2] ? motion : now;
          await xdo('mousemove_relative', '--', String(dx), String(dy));
          // Until the page has been given all of it: a move sent while the engine's re-centring of the
          // locked pointer is still on its way would otherwise be partly lost. Even so, on a loaded machine
          // Firefox once dropped a whole move (it came as 0, 0), as it drops the motion that crosses its
          // re-centring: what has not come after ten of the page's frames with nothing new is sent again,
          // at most three times. A move that came late after all would then come twice, overshoot, and fail.
          for (let i = 0, quiet = 0, resent = 0, got = [sx, sy]; ; ++i) {
            const [mx, my, load] = await page.evaluate(() => window.__mazewalkMotion);
            if (mx - sx === dx && my - sy === dy) {
              motion = [mx, my, load];
              break;
            }
            if (i > 500) throw new Error('a locked move of ' + [dx, dy] + ' came as ' + [mx - sx, my - sy]);
            quiet = mx === got[0] && my === got[1] ? quiet + 1 : 0;
            got = [mx, my];
            if (quiet >= 10 && resent < 3) {
              const rest = [dx - (mx - sx), dy - (my - sy)];
              console.log('a locked move of ' + [dx, dy] + ' came as ' + [mx - sx, my - sy] + '; the rest sent again');
              await xdo('mousemove_relative', '--', String(rest[0]), String(rest[1]));
              ++resent;
              quiet = 0;
            }
            await page.evaluate(() => new Promise((r) => requestAnimationFrame(r)));  // one of the page's frames
          }
        }
      } else if (dx || dy) {
        // Not to where the pointer is already: --sync waits for a motion, which would then never come (xdotool
        // gives up after some 15 s).
        await xdo('mousemove', '--sync', String(Math.round(origin[0] + x)), String(Math.round(origin[1] + y)));
      }
      at = [x, y];
    },
    async click(x, y) {
      if (x !== undefined) await this.move(x, y);
      await xdo('click', '1');
    },
    // One notch of a real wheel a call, away from the user for dy < 0 (button 4), towards for dy > 0 (5).
    async wheel(dx, dy) {
      if (!origin) await findOrigin();
      if (dy) await xdo('click', dy < 0 ? '4' : '5');
    },
    key: async (...keys) => { await focus(); await xdo('key', ...keys); },
    // The display's keyboard layout (setxkbmap: 'fr' for AZERTY), for every key xdotool sends after.
    setLayout: (layout) => run('setxkbmap', ['-display', display.display, layout], display.env),
    keyDown: async (key) => { await focus(); await xdo('keydown', key); },
    keyUp: async (key) => { await focus(); await xdo('keyup', key); },
    xdotool: xdo,
  };
}

// What every engine's page has besides: the console lines awaited, and its mouse routed by what the test
// says it needs (page.useInput).
function addCommon(page) {
  const waiters = [];
  page.notify = () => { for (const w of waiters.slice()) w(); };
  // A wait for the console line that matches: waitLine(regex, from) resolves with its index.
  page.waitLine = (pattern, from = 0, timeoutMs = 60000) => new Promise((resolve, reject) => {
    let seen = from;
    const lines = page.lines;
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
  // The test's needs (kDriverGives' words): the mouse goes through the driver where it gives them all, and
  // is real input otherwise (the engine must then be on a display: openEngine's `visible`).
  page.useInput = (needs) => {
    const given = kDriverGives[page.engine];
    const lacking = needs.filter((n) => kDriverOnly.includes(n) && !given.has(n));
    if (lacking.length) throw new Error(page.engine + '\'s driver does not give ' + lacking + ', which real input cannot');
    const mouseNeeds = needs.filter((n) => n !== 'keys' && !kDriverOnly.includes(n));
    if (page.driverMouse && mouseNeeds.every((n) => given.has(n))) {
      page.mouse = page.driverMouse;
    } else {
      if (!page.real) throw new Error(page.engine + '\'s driver does not give ' + needs + ', and it is not on a display');
      page.mouse = page.real;
    }
    if (!given.has('keys')) page.keyboard = { down: page.real.keyDown, up: page.real.keyUp };
  };
}

// Whether a test that needs `needs` must start the engine visible for real input.
export function needsDisplay(engine, needs) {
  return kNeedsDisplay[engine] || needs.some((n) => !kDriverGives[engine].has(n));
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
