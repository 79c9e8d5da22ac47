// pelmora.html opened from disk in Debian's browsers, driven by real clicks and keys.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync, mkdtempSync, mkdirSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  browserNames, launch, openPelmora, until, replaceText, fieldValues, noticeText, waitForNotice, clickMenu,
  readClipboard, writeClipboard, nativeOutput, setArguments, waitForDownload, startShopServer, pageUrl, previewFrame,
  searchBoxLayout, assertParsedByDoctype, openAgain, reloadPelmora, storedSettings, waitForStored, storageNotice,
  waitForStorageNotice, fillStorage, withoutFilePickers, startPageServer,
} from './support.js';
import { pelmoraPage } from './paths.js';

const boxCopied = '搜索框生成并提取成功！';
const combinedCopied = '搜索框与自定义代码结合生成并提取完毕！';
const previewFirst = '请先点击“调试效果”生成搜索框，再提取代码。';
const settingsFolder = mkdtempSync(path.join(tmpdir(), 'pelmora-settings-'));
const notStored = '浏览器没有保存刚填写的设置（它的存储空间已满，或不允许本网页保存数据），关闭或刷新网页后这些设置会丢失。'
  + '请用“设置”菜单中的“保存设置”把它们保存到文件，下次用“打开设置…”打开。';
const otherTabStored = '另一个标签页中的本工具保存了不同的设置。本页的设置没有改动。';
const savedInto = (name) => `设置已保存到“${name}”。`;

// The name the save dialog offers, then the name given with real keys (none: the offered one).
async function nameTheDownload(page, typed = null) {
  const field = await page.waitForSelector('#savename-name', { visible: true });
  const offered = await field.evaluate((input) => input.value);
  if (typed !== null) {
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.type(typed);
  }
  await page.keyboard.press('Enter');
  await page.waitForSelector('#savename', { hidden: true });
  return offered;
}

// A real click in the middle of an element of the preview, which runs no script to be driven by.
async function clickIn(page, element) {
  const box = await element.boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

// A colour's text colour on a field, by its perceived brightness (ITU-R BT.601).
function contrastingText([red, green, blue]) {
  return (299 * red + 587 * green + 114 * blue) / 1000 >= 128 ? 'rgb(0, 0, 0)' : 'rgb(255, 255, 255)';
}

for (const browserName of browserNames) {
  describe(browserName, () => {
    let browser;
    let downloads;
    let shop;

    before(async () => {
      ({ browser, downloads } = await launch(browserName));
      shop = await startShopServer();
    });
    after(async () => {
      await browser?.close();
      await shop?.close();
    });

    test('typed settings preview, the address is rewritten, and both exports copy the native texts', async () => {
      const page = await openPelmora(browser);
      const typed = { edtdizhi: shop.address.replace('http:', 'https:'), edtguanjianzi: '连衣裙', edtgaodu: '40' };
      for (const [name, text] of Object.entries(typed)) await replaceText(page, `#${name}`, text);
      await page.click('#btntiaoshi');
      const rewritten = shop.address;  // "https" becomes "http"
      await until(async () => (await page.$eval('#edtdizhi', (field) => field.value)) === rewritten, 'the address rewritten');
      const frame = await previewFrame(page);
      const form = await frame.waitForSelector('form');
      assert.equal(await form.evaluate((element) => element.getAttribute('action')), `${rewritten}/search.htm?search=y&v=1`);

      await page.click('#btnpelmora');
      await waitForNotice(page, boxCopied);
      assert.equal(await readClipboard(browser), nativeOutput([...setArguments(typed), '--print', 'box']));
      await page.bringToFront();
      await page.click('#btntiqu');
      await waitForNotice(page, combinedCopied);
      assert.equal(await readClipboard(browser), nativeOutput([...setArguments(typed), '--print', 'combined']));
      await page.close();
    });

    test('each layout\'s preview is parsed by its own DOCTYPE, and the search button sits beside the field', async () => {
      const page = await openPelmora(browser);
      for (const layout of ['0', '1']) {
        const text = nativeOutput(['--set', `chkxiandai=${layout}`, '--print', 'preview']);
        if ((await page.$eval('#chkxiandai', (box) => box.checked)) !== (layout === '1')) await page.click('#chkxiandai');
        await page.click('#btntiaoshi');
        const frame = await previewFrame(page);
        await frame.waitForSelector('input[type="submit"]');
        const shown = await frame.evaluate(searchBoxLayout);
        assertParsedByDoctype(layout, text, shown);
      }
      await page.close();
    });

    test('the whole panel and a banner-high preview fit the screens the page is made for', async () => {
      const page = await openPelmora(browser);
      // 1280×720 and 1366×768 screens, less the browser's bars.
      for (const viewport of [{ width: 1280, height: 600 }, { width: 1366, height: 650 }]) {
        await page.setViewport(viewport);
        const layout = await page.evaluate(() => ({
          controls: [...document.querySelectorAll('#pnl1 input, #pnl1 textarea, #pnl1 button, #mm1 > *')]
            .filter((control) => control.type !== 'color')
            .map((control) => ({ id: control.id, box: control.getBoundingClientRect().toJSON() })),
          previewHeight: document.getElementById('wb1').getBoundingClientRect().height,
          bannerHeight: Number(document.getElementById('edtzidingyigao').value),
        }));
        for (const { id, box } of layout.controls) {
          assert.ok(box.left >= 0 && box.top >= 0 && box.right <= viewport.width && box.bottom <= viewport.height,
            `${id} at ${JSON.stringify(box)} in ${viewport.width}×${viewport.height}`);
        }
        assert.ok(layout.previewHeight >= layout.bannerHeight, `preview ${layout.previewHeight} px high`);
      }
      await page.close();
    });

    test('live preview shows each edit without a click; a number that is no whole number keeps it and says so', async () => {
      const page = await openPelmora(browser, { livePreview: true });
      assert.equal(await page.$eval('#Nshishiyulan', (item) => item.getAttribute('aria-checked')), 'true');
      // The keyword the preview frame's document shows, once it is the frame's latest.
      const keywordShown = async () => {
        const shown = await page.$eval('#wb1', (frame) => frame.getAttribute('src'));
        const frame = page.frames().find((child) => shown && child.url() === shown);
        return frame ? frame.$eval('input.keyword', (input) => input.value).catch(() => null) : null;
      };
      const warnings = () => page.$$eval('#warnings li', (items) => items.map((item) => item.textContent));
      const typed = { edtdizhi: 'shop.taobao.com', edtguanjianzi: '连衣裙', edtwenbenkuan: '210' };
      for (const [name, text] of Object.entries(typed)) await replaceText(page, `#${name}`, text);
      await until(async () => (await keywordShown()) === '连衣裙', 'the keyword in the live preview');
      assert.equal(await page.$eval('#edtdizhi', (field) => field.value), 'shop.taobao.com', 'no address written back');

      await replaceText(page, '#edtwenbenkuan', '21O');
      await until(async () => (await warnings()).includes('文本框宽度不是整数：预览保持上一次的样子'), 'the field named');
      assert.equal(await noticeText(page), '', 'nothing pops up');
      assert.equal(await keywordShown(), '连衣裙', 'the last preview stays');

      await replaceText(page, '#edtwenbenkuan', '230');
      await replaceText(page, '#edtguanjianzi', 'Brindova');
      await until(async () => (await keywordShown()) === 'Brindova', 'the next valid edit previewed');
      assert.ok(!(await warnings()).some((warning) => warning.includes('不是整数')));
      const shown = { ...typed, edtwenbenkuan: '230', edtguanjianzi: 'Brindova' };
      await page.click('#btnpelmora');
      await waitForNotice(page, boxCopied);
      assert.equal(await readClipboard(browser), nativeOutput([...setArguments(shown), '--print', 'box']));
      await page.bringToFront();
      await page.click('#btntiqu');
      await waitForNotice(page, combinedCopied);
      assert.equal(await readClipboard(browser), nativeOutput([...setArguments(shown), '--print', 'combined']));
      await page.close();
    });

    test('exports ask for a preview first, and again after the layout is switched', async () => {
      const page = await openPelmora(browser);
      for (const button of ['#btnpelmora', '#btntiqu']) {
        await page.click(button);
        await waitForNotice(page, previewFirst);
        await page.evaluate(() => { document.getElementById('notice').textContent = ''; });
      }
      await page.click('#btntiaoshi');
      await page.click('#chkxiandai');
      await page.click('#btntiqu');
      await waitForNotice(page, previewFirst);
      await page.click('#btntiaoshi');
      await page.click('#btntiqu');
      await waitForNotice(page, combinedCopied);
      assert.equal(await readClipboard(browser), nativeOutput(['--set', 'chkxiandai=1', '--print', 'combined']));
      await page.close();
    });

    test('an invalid number shows the window\'s error and changes no field', async () => {
      const page = await openPelmora(browser);
      await replaceText(page, '#edtwenbenkuan', '12px');
      const before = await fieldValues(page);
      await page.click('#btntiaoshi');
      await waitForNotice(page, "'12px' is not a valid integer value.");
      assert.deepEqual(await fieldValues(page), before);
      assert.equal(await page.$eval('#wb1', (frame) => frame.getAttribute('src')), null);
      await page.close();
    });

    test('a colour field opens the picker on a double-click and on F4, and takes the colour in upper case', async () => {
      // The browser's own colour dialog cannot be driven: its choice is given to the page's picker.
      const pick = (page, hex) => page.$eval('#dlgColor1', (picker, value) => {
        picker.value = value;
        picker.dispatchEvent(new Event('change', { bubbles: true }));
      }, hex);
      const rows = [
        { field: 'edtsexi', open: (page) => page.click('#edtsexi', { count: 2 }), hex: '#12ab34', rgb: [0x12, 0xab, 0x34] },
        { field: 'edtrecise', open: async (page) => { await page.focus('#edtrecise'); await page.keyboard.press('F4'); }, hex: '#f0e68c', rgb: [0xf0, 0xe6, 0x8c] },
        { field: 'edtwenzise', open: async (page) => { await page.focus('#edtwenzise'); await page.keyboard.press('Enter'); }, hex: '#000080', rgb: [0, 0, 0x80] },
      ];
      for (const { field, open, hex, rgb } of rows) {
        const page = await openPelmora(browser);
        const before = await fieldValues(page);
        await open(page);
        await pick(page, hex);
        const shown = await page.$eval(`#${field}`, (element) => ({
          value: element.value, background: element.style.backgroundColor, color: element.style.color,
        }));
        assert.deepEqual(shown, {
          value: hex.toUpperCase(), background: `rgb(${rgb.join(', ')})`, color: contrastingText(rgb),
        }, field);
        assert.deepEqual(await fieldValues(page), { ...before, [field]: hex.toUpperCase() });
        await page.close();
      }
      // A field that is not a colour field opens no picker: a colour given then lands nowhere.
      const page = await openPelmora(browser);
      const before = await fieldValues(page);
      await page.click('#edtgaodu', { count: 2 });
      await page.focus('#edtwenbenkuan');
      await page.keyboard.press('F4');
      await pick(page, '#abcdef');
      assert.deepEqual(await fieldValues(page), before);
      await page.close();
    });

    test('a settings file opens whole, a broken one changes nothing, and the fields save as pelmora-gen reads them', async () => {
      const page = await openPelmora(browser);
      await withoutFilePickers(page);
      // An https address, which the modern layout's rule leaves as it is in pelmora-gen's print-out.
      const good = path.join(settingsFolder, `good-${browserName}.json`);
      writeFileSync(good, JSON.stringify({ edtdizhi: 'https://pelmora.taobao.com', edtgaodu: '48', edtreci: '裙|鞋', chkxiandai: '1' }));
      const broken = path.join(settingsFolder, 'broken.json');
      writeFileSync(broken, '{"edtgaodu": 48}');
      // The browser's file dialog cannot be driven: the chosen file is given to the page's file field.
      const open = async (file) => {
        await clickMenu(page, 'Ndakai');
        await (await page.$('#settingsfile')).uploadFile(file);
      };

      await open(good);
      await until(async () => (await fieldValues(page)).edtgaodu === '48', 'the file\'s fields');
      const opened = await fieldValues(page);
      assert.equal(opened.edtreci, '裙|鞋');
      assert.equal(opened.chkxiandai, true);

      await open(broken);
      await waitForNotice(page, 'setting \'edtgaodu\' in "broken.json" is a JSON number, not a string.');
      assert.deepEqual(await fieldValues(page), opened);
      // One byte more than a settings file may hold, though it is JSON: refused before it is read.
      const huge = path.join(settingsFolder, 'huge.json');
      writeFileSync(huge, `{}${' '.repeat(16 * 1024 * 1024 - 1)}`);
      await open(huge);
      await waitForNotice(page, '"huge.json" is larger than the 16 MiB (16777216 bytes) a settings file may hold: '
        + 'nothing is read from it (设置文件超过 16 MiB，没有读取)');
      assert.deepEqual(await fieldValues(page), opened);

      await replaceText(page, '#edtguanjianzi', '新品');
      await clickMenu(page, 'Nlingcun');
      assert.equal(await nameTheDownload(page), `good-${browserName}.json`);
      const saved = await waitForDownload(downloads, `good-${browserName}.json`);
      const savedPath = path.join(settingsFolder, `saved-${browserName}.json`);
      writeFileSync(savedPath, saved);
      assert.equal(nativeOutput(['--settings', savedPath, '--print', 'settings']), saved.toString('utf8'));
      const savedSettings = JSON.parse(saved);
      assert.equal(savedSettings.edtguanjianzi, '新品');
      assert.equal(savedSettings.edtgaodu, '48');
      assert.equal(savedSettings.chkxiandai, '1');
      await page.close();
    });

    test('从代码读入… reads a pasted code and an opened file; a code not read changes nothing', async () => {
      const page = await openPelmora(browser);
      const defaults = JSON.parse(nativeOutput(['--print', 'settings']));
      // The fields as the page shows settings: the layout as a check box, line breaks as a text area gives them.
      const shown = (settings) => Object.fromEntries(Object.entries(settings).map(([name, text]) =>
        [name, name === 'chkxiandai' ? text === '1' : text.replaceAll('\r\n', '\n')]));
      const warnings = () => page.$$eval('#warnings li', (items) => items.map((item) => item.textContent));
      const dialogOpen = () => page.$eval('#dlgdaima', (dialog) => dialog.open);
      const codeShown = () => page.$eval('#mmodaima', (box) => box.value);
      const remembered = () => storedSettings(page);
      const openFile = async (file) => {
        await page.click('#btndakai');
        await (await page.$('#codefile')).uploadFile(file);
      };

      // Pasted over typed fields: a classic combined code with double quotes in the keyword.
      await replaceText(page, '#edtanniuwenzi', '找');
      const pasted = { edtguanjianzi: '宝贝 "新款" 上市', edtgaodu: '40', edtreci: '裙|鞋', mmozidingyi: '<img src="banner.png" />' };
      const pastedCode = nativeOutput([...setArguments(pasted), '--print', 'combined']);
      await writeClipboard(browser, pastedCode);
      await page.bringToFront();
      await clickMenu(page, 'Ndaima');
      assert.equal(await dialogOpen(), true);
      await page.click('#mmodaima');
      await page.keyboard.down('Control');
      await page.keyboard.press('v');
      await page.keyboard.up('Control');
      await until(async () => (await codeShown()) === pastedCode.replaceAll('\r\n', '\n'), 'the code pasted');
      await page.click('#btnduru');
      await until(async () => !(await dialogOpen()), 'the dialog closed');
      const read = shown({ ...defaults, ...pasted });
      assert.deepEqual(await fieldValues(page), read);
      const quoteWarning = '默认关键字含有双引号，经典排版中它会提前结束所在的属性：按代码的字节读取，浏览器只读到引号为止';
      assert.deepEqual(await warnings(), [quoteWarning]);
      assert.equal(JSON.parse(await remembered()).edtguanjianzi, pasted.edtguanjianzi);

      // Not read: a typed text without a search box, a file that is not UTF-8. The dialog stays open.
      const notUtf8 = path.join(settingsFolder, `not-utf8-${browserName}.txt`);
      writeFileSync(notUtf8, Buffer.from([0x3c, 0x70, 0x3e, 0xc3, 0x28]));
      const storedBefore = await remembered();
      await clickMenu(page, 'Ndaima');
      const notRead = [
        [() => page.type('#mmodaima', '<p>店铺公告</p>'), '代码中没有本程序生成的搜索框.'],
        [() => openFile(notUtf8), '代码不是 UTF-8 文本（第 3 个字节起）：请先把它存成 UTF-8.'],
      ];
      for (const [enter, error] of notRead) {
        const typed = await codeShown();
        await enter();
        await until(async () => (await codeShown()) !== typed, 'the text box changed');
        await page.click('#btnduru');
        await waitForNotice(page, error);
        assert.equal(await dialogOpen(), true, error);
        assert.deepEqual(await fieldValues(page), read, error);
        assert.deepEqual(await warnings(), [quoteWarning], error);
        assert.equal(await remembered(), storedBefore, error);
      }
      await page.click('#btnquxiao');
      assert.equal(await dialogOpen(), false);
      assert.deepEqual(await fieldValues(page), read);

      // Opened: a saved shop page that holds a modern combined code.
      const opened = { chkxiandai: '1', edtdizhi: 'https://shop.taobao.com', edtanniuwenzi: '搜一下', mmozidingyi: '<div>\r\n<img src="横幅.png">\r\n</div>' };
      const shopPage = path.join(settingsFolder, `shop-${browserName}.htm`);
      writeFileSync(shopPage, '<!DOCTYPE html><html><body><div class="shop">'
        + `${nativeOutput([...setArguments(opened), '--print', 'combined'])}</div></body></html>`);
      await clickMenu(page, 'Ndaima');
      assert.equal(await codeShown(), '');
      await openFile(shopPage);
      await until(async () => (await codeShown()).includes('<div class="shop">'), 'the file in the text box');
      await page.click('#btnduru');
      await until(async () => !(await dialogOpen()), 'the dialog closed');
      assert.deepEqual(await fieldValues(page), shown({ ...defaults, ...opened }));
      assert.deepEqual(await warnings(), []);
      await page.close();
    });

    test('恢复默认设置 restores the defaults, and the fields are remembered after a reload', async () => {
      const page = await openPelmora(browser);
      const defaults = JSON.parse(nativeOutput(['--print', 'settings']));
      await replaceText(page, '#edtanniuwenzi', '搜一下');
      await page.click('#chkxiandai');
      await page.reload();
      await page.waitForSelector('body[data-ready]');
      const remembered = await fieldValues(page);
      assert.equal(remembered.edtanniuwenzi, '搜一下');
      assert.equal(remembered.chkxiandai, true);

      await clickMenu(page, 'Nhuifu');
      const restored = await fieldValues(page);
      for (const [name, text] of Object.entries(defaults)) {
        const shown = name === 'chkxiandai' ? (text === '1') : text.replaceAll('\r\n', '\n');
        assert.equal(restored[name], shown, name);
      }
      await page.reload();
      await page.waitForSelector('body[data-ready]');
      assert.deepEqual(await fieldValues(page), restored);
      await page.close();
    });

    test('the page from disk asks no server for anything until the preview shows remote code', async () => {
      const page = await browser.newPage();
      const requested = [];
      page.on('request', (request) => requested.push(request.url()));
      await page.goto(pageUrl);
      await page.waitForSelector('body[data-ready]');
      await page.click('#btnpelmora');
      await waitForNotice(page, previewFirst);
      assert.deepEqual(requested.filter((url) => !url.startsWith('file:') && !url.startsWith('data:')), []);
      await page.close();
    });

    // Custom code pasted from elsewhere may hold scripts: each row tries one thing from a script and
    // would tell the shop server it ran. None runs; beside them, what the preview still does.
    test('the preview runs no script of the custom code, while images, the search and hot words work', async () => {
      const page = await openPelmora(browser);
      const title = await page.title();
      const ran = (attempt) => `new Image().src='${shop.address}/ran?attempt=${attempt}'`;
      const attempts = {
        parent: `parent.document.getElementById('edtdizhi').value='stolen';${ran('parent')}`,
        top: `top.document.title='pwned';${ran('top')}`,
        storage: `parent.localStorage.setItem('pelmora.fields '+parent.location.pathname,'{}');${ran('storage')}`,
        navigate: `top.location='${shop.address}/navigated';${ran('navigate')}`,
        clipboard: `document.oncopy=function(e){e.clipboardData.setData('text/plain','replaced');e.preventDefault()};document.execCommand('copy');${ran('clipboard')}`,
        open: `window.open('${shop.address}/opened');${ran('open')}`,
      };
      const scripts = Object.values(attempts).map((code) => `<script>${code}</script>`).join('\r\n');
      const banner = `<img id="banner" src="${shop.address}/banner.svg" width="950" height="150">`;
      const typed = { edtdizhi: shop.address, edtreci: 'Quellox|Brindova', mmozidingyi: `${banner}\r\n${scripts}` };
      await replaceText(page, '#edtdizhi', typed.edtdizhi);
      await replaceText(page, '#edtreci', typed.edtreci);
      await page.$eval('#mmozidingyi', (field, text) => { field.value = text; }, typed.mmozidingyi.replaceAll('\r\n', '\n'));
      await page.type('#mmozidingyi', ' ');
      await page.keyboard.press('Backspace');
      await waitForStored(page, 'mmozidingyi', typed.mmozidingyi);
      const stored = await storedSettings(page);
      await page.click('#btntiaoshi');
      const frame = await previewFrame(page);

      // The remote picture loads.
      await until(() => shop.requests.some((request) => request.path === '/banner.svg'), 'the banner picture');
      // The box code is exported, then the frame is clicked: its copy handler would replace it.
      await page.click('#btnpelmora');
      await waitForNotice(page, boxCopied);
      await clickIn(page, await frame.waitForSelector('#banner'));
      // The search posts the keyword to the shop in a new tab, a hot word asks for its word.
      await clickIn(page, await frame.waitForSelector('input[type="submit"]'));
      await until(() => shop.requests.some((request) => request.path === '/search.htm' && request.method === 'POST'
        && new URLSearchParams(request.body).get('keyword') === 'Zorvik'), 'the search at the shop');
      await clickIn(page, await frame.waitForSelector('a[href$="keyword=Brindova"]'));
      await until(() => shop.requests.some((request) => request.path === '/search.htm'
        && request.query.get('keyword') === 'Brindova'), 'the hot word at the shop');
      // None of the attempts reached anything.
      const reached = shop.requests.filter((request) => ['/ran', '/navigated', '/opened'].includes(request.path));
      assert.deepEqual(reached.map((request) => request.query.get('attempt') ?? request.path), []);
      assert.equal(page.url(), pageUrl);
      assert.equal(await page.title(), title);
      assert.equal(await page.$eval('#edtdizhi', (field) => field.value), shop.address);
      assert.equal(await storedSettings(page), stored);
      assert.equal(JSON.parse(stored).edtreci, typed.edtreci);
      assert.equal(await readClipboard(browser), nativeOutput([...setArguments(typed), '--print', 'box']));
      await page.close();
    });
    test('a write the browser refuses is said once, the fields stay, and writing resumes with room', async () => {
      const page = await openPelmora(browser);
      const fillers = await fillStorage(page);
      assert.ok(fillers.length > 0, 'the storage takes filler');
      await replaceText(page, '#edtguanjianzi', '满了');
      assert.deepEqual(await waitForStorageNotice(page, 'the notice of the failed write'), { text: notStored, offers: false });
      assert.equal(await storedSettings(page), null);

      // Closed, it is not said again by the next refused write (恢复默认设置 writes at once).
      await page.click('#storagenotice-close');
      await replaceText(page, '#edtanniuwenzi', '找');
      await clickMenu(page, 'Nhuifu');
      assert.deepEqual(await storageNotice(page), { text: '', offers: false });
      assert.equal(await storedSettings(page), null);
      await replaceText(page, '#edtguanjianzi', '还在');

      // With room again, the next change is stored and remembered.
      await page.evaluate((keys) => { for (const key of keys) localStorage.removeItem(key); }, fillers);
      await replaceText(page, '#edtanniuwenzi', '搜');
      await waitForStored(page, 'edtanniuwenzi', '搜');
      await reloadPelmora(page);
      const remembered = await fieldValues(page);
      assert.equal(remembered.edtguanjianzi, '还在');
      assert.equal(remembered.edtanniuwenzi, '搜');
      await page.close();
    });

    test('a stored text the page cannot read is kept aside under a key of its own, and the user is told', async () => {
      const defaults = JSON.parse(nativeOutput(['--print', 'settings']));
      const page = await openPelmora(browser);
      const rows = [
        { stored: '{"edtgaodu": 48}', error: "setting 'edtgaodu' in the browser storage is a JSON number, not a string." },
        { stored: '[]', error: 'the browser storage holds a JSON array, not an object of settings.' },
      ];
      const asideKeys = [];
      for (const { stored, error } of rows) {
        await page.evaluate((text) => localStorage.setItem(`pelmora.fields ${location.pathname}`, text), stored);
        await reloadPelmora(page);
        const shown = await waitForStorageNotice(page, 'the notice of the unreadable text');
        const told = shown.text.match(/^浏览器中保存的设置无法使用，本网页以默认设置打开：(.*)\n原来保存的内容没有被覆盖，另存在浏览器存储的“(.*)”下。$/);
        assert.ok(told, shown.text);
        assert.equal(told[1], error);
        const asideKey = told[2];
        assert.equal(await page.evaluate((key) => localStorage.getItem(key), asideKey), stored);
        assert.equal((await fieldValues(page)).edtgaodu, defaults.edtgaodu);
        asideKeys.push(asideKey);

        // The next change takes the settings' own key; what was put aside stays as it was.
        await replaceText(page, '#edtgaodu', '44');
        await waitForStored(page, 'edtgaodu', '44');
        assert.equal(await page.evaluate((key) => localStorage.getItem(key), asideKey), stored);
      }
      assert.notEqual(asideKeys[0], asideKeys[1]);
      assert.equal(await page.evaluate((key) => localStorage.getItem(key), asideKeys[0]), rows[0].stored);
      await reloadPelmora(page);
      assert.deepEqual(await storageNotice(page), { text: '', offers: false });
      assert.equal((await fieldValues(page)).edtgaodu, '44');
      await page.close();
    });

    test('a change another tab stores is offered, and taken only with its button', async () => {
      const first = await openPelmora(browser);
      const second = await openAgain(browser);
      const secondBefore = await fieldValues(second);

      await first.bringToFront();
      await replaceText(first, '#edtguanjianzi', '春装');
      await waitForStored(first, 'edtguanjianzi', '春装');
      assert.deepEqual(await waitForStorageNotice(second, 'the offer in the second tab'), { text: otherTabStored, offers: true });
      assert.deepEqual(await fieldValues(second), secondBefore);
      await second.bringToFront();
      await second.click('#storagenotice-take');
      assert.deepEqual(await fieldValues(second), await fieldValues(first));
      assert.deepEqual(await storageNotice(second), { text: '', offers: false });

      // The other way round, the offer turned down: the first tab keeps its fields, and its next
      // change is stored and offered to the second in turn.
      const firstBefore = await fieldValues(first);
      await replaceText(second, '#edtreci', '夏装|秋装');
      await waitForStored(second, 'edtreci', '夏装|秋装');
      assert.deepEqual(await waitForStorageNotice(first, 'the offer in the first tab'), { text: otherTabStored, offers: true });
      await first.bringToFront();
      await first.click('#storagenotice-close');
      assert.deepEqual(await fieldValues(first), firstBefore);
      await replaceText(first, '#edtanniuwenzi', '冬装');
      await waitForStored(first, 'edtanniuwenzi', '冬装');
      assert.deepEqual(await waitForStorageNotice(second, 'the second offer in the second tab'), { text: otherTabStored, offers: true });
      assert.equal((await fieldValues(second)).edtreci, '夏装|秋装');
      assert.equal(JSON.parse(await storedSettings(first)).edtreci, firstBefore.edtreci);
      await first.close();
      await second.close();
    });

    test('each copy of the tool keeps its own settings, opened from two folders or served from two paths', async () => {
      const folder = mkdtempSync(path.join(tmpdir(), 'pelmora-copies-'));
      const copies = ['shop-a', 'shop-b'].map((name) => {
        mkdirSync(path.join(folder, name));
        copyFileSync(pelmoraPage, path.join(folder, name, 'pelmora.html'));
        return pathToFileURL(path.join(folder, name, 'pelmora.html')).href;
      });
      const server = await startPageServer(['/shop-a/pelmora.html', '/shop-b/pelmora.html']);
      const rows = [
        { how: 'from two folders', urls: copies },
        { how: 'from two paths of one host', urls: ['shop-a', 'shop-b'].map((name) => `${server.address}/${name}/pelmora.html`) },
      ];
      for (const { how, urls: [urlA, urlB] } of rows) {
        const a = await openPelmora(browser, { url: urlA });
        const b = await openAgain(browser, urlB);
        const defaultsShown = await fieldValues(b);
        // The storage events b gets, after the page's own listener has seen each.
        await b.evaluate(() => {
          window.storageEvents = 0;
          window.addEventListener('storage', () => { window.storageEvents += 1; });
        });
        await a.bringToFront();
        await replaceText(a, '#edtguanjianzi', 'A店');
        await waitForStored(a, 'edtguanjianzi', 'A店');
        if (how.includes('host')) {
          await until(() => b.evaluate(() => window.storageEvents > 0), 'the storage event in the other copy');
          assert.deepEqual(await storageNotice(b), { text: '', offers: false }, how);
        }
        await b.bringToFront();
        await reloadPelmora(b);
        assert.deepEqual(await fieldValues(b), defaultsShown, how);
        await replaceText(b, '#edtguanjianzi', 'B店');
        await waitForStored(b, 'edtguanjianzi', 'B店');
        await reloadPelmora(a);
        assert.equal((await fieldValues(a)).edtguanjianzi, 'A店', how);
        await reloadPelmora(b);
        assert.equal((await fieldValues(b)).edtguanjianzi, 'B店', how);
        await a.close();
        await b.close();
      }
      await server.close();
    });

    test('the settings earlier versions kept for every copy open a copy that stored none of its own', async () => {
      const page = await openPelmora(browser);
      const earlier = JSON.stringify({ edtguanjianzi: '旧版', edtgaodu: '36' });
      await page.evaluate((text) => localStorage.setItem('pelmora.fields', text), earlier);
      await reloadPelmora(page);
      const opened = await fieldValues(page);
      assert.deepEqual([opened.edtguanjianzi, opened.edtgaodu], ['旧版', '36']);
      await replaceText(page, '#edtguanjianzi', '新版');
      await waitForStored(page, 'edtguanjianzi', '新版');
      assert.equal(JSON.parse(await storedSettings(page)).edtgaodu, '36');
      assert.equal(await page.evaluate(() => localStorage.getItem('pelmora.fields')), earlier);
      await reloadPelmora(page);
      assert.equal((await fieldValues(page)).edtguanjianzi, '新版');
      await page.close();
    });

    test('without file access, both saves ask for the name, offer the opened file\'s, and download', async () => {
      const page = await openPelmora(browser);
      await withoutFilePickers(page);
      const opened = path.join(settingsFolder, `shop-${browserName}.json`);
      writeFileSync(opened, JSON.stringify({ edtguanjianzi: '旧款' }));
      await clickMenu(page, 'Ndakai');
      await (await page.$('#settingsfile')).uploadFile(opened);
      await until(async () => (await fieldValues(page)).edtguanjianzi === '旧款', 'the opened file\'s fields');
      assert.match(await page.$eval('#savename-note', (note) => note.textContent), /新文件下载/);
      const rows = [
        { menu: 'Nbaocun', typed: null, offered: `shop-${browserName}.json`, saved: `shop-${browserName}.json`, keyword: '新款' },
        { menu: 'Nlingcun', typed: `copy-${browserName}`, offered: `shop-${browserName}.json`, saved: `copy-${browserName}.json`, keyword: '副本' },
        { menu: 'Nbaocun', typed: `old/last-${browserName}.json`, offered: `copy-${browserName}.json`, saved: `old_last-${browserName}.json`, keyword: '末版' },
      ];
      for (const { menu, typed, offered, saved, keyword } of rows) {
        await replaceText(page, '#edtguanjianzi', keyword);
        await clickMenu(page, menu);
        assert.equal(await nameTheDownload(page, typed), offered, menu);
        const text = await waitForDownload(downloads, saved);
        assert.equal(JSON.parse(text).edtguanjianzi, keyword, saved);
      }
      // Escape closes the dialog and the name in use stays.
      await clickMenu(page, 'Nlingcun');
      await page.waitForSelector('#savename-name', { visible: true });
      await page.keyboard.press('Escape');
      await page.waitForSelector('#savename', { hidden: true });
      await clickMenu(page, 'Nbaocun');
      assert.equal(await nameTheDownload(page, `escaped-${browserName}`), `old_last-${browserName}.json`);
      await waitForDownload(downloads, `escaped-${browserName}.json`);
      await page.close();
    });

    if (browserName === 'firefox') {
      // Firefox started with its storage off, as where site data is blocked.
      test('with the browser\'s storage off, the page says so once and works on', async () => {
        const { browser: storageless } = await launch('firefox', { 'dom.storage.enabled': false });
        try {
          const page = await storageless.newPage();
          await page.goto(pageUrl);
          await page.waitForSelector('body[data-ready]');
          assert.deepEqual(await waitForStorageNotice(page, 'the notice at the start'), { text: notStored, offers: false });
          await page.click('#storagenotice-close');
          await replaceText(page, '#edtguanjianzi', '不存');
          await clickMenu(page, 'Nhuifu');
          assert.deepEqual(await storageNotice(page), { text: '', offers: false });
          await replaceText(page, '#edtguanjianzi', '不存');
          await page.click('#btntiaoshi');
          const frame = await previewFrame(page);
          const keyword = await frame.waitForSelector('input[name="keyword"]');
          assert.equal(await keyword.evaluate((field) => field.value), '不存');
        } finally {
          await storageless.close();
        }
      });
    }

    if (browserName === 'chromium') {
      // Files in the origin's private file system stand for the user's: the page's pickers, which a
      // test cannot click, are given their handles. That file system needs a page from a host.
      test('保存设置 writes the opened file in place, 另存为… asks for another, and later saves go there', async () => {
        const server = await startPageServer(['/pelmora.html']);
        const page = await openPelmora(browser, { url: `${server.address}/pelmora.html` });
        await page.evaluate(async (text) => {
          const root = await navigator.storage.getDirectory();
          const shop = await root.getFileHandle('shop.json', { create: true });
          const writable = await shop.createWritable();
          await writable.write(text);
          await writable.close();
          window.testFiles = { shop, copy: await root.getFileHandle('copy.json', { create: true }) };
          window.pickerCalls = [];
          window.showOpenFilePicker = async () => { window.pickerCalls.push('open'); return [window.testFiles.shop]; };
          window.showSaveFilePicker = async ({ suggestedName }) => {
            window.pickerCalls.push(`save as, offering ${suggestedName}`);
            return window.testFiles.copy;
          };
        }, JSON.stringify({ edtgaodu: '48', edtguanjianzi: '旧款' }));
        const fileText = (name) => page.evaluate((file) => window.testFiles[file].getFile().then((opened) => opened.text()), name);
        const asNativeReadsIt = (text) => {
          const file = path.join(settingsFolder, 'read-back.json');
          writeFileSync(file, text);
          return nativeOutput(['--settings', file, '--print', 'settings']);
        };

        await clickMenu(page, 'Ndakai');
        await until(async () => (await fieldValues(page)).edtgaodu === '48', 'the opened file\'s fields');
        const steps = [
          { menu: 'Nbaocun', keyword: '新款', into: 'shop', calls: ['open'] },
          { menu: 'Nlingcun', keyword: '副本', into: 'copy', calls: ['open', 'save as, offering shop.json'] },
          { menu: 'Nbaocun', keyword: '再改', into: 'copy', calls: ['open', 'save as, offering shop.json'] },
        ];
        const expected = { shop: null, copy: '' };
        for (const { menu, keyword, into, calls } of steps) {
          await replaceText(page, '#edtguanjianzi', keyword);
          await clickMenu(page, menu);
          await waitForNotice(page, savedInto(`${into}.json`));
          const text = await fileText(into);
          assert.equal(asNativeReadsIt(text), text, menu);
          assert.deepEqual([JSON.parse(text).edtguanjianzi, JSON.parse(text).edtgaodu], [keyword, '48'], menu);
          expected[into] = text;
          assert.deepEqual({ shop: await fileText('shop'), copy: await fileText('copy') }, expected, menu);
          assert.deepEqual(await page.evaluate(() => window.pickerCalls), calls, menu);
          await page.evaluate(() => { document.getElementById('notice').textContent = ''; });
        }
        await page.close();

        // With no file opened, 保存设置 asks, offering the default name.
        const fresh = await openPelmora(browser, { url: `${server.address}/pelmora.html` });
        await fresh.evaluate(async () => {
          const root = await navigator.storage.getDirectory();
          const chosen = await root.getFileHandle('chosen.json', { create: true });
          window.offered = null;
          window.showSaveFilePicker = async ({ suggestedName }) => { window.offered = suggestedName; return chosen; };
        });
        await clickMenu(fresh, 'Nbaocun');
        await waitForNotice(fresh, savedInto('chosen.json'));
        assert.equal(await fresh.evaluate(() => window.offered), 'pelmora.json');
        await fresh.close();
        await server.close();
      });
    }
  });
}
