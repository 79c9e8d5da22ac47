// The page's benchmark, side by side in one run of headless Chromium (scripts/bench-web.sh):
// opened to the panel usable against a bare page holding the same module; a preview's click to
// the frame painted against a bare sandboxed frame given the same page; the generation in
// WebAssembly against the native pelmora-bench; a key typed into 1 MiB of custom code, and the
// settings stored once the typing pauses; the page's size. Prints a table of medians.
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync, mkdtempSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { pelmoraPage } from './paths.js';
import { keepObjectUrls, shownText } from './support.js';

const runs = Number(process.env.RUNS ?? 9);
const webBuild = path.dirname(pelmoraPage);
const nativeBench = process.env.PELMORA_BENCH ?? path.resolve(webBuild, '../build-bench/bench/pelmora-bench');
const scratch = mkdtempSync(path.join(tmpdir(), 'pelmora-bench-'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const inline = (script) => script.replaceAll('</script', '<\\/script');

const moduleScript = readFileSync(path.join(webBuild, 'web', 'pelmora_module.js'), 'utf8');
const barePage = path.join(scratch, 'bare.html');
writeFileSync(barePage, `<!DOCTYPE html><meta charset="utf-8"><script>${inline(moduleScript)}</script>
<script>createPelmoraModule().then((module) => { module.defaults(); performance.mark('pelmora-ready'); });</script>`);
const bareFrame = path.join(scratch, 'frame.html');
writeFileSync(bareFrame, `<!DOCTYPE html><meta charset="utf-8"><button id="show">show</button>
<iframe id="wb1" sandbox="allow-forms allow-popups allow-popups-to-escape-sandbox" style="width:100%;height:400px"></iframe>`);

const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });

async function readyTime(url) {
  const page = await browser.newPage();
  await page.goto(url);
  const time = await page.evaluate(() => new Promise((resolve) => {
    new PerformanceObserver((entries) => {
      const ready = entries.getEntriesByName('pelmora-ready');
      if (ready.length > 0) resolve(ready[0].startTime);
    }).observe({ type: 'mark', buffered: true });
  }));
  await page.close();
  return time;
}

// From the click on `button` to two animation frames after the frame's load: the frame painted.
async function clickToPainted(page, button) {
  await page.bringToFront();  // a page in the background gets no animation frames
  await page.evaluate((selector) => {
    window.painted = null;
    document.querySelector(selector).addEventListener('click', () => {
      const start = performance.now();
      document.getElementById('wb1').addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() => {
        window.painted = performance.now() - start;
      })), { once: true });
    }, { once: true, capture: true });
  }, button);
  await page.click(button);
  await page.waitForFunction(() => window.painted !== null);
  return page.evaluate(() => window.painted);
}

const ready = { page: [], bare: [] };
for (let run = 0; run < runs; run += 1) {
  ready.page.push(await readyTime(pathToFileURL(pelmoraPage).href));
  ready.bare.push(await readyTime(pathToFileURL(barePage).href));
}

const tool = await browser.newPage();
await tool.setViewport({ width: 1280, height: 720 });
await tool.goto(pathToFileURL(pelmoraPage).href);
await tool.waitForSelector('body[data-ready]');
await tool.evaluate(keepObjectUrls);
const keywords = ['Zorvik', 'Quellox'];
const previewPages = [];
for (const keyword of keywords) {
  await tool.$eval('#edtguanjianzi', (field, text) => { field.value = text; }, keyword);
  await tool.click('#btntiaoshi');
  await tool.waitForFunction(async (text) => (await window.keptBlobs.get(document.getElementById('wb1').src)?.text())
    ?.includes(`value="${text}"`), {}, keyword);
  previewPages.push(await tool.evaluate(shownText));
}
const bare = await browser.newPage();
await bare.setViewport({ width: 1280, height: 720 });
await bare.goto(pathToFileURL(bareFrame).href);
await bare.evaluate((pages) => {
  let next = 0;
  document.getElementById('show').addEventListener('click', () => {
    const frame = document.getElementById('wb1');
    if (frame.src) URL.revokeObjectURL(frame.src);
    frame.src = URL.createObjectURL(new Blob([pages[next % pages.length]], { type: 'text/html;charset=utf-8' }));
    next += 1;
  });
}, previewPages);
const painted = { page: [], bare: [] };
for (let run = 0; run < runs; run += 1) {
  await tool.$eval('#edtguanjianzi', (field, text) => { field.value = text; }, keywords[run % 2]);
  painted.page.push(await clickToPainted(tool, '#btntiaoshi'));
  painted.bare.push(await clickToPainted(bare, '#show'));
}

// A key typed at the end of 1 MiB of custom code, from its keydown to two animation frames after
// its input: the character shown, every handler of the key done. The keys follow each other as
// fast as the page takes them, as a user typing on; the floor is a bare text area of the same
// size, font and attributes holding the same code.
const codeLine = '<div class="banner"><a href="https://shop.example.com/item.htm?id=1"><img src="https://img.example.com/banner.jpg"></a></div>\r\n';
const mebibyte = 1024 * 1024;
const longCode = codeLine.repeat(Math.ceil(mebibyte / codeLine.length)).slice(0, mebibyte);
const keyCount = Math.max(runs, 15);

async function keyTimes(page) {
  await page.bringToFront();
  await page.$eval('#mmozidingyi', (field, text) => {
    field.value = text;
    field.dispatchEvent(new Event('input', { bubbles: true }));
    field.focus();
    field.setSelectionRange(text.length, text.length);
  }, longCode);
  const times = [];
  for (let key = 0; key < keyCount; key += 1) {
    await page.evaluate(() => {
      window.keyTime = null;
      const field = document.getElementById('mmozidingyi');
      field.addEventListener('keydown', () => {
        const start = performance.now();
        field.addEventListener('input', () => requestAnimationFrame(() => requestAnimationFrame(() => {
          window.keyTime = performance.now() - start;
        })), { once: true });
      }, { once: true, capture: true });
    });
    await page.keyboard.press('x');
    await page.waitForFunction(() => window.keyTime !== null);
    times.push(await page.evaluate(() => window.keyTime));
  }
  return times;
}

const field = await tool.$eval('#mmozidingyi', (element) => {
  const style = getComputedStyle(element);
  return { width: element.offsetWidth, height: element.offsetHeight, font: style.font, attributes: ['wrap', 'spellcheck']
    .map((name) => `${name}="${element.getAttribute(name)}"`).join(' ') };
});
const bareField = await browser.newPage();
await bareField.setViewport({ width: 1280, height: 720 });
await bareField.setContent(`<!DOCTYPE html><meta charset="utf-8"><textarea id="mmozidingyi" ${field.attributes}
  style="width:${field.width}px;height:${field.height}px;font:${field.font};box-sizing:border-box"></textarea>`);
await tool.evaluate(() => {
  window.longTasks = [];
  new PerformanceObserver((entries) => { window.longTasks.push(...entries.getEntries().map((task) => task.duration)); })
    .observe({ type: 'longtask' });
});
const typed = { page: await keyTimes(tool) };
// The typing pauses: the longest task from the last key until the typed text is stored.
await tool.evaluate(() => { window.longTasks = []; });
await tool.waitForFunction((tail) => Object.values(localStorage).some((text) => text.endsWith(`${tail}"}`) || text.includes(`${tail}",`)),
  { polling: 50 }, 'x'.repeat(keyCount));
typed.stored = await tool.evaluate(() => Math.max(0, ...window.longTasks));
typed.bare = await keyTimes(bareField);

const generationPage = await browser.newPage();
const generationOutput = new Promise((resolve) => {
  generationPage.on('console', (message) => { if (message.text().startsWith('{')) resolve(JSON.parse(message.text())); });
});
await generationPage.goto('about:blank');
await generationPage.addScriptTag({ content: readFileSync(path.join(webBuild, 'web', 'pelmora_generation_bench.js'), 'utf8') });
const wasm = await generationOutput;
await browser.close();

const native = JSON.parse(execFileSync(nativeBench, ['--benchmark_filter=^BM_GenerateAll$', '--benchmark_repetitions=5',
  '--benchmark_report_aggregates_only=true', '--benchmark_format=json'], { encoding: 'utf8' }));
const nativeMedian = native.benchmarks.find((row) => row.aggregate_name === 'median');
// Wall time, as the WebAssembly side measures it: on a shared machine CPU time would flatter the native side.
const nativeNs = nativeMedian.real_time * { ns: 1, us: 1e3, ms: 1e6 }[nativeMedian.time_unit];

const size = statSync(pelmoraPage).size;
const row = (what, mine, floor, limit, unit = 'ms') => {
  const ratio = mine / floor;
  const verdict = limit ? ` (target <= ${limit}x: ${ratio <= limit ? 'met' : 'missed'})` : '';
  console.log(`  ${what}: ${mine.toFixed(1)} ${unit} / ${floor.toFixed(1)} ${unit} = ${ratio.toFixed(2)}x${verdict}`);
};
console.log(`Page, Chromium headless, medians of ${runs} runs:`);
row('opened to the panel usable / a bare page with the module', median(ready.page), median(ready.bare));
row('preview click to the frame painted / a bare sandboxed frame given the page', median(painted.page), median(painted.bare), 1.2);
row(`generation (${wasm.output_bytes} bytes) in WebAssembly / native BM_GenerateAll`, wasm.ns_per_generation, nativeNs, 3, 'ns');
row('a key typed into 1 MiB of custom code, to painted / a bare text area holding it', median(typed.page), median(typed.bare));
console.log(`    the page's key: ${median(typed.page).toFixed(1)} ms (target <= 50 ms: ${median(typed.page) <= 50 ? 'met' : 'missed'})`);
console.log(`  the settings stored once the typing pauses, the longest task: ${typed.stored.toFixed(1)} ms`
  + ' (0: no task over 50 ms)');
console.log(`  pelmora.html: ${size} bytes = ${(size / 1024).toFixed(0)} KiB (target <= 512 KiB: ${size <= 512 * 1024 ? 'met' : 'missed'})`);
