// The web build's tests: one scripted session in Debian's headless Chromium with a phone's
// viewport (390x844 CSS pixels, DPR 3, touch), driving the page through the DevTools protocol.
//
//   node tests/web/run.mjs BUILD_DIR [--shots DIR]
//
// Prints each check as it passes; exits 1 at the first that fails.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, mkdirSync, cpSync, readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import net from 'node:net';
import puppeteer from 'puppeteer-core';

const buildDir = resolve(process.argv[2] || 'build/web');
const shotsAt = process.argv.indexOf('--shots');
const shots = shotsAt > 0 ? resolve(process.argv[shotsAt + 1]) : null;
if (shots) mkdirSync(shots, { recursive: true });

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

function freePort() {
  return new Promise((ok, fail) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => { const { port } = server.address(); server.close(() => ok(port)); });
    server.on('error', fail);
  });
}

async function serve(dir) {
  const port = await freePort();
  const child = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', dir],
                      { stdio: 'ignore' });
  for (let i = 0; i < 100; ++i) {
    const up = await new Promise(ok => {
      const s = net.connect(port, '127.0.0.1', () => { s.end(); ok(true); });
      s.on('error', () => ok(false));
    });
    if (up) return { url: `http://127.0.0.1:${port}/`, child };
    await sleep(100);
  }
  child.kill();
  throw new Error('the web server did not start');
}

const sleep = ms => new Promise(r => setTimeout(r, ms));
let failed = false;
function check(ok, what, detail) {
  if (ok) { console.log(`ok   ${what}`); return; }
  console.log(`FAIL ${what}${detail === undefined ? '' : ': ' + (typeof detail === 'string' ? detail : JSON.stringify(detail))}`);
  failed = true;
  throw new Error(what);
}

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

async function openPage(browser, url, errors) {
  const page = await browser.newPage();
  await page.setViewport(phone);
  page.on('console', m => {
    if (process.env.WEB_TEST_VERBOSE) console.log(`  [${m.type()}] ${m.text()}`);
    if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', e => errors.push(String(e.message || e)));
  await page.goto(url);
  await page.waitForFunction('window.breadshop && (window.breadshop.started || window.breadshop.refused)',
                             { timeout: 60000 });
  return page;
}

const report = page => page.evaluate(() => window.breadshop.report());
const frames = async page => (await report(page)).frames;
async function waitFrames(page, n) {
  const start = await frames(page);
  for (let i = 0; i < 600 && (await frames(page)) < start + n; ++i) await sleep(50);
}

// How many distinct colours the screenshot has: a blank or one-colour page has one or two.
async function distinctColours(page) {
  const png = await page.screenshot({ encoding: 'base64', path: undefined });
  return page.evaluate(async data => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width >> 2; c.height = img.height >> 2;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0, c.width, c.height);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4) seen.add((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | px[i + 2] >> 4);
    return seen.size;
  }, png);
}

async function shot(page, name) {
  if (shots) await page.screenshot({ path: join(shots, name + '.png') });
}

// A finger put down at `from`, moved to `to` over `ms`, held there `holdMs`, lifted.
async function drag(page, from, to, ms = 600, holdMs = 0) {
  const cdp = await page.createCDPSession();
  const point = (x, y) => [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from.x, from.y) });
  const steps = Math.max(2, Math.round(ms / 32));
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps;
    await cdp.send('Input.dispatchTouchEvent', {
      type: 'touchMove', touchPoints: point(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t) });
    await sleep(ms / steps);
  }
  for (let waited = 0; waited < holdMs; waited += 100) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(to.x, to.y) });
    await sleep(100);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

async function tap(page, at) {
  const cdp = await page.createCDPSession();
  const points = [{ x: at.x, y: at.y, id: 2, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
  await sleep(120);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

const started = Date.now();
// Served from a copy, so the test can put a new build over the old one.
const site = mkdtempSync(join(tmpdir(), 'breadshop-site-'));
cpSync(buildDir, site, { recursive: true, filter: p => !p.includes('/.cmake') });
const { url, child } = await serve(site);
const profile = mkdtempSync(join(tmpdir(), 'breadshop-web-'));
const args = ['--headless=new', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
              '--disable-background-networking', '--disable-component-update', '--disable-sync',
              '--no-first-run', '--disable-quic', '--autoplay-policy=user-gesture-required',
              // Hidden tabs keep their animation frames throttled, not stopped, in headless mode.
              '--disable-background-timer-throttling'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, userDataDir: profile, args });
try {
  const errors = [];
  const page = await openPage(browser, url, errors);
  check(await page.evaluate(() => window.breadshop.started), 'the page starts the game',
        await page.evaluate(() => window.breadshop.refused));
  await waitFrames(page, 30);
  check(errors.length === 0, 'no console error while loading', errors);
  const colours = await distinctColours(page);
  check(colours > 20, 'the shop is drawn (the screenshot is not blank)', `${colours} colours`);
  await shot(page, 'fresh-start');
  const fresh = await report(page);
  check(fresh.cash === 300, 'a fresh start has $300', fresh.cash);
  check(await page.evaluate(() => window.breadshop.audioState()) === 'suspended',
        'sound is suspended before the first touch', await page.evaluate(() => window.breadshop.audioState()));

  // The table's pay zone lies below and left of the baker: a drag that way walks onto it.
  const before = fresh.player.position;
  await drag(page, { x: 195, y: 600 }, { x: 150, y: 700 }, 500, 2500);
  await waitFrames(page, 10);
  const walked = await report(page);
  const moved = Math.hypot(walked.player.position[0] - before[0], walked.player.position[2] - before[2]);
  check(moved > 0.5, 'a touch drag walks the baker', `${moved.toFixed(2)} m`);
  const audio = await page.evaluate(() => window.breadshop.audioState());
  check(audio === 'running', 'sound runs after the first touch', audio);
  await shot(page, 'after-drag');

  // Standing on the table's pay zone buys the table: the wallet has changed, just now.
  const cashBefore = walked.cash;
  check(cashBefore < 300, 'the baker pays toward the table by touch', cashBefore);
  // No wait for the save: the page writes it as it goes (pagehide).
  await page.reload();
  await page.waitForFunction('window.breadshop && window.breadshop.started', { timeout: 60000 });
  await waitFrames(page, 5);
  const reloaded = await report(page);
  check(reloaded.cash === cashBefore, 'a reload keeps the wallet', { before: cashBefore, after: reloaded.cash });
  check(JSON.stringify(reloaded.onboarding) === JSON.stringify(walked.onboarding) ||
        reloaded.onboarding.index >= walked.onboarding.index, 'a reload keeps the mission',
        { before: walked.onboarding, after: reloaded.onboarding });

  // A second tab of the same game does not open the save.
  const secondErrors = [];
  const second = await openPage(browser, url, secondErrors);
  const refused = await second.evaluate(() => ({ refused: window.breadshop.refused || null,
    text: document.getElementById('message').textContent, started: window.breadshop.started }));
  check(refused.refused === 'other-tab' && !refused.started && /another tab/.test(refused.text),
        'a second tab is refused with its message', refused);
  await shot(second, 'second-tab');
  await second.close();
  // The corner button pauses by tap: the shop stops stepping; Escape resumes it.
  await page.bringToFront();
  await tap(page, { x: 390 - 40, y: 40 });
  await sleep(300);
  const pausedAt = (await report(page)).simulatedSeconds;
  await sleep(700);
  const stillAt = (await report(page)).simulatedSeconds;
  check(stillAt === pausedAt, 'a tap on the pause button pauses the shop', { pausedAt, stillAt });
  await shot(page, 'paused');
  await page.keyboard.press('Escape');
  await sleep(500);
  check((await report(page)).simulatedSeconds > stillAt, 'Escape resumes it');

  // Hidden (another tab in front), the shop does not step and the save is written.
  const syncsBefore = await page.evaluate(() => window.breadshop.syncs);
  const front = await browser.newPage();
  await front.bringToFront();
  await sleep(300);
  const hiddenAt = (await report(page)).simulatedSeconds;
  const hidden = await page.evaluate(() => document.hidden);
  await sleep(1500);
  const hiddenLater = (await report(page)).simulatedSeconds;
  const syncsHidden = await page.evaluate(() => window.breadshop.syncs);
  await page.bringToFront();
  await front.close();
  await sleep(500);
  check(hidden && hiddenLater === hiddenAt, 'a hidden page does not step the shop', { hidden, hiddenAt, hiddenLater });
  check(syncsHidden > syncsBefore, 'a hidden page writes the save', { syncsBefore, syncsHidden });
  check((await report(page)).simulatedSeconds > hiddenLater, 'shown again, the shop steps on');
  // Offline after the first load: the worker's cache starts the game.
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  const caches1 = await page.evaluate(() => caches.keys());
  check(caches1.some(k => k.startsWith('breadshop-')), 'the build is cached for offline play', caches1);
  await page.setOfflineMode(true);
  await page.reload();
  await page.waitForFunction('window.breadshop && window.breadshop.started', { timeout: 60000 });
  check(true, 'the game starts offline');
  await page.setOfflineMode(false);

  // A new build over the old one's cache: the next load runs it, and only its cache is kept.
  const html = join(site, 'index.html');
  writeFileSync(html, readFileSync(html, 'utf8').replace('<title>', '<meta name="build" content="next">\n<title>'));
  const root = resolve(fileURLToPath(import.meta.url), '../../..');
  execFileSync('cmake', [`-DOUT=${site}`, `-DTEMPLATE=${join(root, 'web/service_worker.js')}`, '-P',
                         join(root, 'cmake/web/write-worker.cmake')]);
  await page.reload();
  await page.waitForFunction('window.breadshop && window.breadshop.started', { timeout: 60000 });
  const next = await page.evaluate(() => !!document.querySelector('meta[name=build][content=next]'));
  check(next, 'a new build served over the old one runs at the next load');
  let caches2 = [];
  // The browser looks for a new worker at loads (asked here at once) and installs it in the
  // background.
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then(r => r && r.update()).catch(() => {}));
  for (let i = 0; i < 150; ++i) {
    caches2 = await page.evaluate(() => caches.keys());
    if (caches2.length === 1 && !caches1.includes(caches2[0])) break;
    await sleep(100);
  }
  check(caches2.length === 1 && !caches1.includes(caches2[0]), 'the new build replaces the old cache whole',
        { before: caches1, after: caches2 });
  check(errors.length === 0, 'no console error in the session', errors);

  // A browser without WebGL 2 gets a message, not a blank page.
  const bare = await puppeteer.launch({ executablePath: chromiumPath(), headless: true,
                                        args: [...args, '--disable-3d-apis'] });
  try {
    const plain = await bare.newPage();
    await plain.setViewport(phone);
    await plain.goto(url);
    await plain.waitForFunction('window.breadshop && window.breadshop.refused', { timeout: 30000 });
    const said = await plain.evaluate(() => [window.breadshop.refused, document.getElementById('message').textContent]);
    check(said[0] === 'webgl2' && /WebGL 2/.test(said[1]), 'without WebGL 2 the page says so', said);
  } finally {
    await bare.close();
  }
} catch (e) {
  if (!failed) { console.log(`FAIL ${e.stack || e}`); failed = true; }
} finally {
  await browser.close();
  child.kill();
  rmSync(profile, { recursive: true, force: true });
  rmSync(site, { recursive: true, force: true });
}
console.log(`web tests ${failed ? 'failed' : 'passed'} in ${((Date.now() - started) / 1000).toFixed(1)} s`);
process.exit(failed ? 1 : 0);
