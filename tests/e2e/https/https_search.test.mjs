// The generated code pasted into a shop page served over HTTPS, searching a shop that is served
// over HTTPS under a host name of its own, in Chromium, Firefox ESR and WebKitGTK, each driven as
// a user would drive it: typing, clicking, pressing Enter.
//
// Every server listens on 127.0.0.1. The browsers reach the names host.test and shop.test
// through a small proxy of the test's own, which sends every connection for those names to the
// loopback port the address names; a loopback address or "localhost" would not do, as engines
// treat those as secure whatever their scheme. The certificate is made for the run by openssl.
//
// Environment: PELMORA_GEN (pelmora-gen), PELMORA_MINIBROWSER (WebKitGTK's MiniBrowser).

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { makeCertificate, ShopServer, PageServer, NameProxy } from './servers.mjs';
import { engineNames, InsecureFormRule, isInsecureFormWarning, startEngine } from './engines.mjs';

const kTimeoutMs = 30000;
const kHotWords = ['Quellox', 'R&D 连衣裙'];
const kTypedKeyword = 'T恤 a+b&c';

// The code "提取代码" copies for these settings, as pelmora-gen prints it.
function combinedCode(settings) {
  const args = Object.entries(settings).flatMap(([name, value]) => ['--set', `${name}=${value}`]);
  return execFileSync(process.env.PELMORA_GEN, [...args, '--print', 'combined'], { encoding: 'utf8' });
}

function shopPage(pasted) {
  return `<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Shop</title></head><body>${pasted}</body></html>\n`;
}

// The value of a field in a form body or a query, as a shop decodes it.
function formValue(encoded, name) {
  return new URLSearchParams(encoded).get(name);
}

let folder;
let certificate;
const shop = new ShopServer();        // https://shop.test:PORT
const plainShop = new ShopServer();   // http://shop.test:PORT, for the classic code's rewrite
const pages = new PageServer();       // https://host.test:PORT, the shop pages the code is pasted into
const proxy = new NameProxy(['host.test', 'shop.test']);

before(async () => {
  folder = mkdtempSync(path.join(tmpdir(), 'pelmora-https-'));
  certificate = makeCertificate(folder, ['host.test', 'shop.test']);
  await shop.start(certificate);
  await plainShop.start(null);
  await pages.start(certificate);
  await proxy.start();
  pages.serve('/modern.html', shopPage(combinedCode({
    chkxiandai: '1',
    edtdizhi: `https://shop.test:${shop.port}`,
    edtreci: kHotWords.join('|'),
  })));
  pages.serve('/classic.html', shopPage(combinedCode({
    chkxiandai: '0',
    edtdizhi: `https://shop.test:${plainShop.port}`,
  })));
});

after(async () => {
  await Promise.all([shop.stop(), plainShop.stop(), pages.stop(), proxy.stop()]);
  rmSync(folder, { recursive: true, force: true });
});

for (const name of engineNames) {
  describe(name, () => {
    let engine;
    before(async () => {
      engine = await startEngine(name, { proxyPort: proxy.port, profileParent: folder });
    });
    after(async () => {
      if (engine) await engine.stop();
    });

    const modernPage = () => `https://host.test:${pages.port}/modern.html`;

    // The keyword box holds the default keyword; the user replaces it with their own.
    async function typeKeyword(tab) {
      await tab.clear('input[name="keyword"]');
      await tab.type('input[name="keyword"]', kTypedKeyword);
    }

    async function searchesBy(submit) {
      shop.forget();
      const tab = await engine.open(modernPage());
      await typeKeyword(tab);
      const arrived = shop.nextRequest(kTimeoutMs);
      await submit(tab);
      const request = await arrived;
      assert.equal(request.method, 'POST');
      assert.equal(request.path, '/search.htm');
      assert.equal(formValue(request.query, 'search'), 'y');
      assert.equal(formValue(request.body, 'keyword'), kTypedKeyword);
      // The results open in a window of their own, at the shop's https address.
      const results = await engine.waitForWindow((url) => url.startsWith(`https://shop.test:${shop.port}/search.htm`),
                                                 kTimeoutMs);
      assert.equal(await results.text(), 'results');
      await engine.closeOthers();
    }

    test('the modern search button posts the typed keyword to the https shop, no warning page', async () => {
      await searchesBy((tab) => tab.click('input[type="submit"]'));
    });

    test('Enter in the modern keyword box posts the typed keyword to the https shop, no warning page', async () => {
      await searchesBy((tab) => tab.pressEnter('input[name="keyword"]'));
    });

    test('a modern hot word opens the https shop\'s search for the word', async () => {
      shop.forget();
      const tab = await engine.open(modernPage());
      const arrived = shop.nextRequest(kTimeoutMs);
      await tab.clickLink(kHotWords[1]);
      const request = await arrived;
      assert.equal(request.method, 'GET');
      assert.equal(request.path, '/search.htm');
      assert.equal(formValue(request.query, 'keyword'), kHotWords[1]);
      const results = await engine.waitForWindow((url) => url.startsWith(`https://shop.test:${shop.port}/search.htm`),
                                                 kTimeoutMs);
      assert.equal(await results.text(), 'results');
      await engine.closeOthers();
    });

    // The classic code writes "http" into the form's address whatever was typed, so from an
    // https page the engine applies its rule for insecure forms: what each does is written down
    // here, and Enter never reaches the shop over https.
    test('the classic search from the https page: the engine\'s insecure-form rule', async () => {
      plainShop.forget();
      const tab = await engine.open(`https://host.test:${pages.port}/classic.html`);
      assert.equal(await tab.attribute('form', 'action'),
                   `http://shop.test:${plainShop.port}/search.htm?search=y&v=1`);
      const arrived = plainShop.nextRequest(kTimeoutMs);
      switch (engine.insecureFormRule) {
        case InsecureFormRule.WarningPage: {
          await tab.pressEnter('input[name="keyword"]');
          const warning = await engine.waitForWindow(() => true, kTimeoutMs, isInsecureFormWarning);
          assert.match(await warning.text(), /not secure/);
          assert.equal(plainShop.requests.length, 0);
          break;
        }
        case InsecureFormRule.HeldByPrompt: {
          // The key press stays pending while the prompt is open; the page still runs, and what it
          // asks of the https shop arrives while the form's post has not.
          let settled = false;
          const pressed = tab.pressEnter('input[name="keyword"]').finally(() => { settled = true; });
          pressed.catch(() => {});
          const marker = shop.nextRequest(kTimeoutMs);
          assert.ok(await tab.requestFromPage(`https://shop.test:${shop.port}/page-still-runs`));
          assert.equal((await marker).path, '/page-still-runs');
          assert.equal(settled, false);
          assert.equal(plainShop.requests.length, 0);
          break;
        }
        case InsecureFormRule.Sends: {
          await tab.pressEnter('input[name="keyword"]');
          const request = await arrived;
          assert.equal(request.method, 'POST');
          assert.equal(formValue(request.body, 'keyword'), 'Zorvik');
          break;
        }
      }
      await engine.closeOthers();
    });
  });
}
