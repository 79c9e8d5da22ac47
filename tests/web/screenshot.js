// Draws docs/page.png for the README (scripts/screenshot.sh page): pelmora.html opened from disk in
// headless Chromium at 1280×720, after a preview of the default settings over a drawn banner.
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { pelmoraPage } from './paths.js';

const output = process.argv[2];
const banner = 'data:image/svg+xml,' + encodeURIComponent(
  '<svg xmlns="http://www.w3.org/2000/svg" width="950" height="150"><defs><linearGradient id="g">'
  + '<stop offset="0" stop-color="#ff7a45"/><stop offset="1" stop-color="#ffc53d"/></linearGradient></defs>'
  + '<rect width="950" height="150" fill="url(#g)"/><text x="40" y="92" font-size="44" fill="#fff" '
  + 'font-family="Noto Sans CJK SC, sans-serif">春季上新 · 全场包邮</text></svg>');

const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
const page = await browser.newPage();
await page.setViewport({ width: 1280, height: 720 });
await page.goto(pathToFileURL(pelmoraPage).href);
await page.waitForSelector('body[data-ready]');
await page.$eval('#mmozidingyi', (field, address) => { field.value = `<img src="${address}" width="950" height="150" />`; }, banner);
await page.click('#btntiaoshi');
const shown = await page.$eval('#wb1', (frame) => frame.src);
const frame = await page.waitForFrame((child) => child.url() === shown);
await frame.waitForFunction(() => [...document.images].every((image) => image.complete));
await page.screenshot({ path: path.resolve(output) });
await browser.close();
