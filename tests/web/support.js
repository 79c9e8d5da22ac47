// What the page tests share: the browsers, a loopback server standing in for the shop and an image
// host, the native pelmora-gen, and conditions waited on with a deadline.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { pelmoraGen, pelmoraPage } from './paths.js';

export const pageUrl = pathToFileURL(pelmoraPage).href;
export const deadline = 60000;  // browsers start slowly on a loaded machine

const executables = { chromium: '/usr/bin/chromium', firefox: '/usr/bin/firefox-esr' };
export const browserNames = (process.env.PELMORA_BROWSERS ?? 'chromium,firefox').split(',');

export async function launch(name) {
  const downloads = mkdtempSync(path.join(tmpdir(), `pelmora-downloads-${name}-`));
  const browser = name === 'firefox'
    ? await puppeteer.launch({
      browser: 'firefox', executablePath: executables.firefox, headless: true, protocolTimeout: deadline,
      extraPrefsFirefox: {
        'browser.download.dir': downloads,
        'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        'browser.download.start_downloads_in_tmp_dir': false,
      },
    })
    : await puppeteer.launch({
      executablePath: executables.chromium, headless: true, protocolTimeout: deadline,
      args: ['--no-sandbox', '--disable-gpu'],
    });
  if (name === 'chromium') {
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }
  return { browser, downloads };
}

// A fresh page on pelmora.html with nothing remembered from other tests.
// What a 1280×720 screen, the smallest the page is made for, leaves after the browser's bars.
export const screen = { width: 1280, height: 600 };

export async function openPelmora(browser) {
  const page = await browser.newPage();
  page.setDefaultTimeout(deadline);
  await page.setViewport(screen);
  await page.goto(pageUrl);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForSelector('body[data-ready]');
  return page;
}

// The page shows each preview as a document of its own at an object URL, which the page's own
// policy forbids it to fetch: run in the page, this keeps the blob behind every URL it makes from
// then on, so that the text its preview frame shows can be read.
export const keepObjectUrls = `(() => {
  const make = URL.createObjectURL.bind(URL);
  window.keptBlobs = new Map();
  URL.createObjectURL = (blob) => {
    const url = make(blob);
    window.keptBlobs.set(url, blob);
    return url;
  };
})()`;
export const shownText = "window.keptBlobs.get(document.getElementById('wb1').src).text()";

// Run in a preview frame: the document's mode and where its keyword field and search button are.
export function searchBoxLayout() {
  const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
  return { mode: document.compatMode, field: box('input[name="keyword"]'), button: box('input[type="submit"]') };
}

// The classic page has no DOCTYPE and is made for quirks mode, in which the window and a shop page
// without DOCTYPE show its button beside the keyword field; the modern page has one. Beside is on
// the field's line where the field ends: WebKit puts the button a pixel off the field's top.
export function assertParsedByDoctype(layout, text, shown) {
  const standards = /^<!DOCTYPE html>/i.test(text);
  assert.equal(standards, layout === '1', `layout ${layout} starts ${JSON.stringify(text.slice(0, 15))}`);
  assert.equal(shown.mode, standards ? 'CSS1Compat' : 'BackCompat', `layout ${layout}`);
  const { field, button } = shown;
  assert.equal(button.left, field.right, `layout ${layout}: the button's left`);
  assert.ok(button.top < field.bottom && field.top < button.bottom,
    `layout ${layout}: the button ${JSON.stringify(button)} beside the field ${JSON.stringify(field)}`);
}

// The frame once it shows the page's latest preview.
export async function previewFrame(page) {
  const shown = await until(() => page.$eval('#wb1', (frame) => frame.getAttribute('src')), 'a preview');
  return until(() => page.frames().find((child) => child.url() === shown), 'the preview frame');
}

export async function until(condition, what) {
  const end = Date.now() + deadline;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));  // the next look, not a wait for the event
  }
}

export async function replaceText(page, selector, text) {
  await page.click(selector, { count: 3 });
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.type(selector, text);
}

export async function fieldValues(page) {
  return page.evaluate(() => Object.fromEntries(
    [...document.querySelectorAll('#pnl1 input[id], #pnl1 textarea')]
      .filter((field) => field.type !== 'color')
      .map((field) => [field.id, field.type === 'checkbox' ? field.checked : field.value])));
}

export const noticeText = (page) => page.$eval('#notice', (notice) => notice.textContent);

export async function waitForNotice(page, text) {
  await until(async () => (await noticeText(page)) === text, `the notice ${JSON.stringify(text)}`)
    .catch(async (error) => { throw new Error(`${error.message}; it shows ${JSON.stringify(await noticeText(page))}`); });
}

export async function clickMenu(page, id) {
  await page.click('#mmshezhi');
  await page.waitForSelector(`#${id}`, { visible: true });
  await page.click(`#${id}`);
}

// The clipboard as a paste gives it, read in a page of its own with real keys.
export async function readClipboard(browser) {
  const reader = await browser.newPage();
  await reader.setContent('<textarea id="paste"></textarea>');
  await reader.evaluate(() => {
    window.pasted = null;
    document.addEventListener('paste', (event) => {
      window.pasted = event.clipboardData.getData('text/plain');
      event.preventDefault();
    });
  });
  await reader.click('#paste');
  await reader.keyboard.down('Control');
  await reader.keyboard.press('v');
  await reader.keyboard.up('Control');
  await reader.waitForFunction(() => window.pasted !== null, { timeout: deadline });
  const text = await reader.evaluate(() => window.pasted);
  await reader.close();
  return text;
}

// Puts the text on the clipboard as a copy does, from a page of its own with real keys.
export async function writeClipboard(browser, text) {
  const writer = await browser.newPage();
  await writer.setContent('<textarea id="copy"></textarea>');
  await writer.$eval('#copy', (field, value) => { field.value = value; }, text);
  await writer.evaluate(() => {
    window.copied = false;
    document.addEventListener('copy', () => { window.copied = true; });
  });
  await writer.click('#copy');
  await writer.keyboard.down('Control');
  await writer.keyboard.press('a');
  await writer.keyboard.press('c');
  await writer.keyboard.up('Control');
  await writer.waitForFunction(() => window.copied, { timeout: deadline });
  await writer.close();
}

export function nativeOutput(args, input) {
  const run = spawnSync(pelmoraGen, args, { input, env: { ...process.env, LC_ALL: 'C.UTF-8' } });
  if (run.status !== 0) throw new Error(`pelmora-gen ${args.join(' ')}: ${run.stderr}`);
  return run.stdout.toString('utf8');
}
export const setArguments = (settings) =>
  Object.entries(settings).flatMap(([name, text]) => ['--set', `${name}=${text}`]);

export async function waitForDownload(folder, name) {
  const file = path.join(folder, name);
  await until(() => existsSync(file) && readFileSync(file).length > 0, `the download ${name}`);
  return readFileSync(file);
}

// A shop and an image host on loopback: serves a banner picture and a shop page, and records
// every request it gets.
export async function startShopServer() {
  const requests = [];
  const server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      const url = new URL(request.url, 'http://127.0.0.1');
      requests.push({ method: request.method, path: url.pathname, query: url.searchParams, body });
      if (url.pathname.endsWith('.svg')) {
        response.writeHead(200, { 'Content-Type': 'image/svg+xml' });
        response.end('<svg xmlns="http://www.w3.org/2000/svg" width="950" height="150"><rect width="950" height="150" fill="#36c"/></svg>');
        return;
      }
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end('<!DOCTYPE html><title>shop</title><p>shop page</p>');
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = `http://127.0.0.1:${server.address().port}`;
  return { server, address, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}
