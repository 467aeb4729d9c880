// Plays the browser build in Debian's headless chromium through the DevTools protocol:
// checks the page installs as an app with its icons, waits for the first frame, drags the
// level-1 tutorial's free card into its frame with a finger, checks the pictures, the drawing
// size through device-scale changes and that a second tab waits and writes nothing, reloads
// the page and checks the progress is still there, then with the server gone starts it again
// from the service worker and places the card, checks a new version waits for the next start;
// that no task of the start keeps the page busy for long; then a page whose packed data holds
// a broken file shows the game's refusal, and a browser without WebGL says it has none.
// Usage: node web/test/browser-test.mjs [build/web] [screenshot folder]
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';
import { PNG } from 'pngjs';

const root = path.resolve(process.argv[2] || 'build/web');
const shots = path.resolve(process.argv[3] || fs.mkdtempSync(path.join(os.tmpdir(), 'legion-web-')));
fs.mkdirSync(shots, { recursive: true });
let failed = 0, passed = 0;
const began = Date.now();
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} [${Math.round((Date.now() - began) / 1000)} s] ${what}`);
  if (ok) passed++; else failed++;
}

// The files as web/build/serve.py sends them: the build's .br or .gz where the browser takes
// it, hashed names kept for a year. `patch` may change a file's bytes before they are sent.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.ico': 'image/x-icon' };
let sent = 0;
function serve(patch, port = 0) {
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://x').pathname;
    const file = path.join(root, decodeURIComponent(name === '/' ? '/index.html' : name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    const accepts = req.headers['accept-encoding'] || '';
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Vary': 'Accept-Encoding',
      'Cache-Control': /\.[0-9a-f]{10}\.[a-z]+$/.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache' };
    let body = fs.readFileSync(file);
    const patched = patch && patch(path.basename(file), body);
    if (patched) body = patched;
    if (/\bbr\b/.test(accepts) && fs.existsSync(file + '.br')) {
      body = patched ? zlib.brotliCompressSync(body) : fs.readFileSync(file + '.br');
      headers['Content-Encoding'] = 'br';
    } else if (/\bgzip\b/.test(accepts) && fs.existsSync(file + '.gz')) {
      body = patched ? zlib.gzipSync(body) : fs.readFileSync(file + '.gz');
      headers['Content-Encoding'] = 'gzip';
    }
    sent += body.length;
    res.writeHead(200, headers);
    res.end(body);
  });
  return new Promise((r) => server.listen(port, '127.0.0.1', () => r(server)));
}
// Ends the server and the browser's open connections to it: the network is gone.
function stop(s) {
  const closed = new Promise((r) => s.close(r));
  s.closeAllConnections();
  return closed;
}
let server = await serve();
const url = `http://127.0.0.1:${server.address().port}/`;

const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist', '--autoplay-policy=user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root cannot use the sandbox
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'legion-chromium-'));
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args, userDataDir: profile });
const W = 360, H = 640;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: W, height: H, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  // Every main-thread task over 50 ms, as the browser times them, from the page's first script.
  await page.evaluateOnNewDocument(() => {
    window.legionLongTasks = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.legionLongTasks.push({ start: e.startTime, ms: e.duration });
    }).observe({ type: 'longtask', buffered: true });
  });
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('pageerror', (e) => logs.push('page error: ' + e.message));

  async function firstFrame(label) {
    try {
      await page.waitForFunction(() => window.legionFirstFrameMs !== undefined, { timeout: 60000 });
    } catch (e) {
      await page.screenshot({ path: path.join(shots, 'no-first-frame.png') });
      console.log('the page said:\n' + logs.join('\n'));
      throw e;
    }
    const ms = await page.evaluate(() => window.legionFirstFrameMs);
    console.log(`${label}: first frame after ${Math.round(ms)} ms`);
    return ms;
  }
  // A picture of the page, as pixels.
  async function shot(name) {
    const file = path.join(shots, name + '.png');
    await page.screenshot({ path: file });
    return PNG.sync.read(fs.readFileSync(file));
  }
  // The share of pixels in a box (fractions of the page) for which `test` holds.
  function share(png, [x0, y0, x1, y1], test) {
    let n = 0, hit = 0;
    for (let y = Math.floor(y0 * png.height); y < y1 * png.height; y++)
      for (let x = Math.floor(x0 * png.width); x < x1 * png.width; x++) {
        const i = (y * png.width + x) * 4;
        n++;
        if (test(png.data[i], png.data[i + 1], png.data[i + 2])) hit++;
      }
    return hit / n;
  }
  const yellow = (r, g, b) => r > 200 && g > 180 && b < 120;
  const colours = (png) => { const s = new Set(); for (let i = 0; i < png.data.length; i += 4 * 97) s.add(png.data[i] >> 4 << 8 | png.data[i + 1] >> 4 << 4 | png.data[i + 2] >> 4); return s.size; };
  // The store's rows through the sqlite3 tool, from the file as the game sees it or, with
  // `fromDisk`, as IndexedDB holds it (what a closed tab leaves behind).
  async function rows(fromDisk) {
    const files = fromDisk ? await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('/persist');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const names = ['/persist/progress.db', '/persist/progress.db-wal'];
        const store = open.result.transaction('FILE_DATA').objectStore('FILE_DATA');
        const out = [];
        names.forEach((n, i) => {
          const get = store.get(n);
          get.onsuccess = () => { out[i] = get.result && get.result.contents ? Array.from(get.result.contents) : null; if (out.filter((x) => x !== undefined).length === names.length) resolve(out); };
          get.onerror = () => reject(get.error);
        });
      };
    })) : await page.evaluate(() => ['', '-wal'].map((s) => {
      try { return Array.from(FS.readFile('/persist/progress.db' + s)); } catch (e) { return null; }
    }));
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'legion-store-'));
    if (!files[0]) return '';
    fs.writeFileSync(path.join(dir, 'p.db'), Buffer.from(files[0]));
    if (files[1]) fs.writeFileSync(path.join(dir, 'p.db-wal'), Buffer.from(files[1]));
    return execFileSync('sqlite3', [path.join(dir, 'p.db'), 'SELECT key, value FROM progress ORDER BY key'], { encoding: 'utf8' });
  }

  sent = 0;
  await page.goto(url);
  const startMs = await firstFrame('cold load');
  const transferred = sent;
  console.log(`transferred ${(transferred / 1e6).toFixed(2)} MB compressed`);
  check(transferred <= 3e6, 'the page is at most 3 MB compressed');
  check(startMs <= 3000, 'the first frame comes within 3 s');
  // The sound device, the sounds and the interface's pictures are made after the first frame,
  // a little in each: the game's own timing of the start says they took nothing before it. And
  // the start runs in steps, each a task of its own (data and store, window, renderer, first
  // scene and frame): unthrottled on the development machine the longest takes 70-170 ms
  // quiet and 250-320 ms with the machine busy, where the whole start was one task of
  // 980-1215 ms when it made the sounds too. 600 ms leaves room for a slower machine. The
  // tasks after the first frame are printed: the game scene's build and first frames, whose
  // length is mostly the software GPU's.
  const made = await page.waitForFunction(() => Module.legionSounds, { timeout: 30000 }).then(() => true, () => false);
  const start = await page.evaluate(() => ({ steps: Module.legionStartup, sounds: Module.legionSounds, tasks: window.legionLongTasks }));
  console.log(`start-up steps: ${start.steps}`);
  console.log(`sounds made after the first frame: ${start.sounds}`);
  const ahead = +((start.steps || '').match(/sounds and pictures ([\d.]+) ms/) || [0, 1e9])[1];
  check(made && ahead < 20, `the sounds and pictures take ${ahead} ms before the first frame and are made after it (${made})`);
  const show = (tasks) => tasks.map((t) => `${Math.round(t.ms)} ms at ${Math.round(t.start)}`).join(', ');
  const starting = start.tasks.filter((t) => t.start < startMs);
  const longest = Math.max(0, ...starting.map((t) => t.ms));
  check(longest <= 600, `no task of the start takes over 600 ms (${show(starting)}; in the second after: ${show(start.tasks.filter((t) => t.start >= startMs && t.start < startMs + 1000))})`);

  // The page installs as an app: chromium finds nothing missing, and every icon the manifest
  // names loads as a picture of its stated size.
  const cdp = await page.createCDPSession();
  const installability = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors;
  check(installability.length === 0, `chromium finds the page installable${installability.length ? ': ' + JSON.stringify(installability) : ''}`);
  const manifest = await cdp.send('Page.getAppManifest');
  check(manifest.errors.length === 0 && !!manifest.data, `the manifest reads without errors${manifest.errors.length ? ': ' + JSON.stringify(manifest.errors) : ''}`);
  const icons = await page.evaluate(async (text) => {
    const base = document.querySelector('link[rel=manifest]').href;
    const links = [...document.querySelectorAll('link[rel=icon], link[rel=apple-touch-icon]')].map((l) => ({ src: l.href, sizes: l.sizes.value }));
    const all = JSON.parse(text).icons.map((i) => ({ src: new URL(i.src, base).href, sizes: i.sizes })).concat(links, [{ src: new URL('favicon.ico', base).href, sizes: '' }]);
    return Promise.all(all.map(async (i) => {
      const r = await fetch(i.src);
      try { const b = await createImageBitmap(await r.blob()); return { ...i, status: r.status, size: `${b.width}x${b.height}` }; } catch (e) { return { ...i, status: r.status, size: 'unreadable' }; }
    }));
  }, manifest.data);
  const wanted = ['192x192', '512x512'].filter((s) => !icons.some((i) => i.sizes === s));
  check(wanted.length === 0, `the manifest names icons of ${['192x192', '512x512'].join(' and ')}`);
  for (const i of icons)
    check(i.status === 200 && i.size !== 'unreadable' && (!i.sizes || i.sizes === i.size), `icon ${path.basename(i.src)} loads (${i.status}, ${i.size}, wanted ${i.sizes || 'any'})`);
  await new Promise((r) => setTimeout(r, 1500));

  // 1. The tutorial asks to drag the free card into the yellow frame.
  const before = await shot('1-tutorial');
  const frame = [0.40, 0.40, 0.74, 0.50];
  check(colours(before) > 40, `the first picture is a scene, not a flat fill (${colours(before)} colours)`);
  check(share(before, frame, yellow) > 0.02, `the yellow frame is shown (${(100 * share(before, frame, yellow)).toFixed(1)}% of its box)`);
  const rect = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; });
  const at = (fx, fy) => ({ x: rect.x + fx * rect.w, y: rect.y + fy * rect.h });
  const card = at(0.5, 0.77), target = at(0.57, 0.452);
  const audio = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
  const audioBefore = await audio();
  async function drag(from, to) {
    await page.touchscreen.touchStart(from.x, from.y);
    for (let i = 1; i <= 12; i++) {
      await page.touchscreen.touchMove(from.x + (to.x - from.x) * i / 12, from.y + (to.y - from.y) * i / 12);
      await new Promise((r) => setTimeout(r, 50));
    }
    await new Promise((r) => setTimeout(r, 200));
    await page.touchscreen.touchEnd();
    await new Promise((r) => setTimeout(r, 1500));
  }
  await drag(card, target);
  const placed = await shot('2-placed');
  const audioAfter = await audio();
  // Headless chromium may let sound start before any gesture; a phone's browser does not.
  check(audioAfter === 'running', `sound runs after the first touch (${audioBefore} before it, ${audioAfter} after)`);
  const cardBox = [0.45, 0.42, 0.70, 0.48];
  const blue = (r, g, b) => b > 150 && r < 120;
  check(share(placed, cardBox, blue) > share(before, cardBox, blue) + 0.05,
    `the card stands in the frame (blue ${(100 * share(before, cardBox, blue)).toFixed(1)}% -> ${(100 * share(placed, cardBox, blue)).toFixed(1)}%)`);
  const saved = await rows();
  check(saved.includes('currentLevel|1'), `the store holds the player's rows after the placement:\n${saved.trim().split('\n').map((l) => '       ' + l).join('\n')}`);
  check((await rows(true)) === saved, 'IndexedDB holds exactly those rows');

  // The first tap made the page full screen; the corner button leaves it.
  const full = await page.evaluate(() => !!document.fullscreenElement);
  const leave = await page.evaluate(() => { const r = document.getElementById('leave').getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2, shown: r.width > 0 }; });
  if (leave.shown) await page.touchscreen.tap(leave.x, leave.y);
  await new Promise((r) => setTimeout(r, 300));
  const left = await page.evaluate(() => !document.fullscreenElement);
  check(full && leave.shown && left, `the first tap went full screen (${full}) and its button leaves it (${left})`);
  // A hidden tab gets no frames, and the game goes on when it is shown again.
  const frames = () => page.evaluate(() => Module.legionFrames);
  const other = await browser.newPage();
  await other.bringToFront();
  await new Promise((r) => setTimeout(r, 500));
  const hidden = await page.evaluate(() => document.hidden);
  const f1 = await frames();
  await new Promise((r) => setTimeout(r, 1000));
  const f2 = await frames();
  await page.bringToFront();
  await other.close();
  await new Promise((r) => setTimeout(r, 1000));
  const f3 = await frames();
  check(hidden && f2 - f1 <= 1 && f3 - f2 >= 2, `hidden, the game stands still (${f2 - f1} frames in 1 s), shown again it runs (${f3 - f2} frames in 1 s)`);

  // Held sideways, a phone is asked to turn upright.
  const turn = () => page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
  await page.setViewport({ width: H, height: W, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await new Promise((r) => setTimeout(r, 300));
  const sideways = await turn();
  await page.setViewport({ width: W, height: H, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await new Promise((r) => setTimeout(r, 300));
  check(sideways && !(await turn()), `sideways the page asks to turn the phone (${sideways}), upright it does not`);

  // The drawing size follows the device's scale with no reload, never above two pixels per
  // page pixel, times the render scale the game settled on.
  async function drawing() {
    return page.evaluate(() => {
      const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
      return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, dpr: devicePixelRatio, scale: Module.legionRenderScale };
    });
  }
  const budget = 1440 * 2560;
  for (const dpr of [3, 1, 2]) {
    await page.setViewport({ width: W, height: H, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
    await new Promise((r) => setTimeout(r, 400));
    const d = await drawing();
    const k = Math.min(d.dpr, 2, Math.sqrt(budget / (d.cssW * d.cssH))) * d.scale;
    check(d.w === Math.round(d.cssW * k) && d.h === Math.round(d.cssH * k) && d.w <= 2 * d.cssW,
      `at device scale ${dpr} the canvas draws ${d.w}x${d.h} for a ${d.cssW}x${d.cssH} page (render scale ${d.scale}, wanted ${Math.round(d.cssW * k)}x${Math.round(d.cssH * k)})`);
  }

  // A second tab of the game says it is open elsewhere, starts nothing and writes nothing.
  const kept = await rows(true);
  const second = await browser.newPage();
  await second.setViewport({ width: W, height: H, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await second.goto(url);
  await new Promise((r) => setTimeout(r, 3000));
  const there = await second.evaluate(() => ({
    shown: getComputedStyle(document.getElementById('elsewhere')).display !== 'none',
    text: document.getElementById('elsewhere').innerText, frames: Module.legionFrames, mounted: FS.analyzePath('/persist').exists,
  }));
  check(there.shown && /open in another tab/.test(there.text) && there.frames === undefined && !there.mounted,
    `a second tab says "${there.text.split('\n')[0]}", draws no frame (${there.frames}) and opens no store (mounted: ${there.mounted})`);
  await second.close();
  await page.bringToFront();
  await new Promise((r) => setTimeout(r, 500));
  check((await rows(true)) === kept, 'the store holds the same rows after the second tab');

  // 2. A reload finds the same progress in IndexedDB.
  await page.reload();
  await firstFrame('reload');
  await new Promise((r) => setTimeout(r, 1500));
  const again = await shot('3-reloaded');
  check((await rows()) === saved, 'after a reload the store holds exactly the saved rows');
  // A level in progress is not kept (the board starts again), the store's rows are.
  check(share(again, frame, yellow) > 0.02, 'after a reload the tutorial shows its frame again');

  // 3. With no server at all, the service worker starts the game and the card is placed.
  check(await page.evaluate(() => !!navigator.serviceWorker.controller), 'a service worker serves the page');
  await stop(server);
  await page.reload();
  await firstFrame('reload with no network');
  await new Promise((r) => setTimeout(r, 1500));
  const offline = await shot('4-offline');
  check(share(offline, frame, yellow) > 0.02, 'with no network the tutorial shows its frame');
  await drag(card, target);
  const offlinePlaced = await shot('5-offline-placed');
  check(share(offlinePlaced, cardBox, blue) > share(offline, cardBox, blue) + 0.05, 'with no network the card is placed in the frame');

  // 4. A new version on the server (its worker names another version) is fetched while the
  // game plays on, and is what the next start runs.
  const oldKeys = await page.evaluate(() => caches.keys());
  server = await serve((name, body) => name === 'sw.js' ? Buffer.from(body.toString().replace(/const VERSION = '([0-9a-f]+)'/, "const VERSION = '$1-next'")) : null,
    new URL(url).port);
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  const waiting = await page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => !!r.waiting), { timeout: 20000 }).then(() => true, () => false);
  const framesThen = await frames();
  await new Promise((r) => setTimeout(r, 1000));
  check(waiting && (await frames()) > framesThen && (await page.evaluate(() => caches.keys())).includes(oldKeys[0]),
    `a new version waits while the game goes on (waiting: ${waiting}, caches ${(await page.evaluate(() => caches.keys())).join(', ')})`);
  await page.close();
  const next = await browser.newPage();
  await next.setViewport({ width: W, height: H, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await next.goto(url);
  await next.waitForFunction(() => window.legionFirstFrameMs !== undefined, { timeout: 60000 });
  const newKeys = await next.waitForFunction(async () => { const k = await caches.keys(); return k.length === 1 && k[0].endsWith('-next') ? k : false; }, { timeout: 20000 })
    .then((h) => h.jsonValue(), () => next.evaluate(() => caches.keys()));
  check(newKeys.length === 1 && newKeys[0] === oldKeys[0] + '-next', `the next start runs the new version and drops the old one (caches ${newKeys.join(', ')})`);
  await next.close();
  await stop(server);

  // 5. Packed data with a broken file: the page shows the refusal the desktop prints.
  const files = JSON.parse(fs.readFileSync(path.join(root, 'index.html'), 'utf8').match(/var legionFiles = (\{[^}]*\});/)[1]);
  const dataName = files['legion.data'];
  const program = fs.readFileSync(path.join(root, files['legion.js']), 'utf8');
  const entry = program.match(/"filename":"\/data\/cards\.json","start":(\d+),"end":(\d+)/);
  const broken = { start: +entry[1], end: +entry[2] };
  let where = '';
  server = await serve((name, body) => {
    if (name !== dataName) return null;
    const copy = Buffer.from(body);
    const colon = copy.indexOf(':', broken.start);  // the first key's colon becomes a semicolon
    copy[colon] = 0x3b;
    const before = copy.subarray(broken.start, colon).toString();
    where = `line ${before.split('\n').length}, column ${colon - broken.start - before.lastIndexOf('\n')}`;
    return copy;
  });
  const fresh = await browser.createBrowserContext();
  const bad = await fresh.newPage();
  await bad.goto(`http://127.0.0.1:${server.address().port}/`);
  await bad.waitForFunction(() => getComputedStyle(document.getElementById('message')).display !== 'none', { timeout: 30000 }).catch(() => {});
  const said = await bad.evaluate(() => document.getElementById('lines').innerText.trim());
  check(said.startsWith(`legion: /data/cards.json: ${where}: syntax error`) && !said.includes('\n'),
    `a broken data file shows one line: "${said}"`);
  await fresh.close();

  // 6. A browser without WebGL: the start's window step fails, and the page says why.
  const plain = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: args.concat(['--disable-webgl', '--disable-3d-apis']) });
  const good = await serve();
  try {
    const none = await plain.newPage();
    await none.goto(`http://127.0.0.1:${good.address().port}/`);
    await none.waitForFunction(() => getComputedStyle(document.getElementById('message')).display !== 'none', { timeout: 30000 }).catch(() => {});
    const told = await none.evaluate(() => document.getElementById('lines').innerText.trim());
    check(/^legion: .*no OpenGL ES 3\.0 context/.test(told), `without WebGL the page says: "${told}"`);
  } finally {
    await plain.close();
    await stop(good);
  }
} finally {
  await browser.close();
  server.close();
  server.closeAllConnections();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`screenshots in ${shots}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
