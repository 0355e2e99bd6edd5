// Real input for the web tier: a private Xvfb display the test starts and stops itself, a browser shown on it
// (visible, not headless: the input goes through the X server as a user's does), and xdotool driving it.
// Automation fakes what matters here: a synthetic pointer has no position outside the page, a driver's
// wheel event carries the delta the test picked, and a driver's key event the code it was told, whatever
// keyboard layout a user has. The browser to show is a parameter (launchVisible), so any engine the harness
// can start on a display serves; launchChromiumVisible is Chromium's.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { kRasterizers } from './harness.mjs';

// An Xvfb on a display number it picks itself (-displayfd), no TCP listener; stop() ends it and only it.
export async function startXvfb() {
  const runtime = mkdtempSync(path.join(tmpdir(), 'mazewalk-runtime-'));
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-noreset', '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    server.on('exit', (code) => reject(new Error('Xvfb ended (' + code + ') before it gave its display')));
  });
  const display = ':' + number;
  return {
    display,
    // What a program started on this display needs: the display, and a runtime folder of its own.
    env: { ...process.env, DISPLAY: display, XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: '' },
    stop: async () => {
      const ended = new Promise((resolve) => server.once('exit', resolve));
      server.kill();
      await ended;
      rmSync(runtime, { recursive: true, force: true });
    },
  };
}

// xdotool and setxkbmap on that display.
export function inputOn(xvfb) {
  const run = (program, args) => execFileSync(program, args, { env: xvfb.env, encoding: 'utf8' });
  return {
    xdotool: (...args) => run('xdotool', args.map(String)),
    setLayout: (layout) => run('setxkbmap', ['-display', xvfb.display, layout]),
  };
}

// Debian's chromium shown on the display, through playwright-core (the page's console read as in the
// headless cases): its window at the screen's corner, sized to hold the page; { browser, context }.
export async function launchChromiumVisible(nodeModules, xvfb, { rasterizer = 'swiftshader' } = {}) {
  const require = createRequire(path.join(path.resolve(nodeModules), 'index.js'));
  const { chromium } = require('playwright-core');
  const browser = await chromium.launch({
    executablePath: process.env.MAZEWALK_CHROMIUM || '/usr/bin/chromium',
    headless: false,
    env: xvfb.env,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
           '--disable-quic', '--window-position=0,0', '--window-size=1100,950', ...kRasterizers[rasterizer]],
  });
  // No viewport of playwright's own: the page is laid out in the window as a user's would be.
  const context = await browser.newContext({ viewport: null });
  return { browser, context };
}

// Where the page's point (x, y), in CSS pixels of its viewport, is on the X screen: the window's place plus
// the browser's own bars above the page. The page must be at zoom 1 (device pixel ratio 1 on Xvfb).
export async function screenPoint(page, x, y) {
  const at = await page.evaluate(() => ({
    left: window.screenX + (window.outerWidth - window.innerWidth) / 2,
    top: window.screenY + window.outerHeight - window.innerHeight,
  }));
  return [Math.round(at.left + x), Math.round(at.top + y)];
}
