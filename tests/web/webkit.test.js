// pelmora.html opened from disk in WebKitGTK's MiniBrowser, driven through WebKitWebDriver on a
// virtual X display of its own, with real clicks and keys.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { Builder, By, Key, until as seleniumUntil } from 'selenium-webdriver';
import {
  deadline, nativeOutput, setArguments, startShopServer, until, pageUrl, keepObjectUrls, shownText,
  searchBoxLayout, assertParsedByDoctype,
} from './support.js';

const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
let xvfb;
let webDriver;
let driver;
let shop;

// The X server names its display once it accepts clients.
function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1366x768x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve({ server, display: `:${text.trim()}` });
    });
    server.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
}

function freePort() {
  return new Promise((resolve) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

before(async () => {
  shop = await startShopServer();
  let display;
  ({ server: xvfb, display } = await startXvfb());
  const port = await freePort();
  webDriver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'],
    { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
  const status = `http://127.0.0.1:${port}/status`;
  await until(() => fetch(status).then((reply) => reply.ok, () => false), 'WebKitWebDriver');
  driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
  }).build();
  await driver.manage().setTimeouts({ implicit: 0, pageLoad: deadline, script: deadline });
});

after(async () => {
  await driver?.quit();
  webDriver?.kill();
  xvfb?.kill();
  await shop?.close();
});

const byId = (id) => driver.findElement(By.id(id));
const notice = () => byId('notice').getText();
const waitForNotice = (text) => until(async () => (await notice()) === text, `the notice ${text}`);

async function openPelmora() {
  await driver.get(pageUrl);
  await driver.executeScript('localStorage.clear()');
  await driver.navigate().refresh();
  await driver.wait(seleniumUntil.elementLocated(By.css('body[data-ready]')), deadline);
  await driver.executeScript(keepObjectUrls);
}

// Clicks 调试效果 and enters the frame once it shows the new preview's document.
async function preview() {
  const before = await byId('wb1').getAttribute('src');
  await byId('btntiaoshi').click();
  const shown = await until(async () => {
    const now = await byId('wb1').getAttribute('src');
    return now !== before && now;
  }, 'the preview');
  await driver.switchTo().frame(await byId('wb1'));
  await until(async () => (await driver.executeScript('return document.URL')) === shown, 'the preview document');
  await driver.wait(seleniumUntil.elementLocated(By.css('input[type="submit"]')), deadline);
}

async function replaceText(id, text) {
  const field = await byId(id);
  await field.clear();
  await field.sendKeys(text);
}

test('typed settings preview with the address rewritten; exports and an invalid number answer as in the window', async () => {
  await openPelmora();
  await byId('btntiqu').click();
  await waitForNotice('请先点击“调试效果”生成搜索框，再提取代码。');
  await replaceText('edtdizhi', shop.address.replace('http:', 'https:'));
  await replaceText('edtguanjianzi', '连衣裙');
  await byId('btntiaoshi').click();
  await until(async () => (await byId('edtdizhi').getAttribute('value')) === shop.address, 'the address rewritten');
  const typed = { edtdizhi: shop.address, edtguanjianzi: '连衣裙' };
  assert.equal(await driver.executeScript(`return ${shownText}`), nativeOutput([...setArguments(typed), '--print', 'preview']));
  await byId('btnpelmora').click();
  await waitForNotice('搜索框生成并提取成功！');

  await replaceText('edtanniukuan', '7 5');
  await byId('btntiaoshi').click();
  await waitForNotice("'7 5' is not a valid integer value.");
});

test('the fields are remembered after a reload, and a colour field opens the picker on F4', async () => {
  await openPelmora();
  await replaceText('edtanniuwenzi', '搜一下');
  await driver.navigate().refresh();
  await driver.wait(seleniumUntil.elementLocated(By.css('body[data-ready]')), deadline);
  assert.equal(await byId('edtanniuwenzi').getAttribute('value'), '搜一下');
  await byId('edtsexi').sendKeys(Key.F4);
  await driver.executeScript(`const picker = document.getElementById('dlgColor1');
    picker.value = '#336699'; picker.dispatchEvent(new Event('change'));`);
  assert.equal(await byId('edtsexi').getAttribute('value'), '#336699'.toUpperCase());
});

test('the preview runs no script of the custom code, while the picture and the search reach the shop', async () => {
  await openPelmora();
  const attempts = ['parent.document.title="pwned"', 'parent.localStorage.clear()', 'top.location="about:blank"',
    'window.open("about:blank")'].map((attempt, index) =>
    `<script>${attempt};new Image().src="${shop.address}/ran?attempt=${index}"</script>`);
  await replaceText('edtdizhi', shop.address);
  await driver.executeScript((text) => { document.getElementById('mmozidingyi').value = text; },
    `<img src="${shop.address}/banner.svg" width="950" height="150">\n${attempts.join('\n')}`);
  const title = await driver.getTitle();
  await preview();
  await until(() => shop.requests.some((request) => request.path === '/banner.svg'), 'the banner picture');
  await driver.findElement(By.css('input[type="submit"]')).click();
  await driver.switchTo().defaultContent();
  await until(() => shop.requests.some((request) => request.path === '/search.htm' && request.method === 'POST'), 'the search');
  assert.deepEqual(shop.requests.filter((request) => request.path === '/ran'), []);
  assert.equal(await driver.getTitle(), title);
  assert.notEqual(await driver.executeScript('return localStorage.getItem("pelmora.fields")'), null);
});

test('each layout\'s preview is parsed by its own DOCTYPE, and the search button sits beside the field', async () => {
  await openPelmora();
  for (const layout of ['0', '1']) {
    const text = nativeOutput(['--set', `chkxiandai=${layout}`, '--print', 'preview']);
    if ((await byId('chkxiandai').isSelected()) !== (layout === '1')) await byId('chkxiandai').click();
    await preview();
    const shown = await driver.executeScript(searchBoxLayout);
    await driver.switchTo().defaultContent();
    assertParsedByDoctype(layout, text, shown);
  }
});

test('从代码读入… reads the code in its text box into the fields; a text without a search box changes none', async () => {
  await openPelmora();
  const menuItem = async (id) => {
    await byId('mmshezhi').click();
    await driver.wait(seleniumUntil.elementIsVisible(await byId(id)), deadline);
    await byId(id).click();
  };
  const dialogOpen = () => driver.executeScript('return document.getElementById("dlgdaima").open');
  const settings = { edtanniuwenzi: '搜一下', edtgaodu: '42', chkxiandai: '1', edtdizhi: 'https://shop.taobao.com' };
  await menuItem('Ndaima');
  await byId('mmodaima').sendKeys('<p>店铺公告</p>');
  await byId('btnduru').click();
  await waitForNotice('代码中没有本程序生成的搜索框.');
  assert.equal(await dialogOpen(), true);
  assert.equal(await byId('edtanniuwenzi').getAttribute('value'), JSON.parse(nativeOutput(['--print', 'settings'])).edtanniuwenzi);

  // A tab in the code would move the focus if typed: the code is put in the text box as a paste would.
  await driver.executeScript((code) => { document.getElementById('mmodaima').value = code; },
    nativeOutput([...setArguments(settings), '--print', 'box']));
  await byId('btnduru').click();
  await until(async () => !(await dialogOpen()), 'the dialog closed');
  for (const [name, text] of Object.entries(settings)) {
    const field = await byId(name);
    assert.equal(name === 'chkxiandai' ? String(Number(await field.isSelected())) : await field.getAttribute('value'), text, name);
  }
});
