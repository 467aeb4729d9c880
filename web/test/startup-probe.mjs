// Opens the served browser build once in headless chromium and tells how its start went: the
// first frame's time, the start-up steps the game measured, the sound making, and every
// main-thread task over 50 ms until `seconds` after the first frame.
// Usage: node web/test/startup-probe.mjs http://127.0.0.1:PORT/ [seconds]
import puppeteer from 'puppeteer-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const url = process.argv[2];
const seconds = +(process.argv[3] || 5);
// LIGHTHOUSE=1: the browser as scripts/web-lighthouse starts it, at Lighthouse's phone size.
const lh = !!process.env.LIGHTHOUSE;
const args = lh ? ['--disable-gpu'] : ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'legion-probe-'));
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args, userDataDir: profile });
try {
  const page = await browser.newPage();
  await page.setViewport(lh ? { width: 412, height: 823, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true }
    : { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.evaluateOnNewDocument(() => {
    window.legionLongTasks = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.legionLongTasks.push({ start: e.startTime, ms: e.duration });
    }).observe({ type: 'longtask', buffered: true });
  });
  await page.goto(url);
  await page.waitForFunction(() => window.legionFirstFrameMs !== undefined, { timeout: 60000 });
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const got = await page.evaluate(() => ({ first: window.legionFirstFrameMs, steps: Module.legionStartup, sounds: Module.legionSounds, second: Module.legionLastSecond, scale: Module.legionRenderScale, tasks: window.legionLongTasks, frames: Module.legionFrames }));
  console.log(`first frame after ${Math.round(got.first)} ms; ${got.frames} frames by ${seconds} s later`);
  console.log(`steps: ${got.steps}`);
  console.log(`sounds: ${got.sounds}`);
  console.log(`last second: ${got.second}; render scale ${got.scale}`);
  for (const t of got.tasks) console.log(`  long task ${Math.round(t.ms)} ms at ${Math.round(t.start)} ms${t.start + t.ms <= got.first + 1 ? ' (before the first frame)' : ''}`);
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
