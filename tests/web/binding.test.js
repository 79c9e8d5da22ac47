// The page's module against the native pelmora-gen: the same arguments and settings give the same
// bytes, exit statuses and messages, through the binding the page calls.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { pelmoraGen, pelmoraModule } from './paths.js';

const createPelmoraModule = createRequire(import.meta.url)(pelmoraModule);
const module = await createPelmoraModule();
const call = (name, ...args) => JSON.parse(module[name](...args));
// A call of a new editing session of the page, or of the one given.
const ask = (name, args, session = new module.PageSession()) => JSON.parse(session[name](...args));

function nativeRun(args, input = '') {
  const run = spawnSync(pelmoraGen, args, { input, env: { ...process.env, LC_ALL: 'C.UTF-8' } });
  return { status: run.status, out: run.stdout.toString('utf8'), err: run.stderr.toString('utf8') };
}

const set = (settings) => Object.entries(settings).flatMap(([name, text]) => ['--set', `${name}=${text}`]);
const whats = ['box', 'preview', 'combined', 'hotwords', 'wrapped-hotwords', 'numbers', 'settings'];
const modern = { chkxiandai: '1' };

// Settings that take the generation through its branches: both layouts, rewritten addresses, no
// hot words or odd ones, hexadecimal and signed numbers, images, multi-line and non-ASCII texts.
const settingsRows = [
  {},
  modern,
  { edtdizhi: 'https://shop1.taobao.com', edtreci: '' },
  { ...modern, edtdizhi: 'https://https://x.tmall.com', edtreci: '|a||b|' },
  { edtgaodu: '$2A', edtwenbenkuan: ' -7', cbbxiankuan: '3', edtyoubianju: '0x10', edtdingbianju: '-5' },
  { ...modern, edtgaodu: '40', edtwenbentukuan: '24', edtwenbenbeijing: 'https://img.example.com/a.png' },
  { edtanniubeijing: 'url.png', edtanniuwenzi: '搜 索', edtguanjianzi: '宝贝 "引号" <b>', edtreci: '连衣裙|T恤|&amp;' },
  { mmozidingyi: '<div>\r\n<img src="a.jpg">\r\n</div>\r\n', edtzidingyikuan: '1920', edtzidingyigao: '600' },
  { ...modern, mmozidingyi: '第一行\r\n第二行', edtzidingyikuan: '750', edtzidingyigao: '0' },
];

// Texts that are not whole numbers, in every setting read as one, in both layouts.
const invalidNumberRows = ['edtgaodu', 'edtwenbenkuan', 'cbbxiankuan', 'edtwenbentukuan', 'edtanniukuan',
  'edtzidingyikuan', 'edtzidingyigao', 'edtyoubianju', 'edtdingbianju']
  .flatMap((name) => [{ [name]: 'x' }, { ...modern, [name]: '12px' }, { [name]: '2147483648' }]);

// Arguments pelmora-gen refuses or answers without generating.
const usageRows = [
  ['--print', 'nothing'], ['--set', 'edtgaodu'], ['--set', 'unknown=1'], ['--set', 'chkxiandai=2'],
  ['--box-code'], ['--print', 'box', '--box-code', 'x'], ['extra'], ['--bogus'], ['--help'], ['--version'],
  ['--print', 'wrapped-hotwords', '--set', 'chkxiandai=1'],
];

// Settings files on standard input: whole ones, and every kind of refusal. The modern file names an
// https address, which neither layout's rule changes: pelmora-gen prints the settings with the rule
// applied, while the page saves the fields as they are.
const settingsFileRows = [
  '{}', '{"edtdizhi":"https://pelmora.taobao.com","edtgaodu":"50","chkxiandai":"1"}', '{"edtreci":"a|b","mmozidingyi":"x\\r\\ny"}',
  '', '{', '[]', '"text"', '{"edtgaodu":50}', '{"edtgaodu":null}', '{"nosuch":"1"}',
  '{"chkxiandai":"yes"}', '{"edtgaodu":"1\\u0000"}', '{"edtgaodu":"35"} trailing', '\uFEFF{}',
];

function assertSameRun(args, input = '') {
  const native = nativeRun(args, input);
  const page = call('runGenerator', JSON.stringify(args), input);
  assert.deepEqual(page, native, `pelmora-gen ${JSON.stringify(args)} with ${JSON.stringify(input)}`);
}

test('every output of every settings row is the native bytes', () => {
  for (const settings of settingsRows) {
    for (const what of whats) {
      if (what === 'wrapped-hotwords' && settings.chkxiandai === '1') continue;
      assertSameRun([...set(settings), '--print', what]);
    }
  }
});

test('invalid whole numbers fail with the native status and message', () => {
  for (const settings of invalidNumberRows) {
    for (const what of ['box', 'combined']) assertSameRun([...set(settings), '--print', what]);
  }
});

test('bad usage is refused as natively', () => {
  for (const args of usageRows) assertSameRun(args);
});

test('settings files are taken or refused as natively', () => {
  for (const input of settingsFileRows) {
    for (const what of ['box', 'settings']) assertSameRun(['--settings', '-', '--print', what], input);
  }
});

// The page's own calls: the preview, the exports and the settings files, against the native texts.
const withoutPrefix = (err) => err.replace(/^pelmora-gen: /, '').split('\n')[0];
const sentence = (message) => (message.at(-1) > '.' ? `${message}.` : message);

test('the preview gives the native search box code, page and rewritten address', () => {
  for (const row of settingsRows) {
    const settings = { ...call('defaults'), ...row };
    const session = new module.PageSession();
    const made = ask('preview', [JSON.stringify(settings)], session);
    assert.equal(made.searchBoxCode, nativeRun([...set(row), '--print', 'box']).out);
    assert.equal(made.page, nativeRun([...set(row), '--print', 'preview']).out);
    assert.equal(made.settings.edtdizhi, JSON.parse(nativeRun([...set(row), '--print', 'settings']).out).edtdizhi);
    // The window's texts of the warnings pelmora-gen gives in English, one for one.
    const nativeWarnings = nativeRun([...set(row), '--print', 'box']).err.split('\n')
      .filter((line) => line.startsWith('pelmora-gen: warning: '));
    assert.equal(made.warnings.length, nativeWarnings.length);
    assert.equal(ask('exportSearchBox', [JSON.stringify(settings)], session).code, made.searchBoxCode);
    const combined = ask('exportCombined', [JSON.stringify(settings)], session);
    assert.equal(combined.code, nativeRun([...set(row), '--print', 'combined']).out);
  }
});

test('the preview names what the code will not show as the settings say, in the window\'s words', () => {
  const made = ask('preview', [JSON.stringify({ ...call('defaults'), ...modern, cbbxiankuan: '20', edtdingbianju: '-3' })]);
  assert.ok(made.warnings.includes('边线宽 20 px 超过搜索框高度 35 px 的一半：文本框和按钮会比搜索框高度更高'), made.warnings);
  assert.ok(made.warnings.includes('顶边距 -3 px 是负数：搜索框的上部在横幅外，会被裁掉'), made.warnings);
});

test('an invalid number is the window\'s error text; one only the page reads leaves the rest made', () => {
  const defaults = call('defaults');
  assert.deepEqual(ask('preview', [JSON.stringify({ ...defaults, edtwenbenkuan: 'x' })]),
    { error: "'x' is not a valid integer value." });
  // The classic page alone reads the height as a number, the modern one the banner width.
  for (const row of [{ edtgaodu: 'x' }, { ...modern, edtzidingyikuan: 'w' }]) {
    const made = ask('preview', [JSON.stringify({ ...defaults, ...row })]);
    assert.equal(made.error, `'${Object.values(row).at(-1)}' is not a valid integer value.`);
    assert.equal(made.page, undefined);
    assert.equal(made.searchBoxCode, nativeRun([...set(row), '--print', 'box']).out);
  }
  const session = new module.PageSession();
  ask('preview', [JSON.stringify(defaults)], session);
  assert.equal(ask('exportCombined', [JSON.stringify({ ...defaults, edtdingbianju: '1.5' })], session).error,
    "'1.5' is not a valid integer value.");
});

test('the exports ask for a preview first: before any, and after the layout was switched', () => {
  const defaults = call('defaults');
  const previewFirst = call('texts').previewFirst;
  const session = new module.PageSession();
  for (const name of ['exportSearchBox', 'exportCombined'])
    assert.deepEqual(ask(name, [JSON.stringify(defaults)], session), { previewFirst });
  const made = ask('preview', [JSON.stringify(defaults)], session);
  assert.equal(ask('exportSearchBox', [JSON.stringify({ ...defaults, edtguanjianzi: 'typed since' })], session).code,
    made.searchBoxCode);
  for (const name of ['exportSearchBox', 'exportCombined'])
    assert.deepEqual(ask(name, [JSON.stringify({ ...defaults, ...modern })], session), { previewFirst });
});

test('settings files open and save with the native checks and bytes', () => {
  for (const input of settingsFileRows) {
    const native = nativeRun(['--settings', '-', '--print', 'settings'], input);
    const opened = call('openSettingsFile', input, 'standard input');
    if (native.status === 0) {
      assert.equal(opened.error, undefined, input);
      assert.equal(call('saveSettingsFile', JSON.stringify(opened.settings)).text, native.out);
    } else {
      assert.deepEqual(opened, { error: sentence(withoutPrefix(native.err)) }, input);
    }
  }
});

test('a settings file one byte too long is refused as natively, and one of the greatest size opens', () => {
  assert.equal(module.mostSettingsFileBytes, 16 * 1024 * 1024);
  const tooLong = `{}${' '.repeat(16 * 1024 * 1024 - 1)}`;
  const native = nativeRun(['--settings', '-', '--print', 'settings'], tooLong);
  assert.equal(native.status, 1);
  assert.deepEqual(call('openSettingsFile', tooLong, 'standard input'), { error: sentence(withoutPrefix(native.err)) });
  const greatest = `{"edtreci": "a"}${' '.repeat(16 * 1024 * 1024 - 16)}`;
  assert.equal(call('openSettingsFile', greatest, 'standard input').settings.edtreci, 'a');
});

test('a settings file cut short quotes no more of it than an excerpt, as natively', () => {
  const cutShort = `{"mmozidingyi": "${'x'.repeat(1 << 20)}`;
  const native = nativeRun(['--settings', '-', '--print', 'settings'], cutShort);
  const opened = call('openSettingsFile', cutShort, 'standard input');
  assert.deepEqual(opened, { error: sentence(withoutPrefix(native.err)) });
  assert.ok(opened.error.length < 300, opened.error);
});

test('a settings file\'s bytes that are not UTF-8 are refused as natively, naming the setting', () => {
  const bytes = Buffer.concat([Buffer.from('{"edtguanjianzi":"'), Buffer.from([0xff, 0xfe]), Buffer.from('"}')]);
  const native = nativeRun(['--settings', '-', '--print', 'settings'], bytes);
  assert.notEqual(native.status, 0);
  assert.deepEqual(call('openSettingsFile', new Uint8Array(bytes), 'standard input'),
    { error: sentence(withoutPrefix(native.err)) });
});

// 从代码读入…: what the page reads from a code, against what pelmora-gen reads from it.
const warningLines = (err) => err.split('\n').filter((line) => line.startsWith('pelmora-gen: warning: '));

test('a code gives the settings pelmora-gen reads from it, and a warning for each of its warnings', () => {
  const defaults = call('defaults');
  for (const row of settingsRows) {
    for (const what of ['box', 'combined']) {
      const code = nativeRun([...set(row), '--print', what]).out;
      const native = nativeRun(['--from-code', '-', '--print', 'settings'], code);
      assert.equal(native.status, 0, native.err);
      const read = call('readCode', code, JSON.stringify(defaults));
      assert.equal(read.error, undefined, `${what} of ${JSON.stringify(row)}`);
      assert.deepEqual(read.settings, JSON.parse(native.out), `${what} of ${JSON.stringify(row)}`);
      assert.equal(read.warnings.length, warningLines(native.err).length, `${what} of ${JSON.stringify(row)}`);
    }
  }
});

test('a code is read over the fields given: a search box code alone keeps the banner\'s', () => {
  const typed = { ...call('defaults'), mmozidingyi: '<p>横幅</p>', edtzidingyigao: '200', edtanniuwenzi: '找' };
  const settings = { edtanniuwenzi: '搜一下', edtguanjianzi: '宝贝 "新款"', mmozidingyi: '<img src="b.png">' };
  const box = call('readCode', nativeRun([...set(settings), '--print', 'box']).out, JSON.stringify(typed));
  assert.equal(box.settings.edtanniuwenzi, '搜一下');
  assert.equal(box.settings.edtguanjianzi, '宝贝 "新款"');
  assert.equal(box.settings.mmozidingyi, '<p>横幅</p>');
  assert.equal(box.settings.edtzidingyigao, '200');
  assert.ok(box.warnings.includes('默认关键字含有双引号，经典排版中它会提前结束所在的属性：按代码的字节读取，浏览器只读到引号为止'),
    box.warnings);
  assert.ok(box.warnings.includes('只有搜索框代码，没有横幅：自定义代码保持原来的设置'), box.warnings);
  const combined = call('readCode', nativeRun([...set(settings), '--print', 'combined']).out, JSON.stringify(typed));
  assert.equal(combined.settings.mmozidingyi, '<img src="b.png">');
  assert.equal(combined.settings.edtzidingyigao, '150');
});

test('a code that is not read gives the window\'s Chinese error and no settings', () => {
  const rows = [
    ['<p>店铺公告</p><form action="x"><input name="keyword"></form>', '代码中没有本程序生成的搜索框.'],
    ['', '代码中没有本程序生成的搜索框.'],
    [new Uint8Array([0x3c, 0x70, 0x3e, 0xc3, 0x28]), '代码不是 UTF-8 文本（第 3 个字节起）：请先把它存成 UTF-8.'],
    [new Uint8Array([0x3c, 0x70, 0x3e, 0x61, 0x00, 0x62]), '代码的第 4 个字节是 NUL：它不是文本.'],
  ];
  for (const [code, error] of rows) {
    assert.notEqual(nativeRun(['--from-code', '-', '--print', 'settings'], Buffer.from(code)).status, 0);
    assert.deepEqual(call('readCode', code, JSON.stringify(call('defaults'))), { error });
  }
});
