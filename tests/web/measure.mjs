// Figures of the web build in headless Chromium (SwiftShader) at 390x844 DPR 3: download size
// (total and gzip), navigation to the first frame, and the shop's frame times (median, p95) over
// the last frames, measured inside the frame callback.
//
//   node tests/web/measure.mjs BUILD_DIR [SECONDS] [--late SAVE] [--scene-pixels N]
//
// --late plays the given save (a late shop: every zone paid, workers hired), laid into the page's
// save folder before the game opens it; --scene-pixels sets the 3D scene's pixel cap (0: none).
// The frames are timed after SECONDS of warm-up, for SECONDS more.
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, statSync, mkdtempSync, rmSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import net from 'node:net';
import puppeteer from 'puppeteer-core';

const dir = resolve(process.argv[2] || 'build/web');
const seconds = Number(process.argv[3] && !process.argv[3].startsWith('--') ? process.argv[3] : 10);
const option = name => { const at = process.argv.indexOf(name); return at > 0 ? process.argv[at + 1] : null; };
const late = option('--late');
const scenePixels = option('--scene-pixels');
const files = ['index.html', 'index.js', 'index.wasm', 'index.data', 'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];
let total = 0, gzip = 0;
for (const f of files) {
  const bytes = readFileSync(join(dir, f));
  total += bytes.length;
  gzip += gzipSync(bytes, { level: 9 }).length;
  console.log(`${f.padEnd(22)} ${(bytes.length / 1024).toFixed(0).padStart(6)} KiB  gzip ${(gzipSync(bytes, { level: 9 }).length / 1024).toFixed(0).padStart(6)} KiB`);
}
console.log(`download total ${(total / 1048576).toFixed(2)} MiB, gzip ${(gzip / 1048576).toFixed(2)} MiB`);

const port = await new Promise(ok => { const s = net.createServer(); s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => ok(p)); }); });
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', dir], { stdio: 'ignore' });
await new Promise(r => setTimeout(r, 800));
const chromium = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const profile = mkdtempSync(join(tmpdir(), 'breadshop-measure-'));
const args = ['--headless=new', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
              '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  if (late) {
    const save = readFileSync(late).toString('base64');
    await page.evaluateOnNewDocument(data => {
      const bytes = Uint8Array.from(atob(data), c => c.charCodeAt(0));
      window.breadshop = { seed: { 'save.db': bytes } };
    }, save);
  }
  await page.goto(`http://127.0.0.1:${port}/${scenePixels !== null ? '?scenePixels=' + scenePixels : ''}`);
  await page.waitForFunction('window.breadshop && window.breadshop.firstFrameAt', { timeout: 60000 });
  const firstFrame = await page.evaluate(() => window.breadshop.firstFrameAt);
  console.log(`navigation to first frame ${(firstFrame / 1000).toFixed(2)} s`);
  await new Promise(r => setTimeout(r, seconds * 1000));
  await page.evaluate(() => window.breadshop.restartTiming());
  await new Promise(r => setTimeout(r, seconds * 1000));
  const r = await page.evaluate(() => window.breadshop.report());
  console.log(`shop: ${r.unlocked.length} zones paid, ${r.workers} workers, ${r.customersServed} guests and ${r.carsServed} cars served`);
  const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  console.log(`canvas ${canvas[0]}x${canvas[1]} pixels, scene ${r.scenePixels.join('x')}; last ${Math.min(r.framesTimed, 1024)} frames: ` +
              `median ${r.frameMs.median} ms, p95 ${r.frameMs.p95} ms apart; in the callback median ${r.callbackMs.median} ms, p95 ${r.callbackMs.p95} ms`);
} finally {
  await browser.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
