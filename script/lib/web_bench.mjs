// The page's frame rate (script/bench --web): in one engine (chromium headless, firefox or webkit on a
// private Xvfb: tests/web/harness.mjs), beside that engine's own empty WebGL 2 page's animation-frame rate
// (the most any page gets there), at the start view and at the ten slowest views of the desktop sweep
// (build/sweep.tsv, two cores), on one rasterizer (chromium's; the others draw with llvmpipe) and the cores
// this process may use (script/bench runs it once for each, under taskset for two cores). Prints one JSON
// line of figures:
//   node web_bench.mjs ENGINE RASTERIZER SECONDS VIEWS_JSON NODE_MODULES SITE BENCH_PAGE_DIR
// Each figure is frames counted over SECONDS after a second's warm-up; nothing about time is asserted.
//   node web_bench.mjs --mazes ENGINE RASTERIZER SECONDS QUERIES_JSON NODE_MODULES SITE
// instead opens the program's own page once for each address query of QUERIES_JSON ("" for the built-in
// walk, "?random&seed=1&size=1001" for a maze: the play options' words) and counts its start view's frames.
// Prints one JSON line: { engine, rasterizer, mazes: [{ query, fps }, ...] }.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { openEngine, serve } from '../../tests/web/harness.mjs';

const mazesMode = process.argv[2] === '--mazes';
const [engine, rasterizer, secondsText, viewsJson, nodeModules, site, benchDir] = process.argv.slice(mazesMode ? 3 : 2);
const seconds = Number(secondsText);
const views = JSON.parse(viewsJson);  // [[i, j, heading], ...], or with --mazes the address queries

const kEmptyPage = `<!doctype html><title>empty</title><canvas width="800" height="600"></canvas><script>
  const gl = document.querySelector('canvas').getContext('webgl2');
  window.frameCount = 0;
  function frame() {
    gl.clearColor(0.2, 0.3, 0.3, 1);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    window.frameCount += 1;
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
</script>`;

// Frames a second from a counter the page keeps, over `seconds` after one second's warm-up.
async function rate(page, count) {
  await page.waitForTimeout(1000);  // warm-up: the first frames compile shaders; the clock is what is measured
  const a = await page.evaluate(count);
  await page.waitForTimeout(seconds * 1000);  // the measured span itself
  const b = await page.evaluate(count);
  return (b.frames - a.frames) / ((b.at - a.at) / 1000);
}

// The frame count the page shows on its positions line.
const positionsCount = () => ({ frames: Number(/^frame (\d+)/.exec(document.getElementById('positions').textContent)[1]),
                                at: performance.now() });

if (mazesMode) {
  const server = await serve(site, {});
  const out = { engine, rasterizer, mazes: [] };
  try {
    for (const query of views) {
      const program = await openEngine(engine, { nodeModules, rasterizer, url: server.url, start: 'index.html' + query });
      try {
        await program.page.waitForFunction(() => /^frame \d+/.test(document.getElementById('positions').textContent),
                                           { timeout: 120000 });
        out.mazes.push({ query, fps: await rate(program.page, positionsCount) });
      } finally {
        await program.close();
      }
    }
  } finally {
    await server.close();
  }
  console.log(JSON.stringify(out));
  process.exit(0);
}

const server = await serve(site, {
  'empty.html': Buffer.from(kEmptyPage),
  'mazewalk-bench.js': readFileSync(path.join(benchDir, 'mazewalk-bench.js')),
  'mazewalk-bench.wasm': readFileSync(path.join(benchDir, 'mazewalk-bench.wasm')),
}, { probe: "window.mazewalkProgram = 'mazewalk-bench.js'" });
const out = { engine, rasterizer, renderer: '', empty: 0, start: 0, views: [] };
try {
  // Each page in an engine of its own, started afresh: neither page's frames share the engine's time.
  const empty = await openEngine(engine, { nodeModules, rasterizer, url: server.url, start: 'empty.html' });
  try {
    out.renderer = await empty.page.evaluate(() => {
      const gl = document.createElement('canvas').getContext('webgl2');
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
    });
    out.empty = await rate(empty.page, () => ({ frames: window.frameCount, at: performance.now() }));
  } finally {
    await empty.close();
  }

  // The program's page without ?console: its frames are counted from the positions line it shows.
  const program = await openEngine(engine, { nodeModules, rasterizer, url: server.url, start: 'index.html',
                                             init: "window.mazewalkProgram = 'mazewalk-bench.js'" });
  try {
    const { page } = program;
    await page.waitForFunction(() => /^frame \d+/.test(document.getElementById('positions').textContent));
    const count = () => ({ frames: Number(/^frame (\d+)/.exec(document.getElementById('positions').textContent)[1]),
                           at: performance.now() });
    out.start = await rate(page, count);
    for (const [i, j, heading] of views) {
      const placed = await page.evaluate(([i, j, h]) => Module.ccall('benchPlaceView', 'number',
                                                                     ['number', 'number', 'string'], [i, j, h]),
                                         [i, j, heading]);
      if (!placed) throw new Error('no view ' + heading);
      out.views.push({ i, j, heading, fps: await rate(page, count) });
    }
  } finally {
    await program.close();
  }
} finally {
  await server.close();
}
console.log(JSON.stringify(out));
