// By hand, after `scripts/web`: the horde in the browser. The page is played once so that it
// makes its store, the store's level is set to 11 (the horde's) with the sqlite3 tool and put
// back into IndexedDB from a blank page of the same origin, and the game is loaded again: the
// menu's gold HORDE button is found on the picture and tapped, a card of the hand is dragged
// onto the board, the battle pressed and the catapult pulled. The pictures of each step are
// kept in build/web-horde/ to be looked at.
//
//   (cd web/test && npm ci) && node web/test/horde-check.mjs
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';
import { PNG } from 'pngjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../build/web');
const shots = path.resolve(root, '../web-horde');
fs.mkdirSync(shots, { recursive: true });
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.ico': 'image/x-icon' };
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://x').pathname;
  if (name === '/blank.html') {
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end('<!doctype html><title>blank</title>');
    return;
  }
  const file = path.join(root, decodeURIComponent(name === '/' ? '/index.html' : name));
  if (!file.startsWith(root) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
  res.end(fs.readFileSync(file));
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/`;

const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'legion-horde-'));
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args, userDataDir: profile });
const W = 360, H = 640;
let failed = false;
const say = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) failed = true; };
try {
  let page = await browser.newPage();
  await page.setViewport({ width: W, height: H, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const logs = [];
  const listen = (p) => { p.on('console', (m) => logs.push(m.text())); p.on('pageerror', (e) => logs.push('page error: ' + e.message)); };
  listen(page);
  await page.goto(url);
  await page.waitForFunction(() => window.legionFirstFrameMs !== undefined, { timeout: 60000 });
  await new Promise((r) => setTimeout(r, 3000));

  // The store as IndexedDB holds it, the level set to 11, written back while no game runs.
  const readFiles = () => new Promise((resolve, reject) => {
    const open = indexedDB.open('/persist');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const store = open.result.transaction('FILE_DATA').objectStore('FILE_DATA');
      const out = [];
      ['/persist/progress.db', '/persist/progress.db-wal'].forEach((n, i) => {
        const get = store.get(n);
        get.onsuccess = () => {
          out[i] = get.result && get.result.contents ? Array.from(get.result.contents) : null;
          if (out.filter((x) => x !== undefined).length === 2) resolve(out);
        };
        get.onerror = () => reject(get.error);
      });
    };
  });
  const before = await page.evaluate(readFiles);
  say(!!before[0], 'the first visit made a store in IndexedDB');
  await page.goto(url + 'blank.html');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'legion-horde-store-'));
  const db = path.join(dir, 'p.db');
  fs.writeFileSync(db, Buffer.from(before[0]));
  if (before[1]) fs.writeFileSync(db + '-wal', Buffer.from(before[1]));
  execFileSync('sqlite3', [db, "UPDATE progress SET value = 11 WHERE key = 'currentLevel'; PRAGMA journal_mode = DELETE;"]);
  const level = execFileSync('sqlite3', [db, "SELECT value FROM progress WHERE key = 'currentLevel'"], { encoding: 'utf8' }).trim();
  say(level === '11', `the store's level is now ${level}`);
  const edited = Array.from(fs.readFileSync(db));
  await page.evaluate((bytes) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/persist');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('FILE_DATA', 'readwrite');
      const store = tx.objectStore('FILE_DATA');
      const get = store.get('/persist/progress.db');
      get.onsuccess = () => {
        const entry = get.result;
        entry.contents = new Uint8Array(bytes);
        entry.timestamp = new Date();
        store.put(entry, '/persist/progress.db');
        store.delete('/persist/progress.db-wal');
      };
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
    };
  }), edited);

  await page.goto(url);
  await page.waitForFunction(() => window.legionFirstFrameMs !== undefined, { timeout: 60000 });
  await new Promise((r) => setTimeout(r, 4000));
  const shot = async (name) => {
    const file = path.join(shots, name + '.png');
    await page.screenshot({ path: file });
    return PNG.sync.read(fs.readFileSync(file));
  };
  // The gold button's middle, from the picture of the menu's lower half.
  const menu = await shot('1-menu');
  let sx = 0, sy = 0, n = 0;
  for (let y = Math.floor(menu.height * 0.55); y < menu.height * 0.9; y++)
    for (let x = 0; x < menu.width; x++) {
      const i = (y * menu.width + x) * 4;
      const [r, g, b] = [menu.data[i], menu.data[i + 1], menu.data[i + 2]];
      if (r > 200 && g > 150 && g < 215 && b < 90) { sx += x; sy += y; n++; }
    }
  say(n > 500, `the menu shows a gold button in its lower half (${n} pixels)`);
  const scale = menu.width / W;
  const tap = async (x, y) => { await page.mouse.move(x, y); await page.mouse.down(); await new Promise((r) => setTimeout(r, 120)); await page.mouse.up(); };
  await tap(sx / n / scale, sy / n / scale);
  await new Promise((r) => setTimeout(r, 5000));
  await shot('2-horde-board');
  // A hand card (the middle one) onto the middle of the board, then the battle button.
  const drag = async (from, to) => {
    await page.mouse.move(from[0], from[1]);
    await page.mouse.down();
    for (let i = 1; i <= 12; i++) { await page.mouse.move(from[0] + (to[0] - from[0]) * i / 12, from[1] + (to[1] - from[1]) * i / 12); await new Promise((r) => setTimeout(r, 40)); }
    await page.mouse.up();
  };
  for (const x of [W * 0.5, W * 0.2, W * 0.8]) {
    await drag([x, H * 0.86], [W * 0.5, H * 0.42]);
    await new Promise((r) => setTimeout(r, 1500));
  }
  await shot('3-cards-placed');
  // The battle button, in the reference layout's place: the middle of the panel's bottom row.
  await tap(W * 445 / 720, H * 1205 / 1280);
  await new Promise((r) => setTimeout(r, 9000));
  await shot('4-bucket');
  // The pull: a press in the middle, drawn down, held, let go.
  await page.mouse.move(W * 0.5, H * 0.5);
  await page.mouse.down();
  for (let i = 1; i <= 10; i++) { await page.mouse.move(W * 0.5 - 10 * i, H * 0.5 + 10 * i); await new Promise((r) => setTimeout(r, 40)); }
  await new Promise((r) => setTimeout(r, 600));
  await page.mouse.up();
  await new Promise((r) => setTimeout(r, 12000));
  await shot('5-horde-battle');
  const errors = logs.filter((l) => /error|abort|exception/i.test(l));
  say(errors.length === 0, `the page logged no error${errors.length ? ': ' + errors.join(' | ') : ''}`);
  console.log(`pictures in ${shots}`);
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
