// Runs the browser build with a command line in Debian's headless chromium, as the desktop
// program runs from a shell: what it prints on stdout and stderr comes out here (or goes to the
// files given), and the runner exits with the program's status.
// Usage: node web/test/run.mjs [--build build/web | --program FILE.js] [--out FILE] [--err FILE]
//                              [--timeout SECONDS] [--size WxH] [--scale N] [--profile FILE]
//                              [--sample SECONDS] [--js-flags FLAGS] [--file PATH]... -- GAME ARGUMENTS...
// e.g.   node web/test/run.mjs --out bot.txt -- --headless --autoplay --levels 30 --seed 1
// The page is web/run.html, served beside the build's files; the arguments reach it in its URL.
// --program runs another program the build links (the browser's benchmark), from its own folder.
// --profile writes the run's CPU profile (DevTools' .cpuprofile) and prints the functions that
// took the most time of their own: of the part between the page's console.profile() and
// console.profileEnd() when it marks one (the benchmark's timed frames), else of the whole run.
// --size is the page's size in CSS pixels (a phone's 360x640 by default) and --scale its device
// pixels per CSS pixel (1), for runs that draw. --sample ends a run that draws after SECONDS,
// printing on stderr each second the frames drawn, the drawing size and, with the game's --stats,
// its logic, physics and drawing milliseconds a frame. --js-flags hands flags to chromium's V8.
// --file PATH puts that file at /files/NAME (NAME its base name) before the program starts, so
// an argument can name it there: --file /tmp/a.replay -- --headless --replay /files/a.replay
// --keep PAGE=LOCAL copies the file the program left at PAGE in its file system to LOCAL once it
// has ended (a screenshot: --keep /shot.png=f.png -- --autoplay --screenshot /shot.png --frames 900).
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const usage = 'usage: node web/test/run.mjs [--build DIR | --program FILE.js] [--out FILE] [--err FILE] [--timeout S] [--size WxH] [--scale N] [--profile FILE] [--sample S] [--js-flags FLAGS] [--file PATH]... [--keep PAGE=LOCAL]... -- ARGS...';
let build = path.resolve('build/web'), program = null, profileFile = null, outFile = null, errFile = null, timeout = 1800, width = 360, height = 640, scale = 1, sample = 0, jsFlags = null;
const argv = process.argv.slice(2);
let gameArgs = [];
const served = new Map();  // base name -> path, for --file
const kept = [];  // [page path, local path], for --keep
for (let i = 0; i < argv.length; i++) {
  const a = argv[i], value = () => {
    if (i + 1 >= argv.length) { console.error(`run: ${a} needs a value\n${usage}`); process.exit(2); }
    return argv[++i];
  };
  if (a === '--') { gameArgs = argv.slice(i + 1); break; }
  else if (a === '--build') build = path.resolve(value());
  else if (a === '--program') program = path.resolve(value());
  else if (a === '--profile') profileFile = value();
  else if (a === '--scale') scale = Number(value());
  else if (a === '--sample') sample = Number(value());
  else if (a === '--js-flags') jsFlags = value();
  else if (a === '--out') outFile = value();
  else if (a === '--err') errFile = value();
  else if (a === '--timeout') timeout = Number(value());
  else if (a === '--file') {
    const file = path.resolve(value()), name = path.basename(file);
    if (!/^[\w.-]+$/.test(name) || !fs.existsSync(file)) { console.error(`run: --file wants an existing file with a plain name, not ${file}`); process.exit(2); }
    served.set(name, file);
  }
  else if (a === '--keep') {
    const m = /^(\/[^=]+)=(.+)$/.exec(value());
    if (!m) { console.error(`run: --keep wants PAGE=LOCAL, PAGE an absolute path in the page\n${usage}`); process.exit(2); }
    kept.push([m[1], path.resolve(m[2])]);
  }
  else if (a === '--size') {
    const m = /^(\d+)x(\d+)$/.exec(value());
    if (!m) { console.error(`run: --size wants WxH\n${usage}`); process.exit(2); }
    width = Number(m[1]); height = Number(m[2]);
  } else { console.error(`run: unknown option ${a}\n${usage}`); process.exit(2); }
}
// The page splits its arguments at white space: an argument holding one would arrive as two.
const spaced = gameArgs.find((a) => /\s/.test(a) || a === '');
if (spaced !== undefined) { console.error(`run: an argument of the browser build cannot hold white space: "${spaced}"`); process.exit(2); }
if (!(timeout > 0)) { console.error(`run: --timeout wants a number of seconds\n${usage}`); process.exit(2); }

let files;
if (program) {
  if (!fs.existsSync(program)) { console.error(`run: no ${program}`); process.exit(2); }
  build = path.dirname(program);
  files = { 'legion.js': path.basename(program) };
} else {
  const index = path.join(build, 'index.html');
  if (!fs.existsSync(index)) { console.error(`run: no ${index}: build with scripts/web first`); process.exit(2); }
  // The build's hashed file names, as its own page names them.
  const names = /<script>var legionFiles = (\{[^<]*\});<\/script>/.exec(fs.readFileSync(index, 'utf8'));
  if (!names) { console.error(`run: ${index} names no legionFiles`); process.exit(2); }
  files = JSON.parse(names[1]);
}
const page = fs.readFileSync(path.join(here, '..', 'run.html'), 'utf8').replace('{{{ SCRIPT }}}',
  `<script>var legionFiles = ${JSON.stringify(files)};</script>\n<script async src="${files['legion.js']}"></script>`);

const types = { '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
// Cross-origin isolated: the page's clock then reads to a few microseconds, not to a tenth of a
// millisecond, and the frame times the program measures are worth reading.
const isolated = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp', 'Cache-Control': 'no-store' };
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://x').pathname;
  if (name.startsWith('/files/') && served.has(name.slice(7))) {
    res.writeHead(200, { 'Content-Type': 'application/octet-stream', ...isolated });
    res.end(fs.readFileSync(served.get(name.slice(7))));
    return;
  }
  if (name === '/run.html') {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', ...isolated });
    res.end(page);
    return;
  }
  const file = path.join(build, decodeURIComponent(name));
  if (!file.startsWith(build + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', ...isolated });
  res.end(fs.readFileSync(file));
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));

const streams = {
  stdout: outFile ? fs.createWriteStream(outFile) : process.stdout,
  stderr: errFile ? fs.createWriteStream(errFile) : process.stderr,
};
const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
  // A run in a page nobody looks at keeps its full speed.
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root cannot use the sandbox
if (jsFlags) args.push(`--js-flags=${jsFlags}`);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'legion-run-'));
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args, userDataDir: profile,
  protocolTimeout: (timeout + 60) * 1000 });
let status = 1;
try {
  const tab = await browser.newPage();
  await tab.setViewport({ width, height, deviceScaleFactor: scale, isMobile: scale > 1, hasTouch: scale > 1 });
  let ended;
  const end = new Promise((r) => { ended = r; });
  await tab.exposeFunction('legionOutput', (stream, text) => { streams[stream === 'stdout' ? 'stdout' : 'stderr'].write(text + '\n'); });
  await tab.exposeFunction('legionExit', (code) => ended(Number(code)));
  tab.on('pageerror', (e) => { streams.stderr.write(`run: page error: ${e.message}\n`); ended(1); });
  tab.on('requestfailed', (r) => streams.stderr.write(`run: ${r.url()}: ${r.failure()?.errorText}\n`));
  let cdp = null, marked = null;
  if (profileFile) {
    cdp = await tab.createCDPSession();
    cdp.on('Profiler.consoleProfileFinished', (e) => { marked = e.profile; });
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });  // microseconds
    await cdp.send('Profiler.start');
  }
  const query = new URLSearchParams({ args: gameArgs.join(' '), files: [...served.keys()].join(',') });
  await tab.goto(`http://127.0.0.1:${server.address().port}/run.html?${query}`);
  if (sample > 0) sampling(tab, sample, ended);
  let timer;
  status = await Promise.race([end, new Promise((r) => { timer = setTimeout(() => {
    streams.stderr.write(`run: no end after ${timeout} s\n`);
    r(124);
  }, timeout * 1000); })]);
  clearTimeout(timer);
  for (const [from, to] of kept) {
    const bytes = await tab.evaluate((p) => {
      try { return Array.from(FS.readFile(p)); } catch (e) { return null; }
    }, from);
    if (bytes === null) { streams.stderr.write(`run: the program left no ${from}\n`); if (status === 0) status = 1; continue; }
    fs.writeFileSync(to, Buffer.from(bytes));
  }
  if (cdp) {
    const whole = (await cdp.send('Profiler.stop')).profile;
    const profile = marked || whole;
    fs.writeFileSync(profileFile, JSON.stringify(profile));
    summarise(profile);
  }
} finally {
  await browser.close();
  server.close();
  server.closeAllConnections();
  fs.rmSync(profile, { recursive: true, force: true });
  await Promise.all(Object.values(streams).filter((s) => s !== process.stdout && s !== process.stderr)
    .map((s) => new Promise((r) => s.end(r))));
}
process.exit(status);

// Once a second for `seconds`, what the page drew in that second; then the run ends with 0.
async function sampling(tab, seconds, ended) {
  let last = null;
  for (let i = 0; i <= seconds; i++) {
    const now = await tab.evaluate(() => ({ t: performance.now(), frames: Module.legionFrames || 0,
      w: Module.canvas.width, h: Module.canvas.height, stats: Module.legionStats || null }));
    if (last && now.frames > last.frames) {
      const n = now.frames - last.frames, s = now.stats;
      process.stderr.write(`run: second ${i}: ${n} frames, ${((now.t - last.t) / n).toFixed(2)} ms a frame at ${now.w}x${now.h}` +
        (s ? `; logic ${s.logic.toFixed(3)} physics ${s.physics.toFixed(3)} render ${s.render.toFixed(3)} ms` : '') + '\n');
    }
    last = now;
    await new Promise((r) => setTimeout(r, 1000));
  }
  ended(0);
}

// The 40 functions with the most samples of their own, on stderr.
function summarise(profile) {
  const self = new Map();
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const counts = new Map();
  for (const id of profile.samples) counts.set(id, (counts.get(id) || 0) + 1);
  let total = 0;
  for (const [id, n] of counts) {
    const f = byId.get(id).callFrame;
    const name = f.functionName || `(${f.url ? path.basename(f.url) : 'program'})`;
    self.set(name, (self.get(name) || 0) + n);
    total += n;
  }
  const top = [...self].sort((a, b) => b[1] - a[1]).slice(0, 40);
  process.stderr.write(`run: profile of ${total} samples in ${profileFile}; most time of their own:\n`);
  for (const [name, n] of top) process.stderr.write(`${(100 * n / total).toFixed(1).padStart(6)} %  ${name}\n`);
}
