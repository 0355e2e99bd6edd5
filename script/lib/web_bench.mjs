// The page's frame rate (script/bench --web): in Debian's chromium, headless, beside an empty WebGL 2
// page's animation-frame rate (the most any page gets there), at the start view and at the ten slowest views
// of the desktop sweep (build/sweep.tsv, two cores), on one rasterizer and the cores this process may use
// (script/bench runs it once for each, under taskset for two cores). Prints one JSON line of figures:
//   node web_bench.mjs RASTERIZER SECONDS VIEWS_JSON NODE_MODULES SITE BENCH_PAGE_DIR
// Each figure is frames counted over SECONDS after a second's warm-up; nothing about time is asserted.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { launch, openPage, serve } from '../../tests/web/harness.mjs';

const [rasterizer, secondsText, viewsJson, nodeModules, site, benchDir] = process.argv.slice(2);
const seconds = Number(secondsText);
const views = JSON.parse(viewsJson);  // [[i, j, heading], ...]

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

const server = await serve(site, {
  'empty.html': Buffer.from(kEmptyPage),
  'mazewalk-bench.js': readFileSync(path.join(benchDir, 'mazewalk-bench.js')),
  'mazewalk-bench.wasm': readFileSync(path.join(benchDir, 'mazewalk-bench.wasm')),
});
const browser = await launch(nodeModules, { rasterizer });
const out = { rasterizer, renderer: '', empty: 0, start: 0, views: [] };
try {
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  const empty = await context.newPage();
  await empty.goto(server.url + 'empty.html');
  out.renderer = await empty.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    return gl.getParameter(gl.getExtension('WEBGL_debug_renderer_info').UNMASKED_RENDERER_WEBGL);
  });
  out.empty = await rate(empty, () => ({ frames: window.frameCount, at: performance.now() }));
  await empty.close();

  // The program's page without ?console: its frames are counted from the positions line it shows.
  await context.addInitScript("window.mazewalkProgram = 'mazewalk-bench.js'");
  const page = await context.newPage();
  await page.goto(server.url + 'index.html');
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
  await browser.close();
  await server.close();
}
console.log(JSON.stringify(out));
