// Chromium and Firefox ESR driven through puppeteer-core (the DevTools protocol and WebDriver
// BiDi), WebKitGTK's MiniBrowser through WebKitWebDriver under an X server of its own. Each
// engine gets a throw-away home and profile, reaches the network through the given proxy and
// accepts the run's self-signed certificate.

import { spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import readline from 'node:readline';
import puppeteer from 'puppeteer-core';

export const engineNames = ['chromium', 'firefox-esr', 'webkitgtk'];

const kPollMs = 100;
const kStartTimeoutMs = 30000;

// Waits until condition() gives something other than undefined, trying every kPollMs.
async function until(condition, timeoutMs, what) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await condition();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, kPollMs));
  }
}

function throwAwayHome(parent) {
  const home = mkdtempSync(path.join(parent, 'home-'));
  return { HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'), XDG_CACHE_HOME: path.join(home, '.cache'),
           XDG_DATA_HOME: path.join(home, '.local/share') };
}

// Whether a text warns that a form would go from a secure page to an insecure address.
export function isInsecureFormWarning(text) {
  return /not secure|insecure|unencrypted/i.test(text);
}

class PuppeteerTab {
  constructor(page) { this.page = page; }
  async clear(selector) {
    await this.page.focus(selector);
    await this.page.$eval(selector, (element) => element.select());
    await this.page.keyboard.press('Backspace');
  }
  type(selector, text) { return this.page.type(selector, text); }
  click(selector) { return this.page.click(selector); }
  async pressEnter(selector) {
    await this.page.focus(selector);
    await this.page.keyboard.press('Enter');
  }
  async clickLink(text) {
    const link = await this.page.evaluateHandle(
      (t) => Array.from(document.querySelectorAll('a')).find((a) => a.textContent === t), text);
    if (!link.asElement()) throw new Error(`the page has no link "${text}"`);
    await link.asElement().click();
  }
  attribute(selector, name) { return this.page.$eval(selector, (element, n) => element.getAttribute(n), name); }
  // Has the page itself ask for this address, as a page's script would.
  requestFromPage(url) {
    return this.page.evaluate((u) => fetch(u, { mode: 'no-cors' }).then(() => true, () => false), url);
  }
  async text() {
    try {
      return await this.page.evaluate(() => (document.body ? document.body.innerText : ''));
    } catch {
      return '';
    }
  }
}

// What an engine does with a form sent from a secure page to an insecure address, as seen:
// Chromium shows a warning page in its place; Firefox ESR asks in a prompt of its own ("The
// information you have entered on this page will be sent over an insecure connection…"), which
// its remote protocol does not report; WebKitGTK sends it.
export const InsecureFormRule = { WarningPage: 'warning page', HeldByPrompt: 'held by a prompt', Sends: 'sends' };

class PuppeteerEngine {
  static async start(name, { proxyPort, profileParent }) {
    const proxy = `127.0.0.1:${proxyPort}`;
    const env = { ...process.env, ...throwAwayHome(profileParent) };
    const common = { headless: true, acceptInsecureCerts: true, env, timeout: kStartTimeoutMs,
                     userDataDir: mkdtempSync(path.join(profileParent, 'profile-')) };
    const browser = name === 'chromium'
      ? await puppeteer.launch({
        ...common, browser: 'chrome', executablePath: '/usr/bin/chromium',
        args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync',
               `--proxy-server=http://${proxy}`],
      })
      : await puppeteer.launch({
        ...common, browser: 'firefox', executablePath: '/usr/bin/firefox-esr',
        extraPrefsFirefox: {
          'network.proxy.type': 1,
          'network.proxy.http': '127.0.0.1', 'network.proxy.http_port': proxyPort,
          'network.proxy.ssl': '127.0.0.1', 'network.proxy.ssl_port': proxyPort,
          'network.proxy.no_proxies_on': '',
          'app.update.enabled': false, 'datareporting.policy.dataSubmissionEnabled': false,
          'toolkit.telemetry.enabled': false, 'network.captive-portal-service.enabled': false,
          'network.connectivity-service.enabled': false,
        },
      });
    return new PuppeteerEngine(browser, name === 'chromium' ? InsecureFormRule.WarningPage : InsecureFormRule.HeldByPrompt);
  }

  constructor(browser, insecureFormRule) {
    this.browser = browser;
    this.insecureFormRule = insecureFormRule;
    this.opened = new Set();
  }

  async open(url) {
    const page = await this.browser.newPage();
    this.opened.add(page);
    await page.goto(url, { waitUntil: 'load' });
    return new PuppeteerTab(page);
  }

  // A window the page opened whose address and text satisfy the conditions.
  waitForWindow(urlCondition, timeoutMs, textCondition = () => true) {
    return until(async () => {
      for (const page of await this.browser.pages()) {
        if (this.opened.has(page) || !urlCondition(page.url())) continue;
        const tab = new PuppeteerTab(page);
        if (textCondition(await tab.text())) return tab;
      }
      return undefined;
    }, timeoutMs, 'a window from the shop page');
  }

  async closeOthers() {
    for (const page of await this.browser.pages()) await page.close();
    this.opened.clear();
  }

  stop() { return this.browser.close(); }
}

// --- WebKitGTK through WebKitWebDriver ----------------------------------------------------------

// A started program in a process group of its own, so that stop() ends all it started.
function started(program, args, env) {
  const child = spawn(program, args, { env, detached: true, stdio: ['ignore', 'pipe', 'ignore'] });
  child.stopGroup = () => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.once('exit', () => resolve());
    try { process.kill(-child.pid, 'SIGTERM'); } catch { resolve(); }
  });
  return child;
}

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

class WebDriverTab {
  constructor(engine) { this.engine = engine; }
  async element(selector) {
    const found = await this.engine.command('POST', '/element', { using: 'css selector', value: selector });
    return Object.values(found)[0];
  }
  async clear(selector) { await this.engine.command('POST', `/element/${await this.element(selector)}/clear`, {}); }
  async type(selector, text) {
    await this.engine.command('POST', `/element/${await this.element(selector)}/value`, { text });
  }
  async click(selector) { await this.engine.command('POST', `/element/${await this.element(selector)}/click`, {}); }
  pressEnter(selector) { return this.type(selector, '\uE007'); }
  async clickLink(text) {
    const found = await this.engine.command('POST', '/element', { using: 'link text', value: text });
    await this.engine.command('POST', `/element/${Object.values(found)[0]}/click`, {});
  }
  async attribute(selector, name) {
    return this.engine.command('GET', `/element/${await this.element(selector)}/attribute/${name}`);
  }
  text() {
    return this.engine.command('POST', '/execute/sync',
                               { script: 'return document.body ? document.body.innerText : "";', args: [] });
  }
}

class WebDriverEngine {
  insecureFormRule = InsecureFormRule.Sends;

  static async start({ proxyPort, profileParent }) {
    const env = { ...process.env, ...throwAwayHome(profileParent), GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1' };
    const display = started('Xvfb', ['-displayfd', '1', '-nolisten', 'tcp', '-screen', '0', '1280x1024x24'], env);
    const number = await new Promise((resolve, reject) => {
      readline.createInterface({ input: display.stdout }).once('line', resolve);
      display.once('exit', () => reject(new Error('Xvfb ended before it announced its display')));
    });
    env.DISPLAY = `:${number.trim()}`;
    const port = await freePort();
    const driver = started('WebKitWebDriver', [`--port=${port}`], env);
    const engine = new WebDriverEngine(`http://127.0.0.1:${port}`, [driver, display]);
    await until(async () => {
      try {
        return (await fetch(`${engine.base}/status`)).ok ? true : undefined;
      } catch {
        return undefined;
      }
    }, kStartTimeoutMs, 'WebKitWebDriver');
    const session = await engine.raw('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          acceptInsecureCerts: true,
          // The driver's own proxy setting would reach the proxy itself over TLS for https.
          'webkitgtk:browserOptions': {
            binary: process.env.PELMORA_MINIBROWSER,
            args: ['--automation', `--proxy=http://127.0.0.1:${proxyPort}`],
          },
        },
      },
    });
    engine.session = session.sessionId;
    engine.main = await engine.command('GET', '/window');
    return engine;
  }

  constructor(base, processes) {
    this.base = base;
    this.processes = processes;
  }

  async raw(method, pathName, body) {
    const answer = await fetch(this.base + pathName, {
      method, headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await answer.json();
    if (!answer.ok) throw new Error(`WebDriver ${method} ${pathName}: ${value.error}: ${value.message}`);
    return value;
  }

  command(method, pathName, body) { return this.raw(method, `/session/${this.session}${pathName}`, body); }

  async open(url) {
    await this.command('POST', '/window', { handle: this.main });
    await this.command('POST', '/url', { url });
    return new WebDriverTab(this);
  }

  waitForWindow(urlCondition, timeoutMs, textCondition = () => true) {
    return until(async () => {
      for (const handle of await this.command('GET', '/window/handles')) {
        if (handle === this.main) continue;
        await this.command('POST', '/window', { handle });
        const tab = new WebDriverTab(this);
        if (urlCondition(await this.command('GET', '/url')) && textCondition(await tab.text())) return tab;
      }
      return undefined;
    }, timeoutMs, 'a window from the shop page');
  }

  async closeOthers() {
    for (const handle of await this.command('GET', '/window/handles')) {
      if (handle === this.main) continue;
      await this.command('POST', '/window', { handle });
      await this.command('DELETE', '/window');
    }
    await this.command('POST', '/window', { handle: this.main });
  }

  async stop() {
    if (this.session) await this.command('DELETE', '').catch(() => {});
    for (const child of this.processes) await child.stopGroup();
  }
}

export async function startEngine(name, options) {
  return name === 'webkitgtk' ? WebDriverEngine.start(options) : PuppeteerEngine.start(name, options);
}
