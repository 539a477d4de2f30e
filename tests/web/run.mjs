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
  // The page's haptics end in navigator.vibrate: counted here.
  await page.evaluateOnNewDocument(() => {
    window.vibrations = 0;
    Object.defineProperty(Navigator.prototype, 'vibrate', { configurable: true, value: () => ++window.vibrations > 0 });
  });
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


// One finger held down at the stick's centre and moved about: steering by touch.
async function holdFinger(page, at) {
  const cdp = await page.createCDPSession();
  const point = (x, y) => [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(at.x, at.y) });
  return {
    move: (x, y) => cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(x, y) }),
    lift: async () => { await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }); await cdp.detach(); },
  };
}

const floor = p => [p[0], p[2]];
// The world's floor step of a short drag straight along `screen` (a unit vector, y down).
async function stepOf(page, screen) {
  const centre = { x: 195, y: 560 };
  const before = floor((await report(page)).player.position);
  await drag(page, centre, { x: centre.x + 70 * screen.x, y: centre.y + 70 * screen.y }, 100, 500);
  await waitFrames(page, 5);
  const after = floor((await report(page)).player.position);
  return [after[0] - before[0], after[1] - before[1]];
}

// Walks the baker to `target` (x, z on the floor) by touch alone: the finger held down, pushed
// each tenth of a second the way the target lies on screen, lifted on arrival. `screenOf` turns a
// floor direction into a screen one. False if the baker did not get there in time.
async function walkTo(page, screenOf, target, reach = 0.35, done = () => false) {
  const centre = { x: 195, y: 560 };
  let finger = await holdFinger(page, centre);
  let arrived = false, sideways = 0, side = 1, stuck = 0;
  const trail = [];
  for (let i = 0; i < 120 && !arrived; ++i) {
    const r = await report(page);
    const at = floor(r.player.position);
    const d = [target[0] - at[0], target[1] - at[1]];
    const left = Math.hypot(d[0], d[1]);
    if (left < reach || done(r)) { arrived = true; break; }
    // Not moving for a second: a finger put down while a highlight of the next zone held the
    // baker is not a stick; put it down again. Still stuck: go round whatever is in the way.
    trail.push(at);
    if (sideways > 0) --sideways;
    else if (trail.length > 10 && Math.hypot(at[0] - trail[trail.length - 11][0], at[1] - trail[trail.length - 11][1]) < 0.2) {
      trail.length = 0;
      await finger.lift();
      finger = await holdFinger(page, centre);
      if (++stuck % 2 === 0) { sideways = 8; side = -side; }
    }
    const s = screenOf(sideways > 0 ? [d[0] - side * d[1], d[1] + side * d[0]] : d);
    // Slower close by, so the report's lag does not make it overshoot.
    const push = 60 * Math.min(1, 0.25 + left / 2) / (Math.hypot(s.x, s.y) || 1);
    await finger.move(centre.x + push * s.x, centre.y + push * s.y);
    if (process.env.WEB_TEST_TRACE && i % 5 === 0) console.log(`  ${((Date.now() - started) / 1000).toFixed(1)} s: at ${at.map(v => v.toFixed(2))} to ${target} frames ${r.frames} sim ${r.simulatedSeconds.toFixed(1)} stuck ${stuck}`);
    await sleep(100);
  }
  await finger.lift();
  return arrived;
}

async function waitFor(page, test, ms) {
  for (let waited = 0; waited < ms; waited += 100) {
    const r = await report(page);
    if (test(r)) return r;
    if (process.env.WEB_TEST_VERBOSE && waited % 1000 === 0)
      console.log(`  waiting at ${r.player.position.map(v => v.toFixed(2))}, cash ${r.cash}, ${r.onboarding.missions.at(-1).state}`);
    await sleep(100);
  }
  return report(page);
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
  const icons = await page.evaluate(async () => {
    const manifest = await (await fetch('manifest.webmanifest')).json();
    return Promise.all(manifest.icons.map(async icon => {
      const img = new Image();
      img.src = icon.src;
      await img.decode().catch(() => {});
      return { sizes: icon.sizes, drawn: `${img.naturalWidth}x${img.naturalHeight}` };
    }));
  });
  const pngs = icons.filter(i => i.sizes !== 'any');
  check(pngs.length === 2 && pngs.every(i => i.sizes === i.drawn) && icons.some(i => i.sizes === 'any'),
        'the manifest\'s icons: the SVG, and PNGs of 192 and 512 pixels', icons);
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

  // The first sale of the onboarding, by touch alone: build the table, the counter, the machine
  // and the sink on their pay zones, take bread from the machine, bring it to the counter, where
  // the baker serves the first guest. Steered by a finger whose floor directions the first two
  // drags measured.
  let screenOf;
  await page.bringToFront();
  {
    const up = await stepOf(page, { x: 0, y: -1 }), right = await stepOf(page, { x: 1, y: 0 });
    // floor = a * right + b * up for a screen step (a right, b up): solved for (a, b).
    const det = right[0] * up[1] - right[1] * up[0];
    check(Math.abs(det) > 0.01, 'drags up and right walk the baker two ways', { up, right });
    screenOf = d => {
      const a = (d[0] * up[1] - d[1] * up[0]) / det, b = (right[0] * d[1] - right[1] * d[0]) / det;
      return { x: a, y: -b };
    };
    const mission = r => r.onboarding.missions[r.onboarding.missions.length - 1].state;
    const served = r => r.customersServed >= 1;
    // Pay zones are stood on at their front edge: the station they build does not push the
    // baker behind it.
    const steps = [
      { via: [], to: [-4.5, 1], until: r => mission(r) !== 'CreateTable', what: 'the table' },
      { via: [[-6.5, 4]], to: [0, 5.6], until: r => mission(r) !== 'CreateCounterDineIn', what: 'the counter' },
      { via: [[0, 7]], to: [5, 9.1], until: r => mission(r) !== 'CreateMachine', what: 'the bread machine' },
      // Round the tray shelf's pick-up spot, so the baker's hands stay free for the bread.
      { via: [[0, 7.5], [-4, 7]], to: [-5.8, 9.2], until: r => mission(r) !== 'CreateSink', what: 'the sink' },
      { via: [[-4, 7], [0, 7.5]], to: [5, 8.6], until: r => mission(r) !== 'PickSoupForDine', what: 'bread from the machine' },
      { via: [], to: [0, 5.8], until: r => served(r) || mission(r) !== 'DropSoupOnDineIn', what: 'bread on the counter' },
      { via: [[0, 8]], to: [-2, 10.3], until: r => served(r) || mission(r) !== 'PickATray', what: 'a clean tray' },
      { via: [], to: [0, 5.8], until: served, what: 'a tray on the counter, and the first guest served' },
    ];
    let r = await report(page);
    for (const step of steps) {
      if (step.until(r)) continue;
      // Again from where the baker is when it did not take: a highlight of the next zone stops
      // the baker for a moment, and a station built under the baker pushes it aside.
      let there = false;
      for (let attempt = 0; attempt < 3 && !step.until(r); ++attempt) {
        for (const point of step.via) await walkTo(page, screenOf, point, 0.8, step.until);
        there = await walkTo(page, screenOf, step.to, 0.35, step.until);
        r = await waitFor(page, step.until, 8000);
      }
      check(step.until(r), `by touch: ${step.what} (${((Date.now() - started) / 1000).toFixed(0)} s)`,
            { there, mission: mission(r), at: r.player.position, cash: r.cash });
    }
    check(r.customersServed >= 1, 'the first sale of the onboarding, played by touch alone',
          { served: r.customersServed, mission: mission(r) });
    await shot(page, 'first-sale');
    const vibrations = await page.evaluate(() => window.vibrations);
    check(vibrations > 0 && r.hapticRequests > 0, 'haptic pulses reach navigator.vibrate',
          { vibrations, requests: r.hapticRequests });
  }
  // The corner button pauses by tap: the shop stops stepping; Escape resumes it.
  await page.bringToFront();
  await tap(page, { x: 390 - 40, y: 40 });
  await sleep(300);
  const pausedAt = (await report(page)).simulatedSeconds;
  await sleep(700);
  const stillAt = (await report(page)).simulatedSeconds;
  check(stillAt === pausedAt, 'a tap on the pause button pauses the shop', { pausedAt, stillAt });
  await shot(page, 'paused');
  // The haptics switch, by tap: written through to IndexedDB at once, with no store write nor
  // hide to carry it; a reload right after keeps it.
  const syncsPaused = await page.evaluate(() => window.breadshop.syncs);
  await tap(page, { x: 195, y: 526 });
  let switched = {};
  for (let i = 0; i < 20; ++i) {
    switched = await page.evaluate(() => ({ haptics: window.breadshop.report().settings.haptics, syncs: window.breadshop.syncs }));
    if (!switched.haptics && switched.syncs > syncsPaused) break;
    await sleep(100);
  }
  check(switched.haptics === false, 'a tap on the haptics switch turns haptics off', switched);
  check(switched.syncs > syncsPaused, 'the switch reaches IndexedDB at once', { syncsPaused, ...switched });
  await page.keyboard.press('Escape');
  await sleep(500);
  check((await report(page)).simulatedSeconds > stillAt, 'Escape resumes it');
  await page.reload();
  await page.waitForFunction('window.breadshop && window.breadshop.started', { timeout: 60000 });
  await waitFrames(page, 5);
  const kept = await report(page);
  check(kept.settings.haptics === false, 'a reload right after the switch keeps haptics off', kept.settings);
  // Haptics off: bread picked up asks for a pulse, and none reaches navigator.vibrate.
  await walkTo(page, screenOf, [5, 8.6], 0.35, r => r.hapticRequests > kept.hapticRequests);
  const picked = await waitFor(page, r => r.hapticRequests > kept.hapticRequests, 8000);
  const silent = await page.evaluate(() => window.vibrations);
  check(picked.hapticRequests > kept.hapticRequests && silent === 0, 'with haptics off nothing vibrates',
        { requests: [kept.hapticRequests, picked.hapticRequests], vibrations: silent });

  // A callback that throws is logged, and play goes on.
  const thrownAt = await report(page);
  await page.evaluate(() => window.breadshop.throwInCallback());
  await waitFrames(page, 20);
  const after = await report(page);
  const thrown = errors.filter(e => /thrown on purpose/.test(e));
  check(thrown.length === 1 && after.simulatedSeconds > thrownAt.simulatedSeconds && after.loggedErrors > thrownAt.loggedErrors,
        'a callback that throws is logged and play goes on',
        { thrown, before: thrownAt.simulatedSeconds, after: after.simulatedSeconds });
  errors.splice(0, errors.length, ...errors.filter(e => !/thrown on purpose/.test(e)));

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
