'use strict';
// The page's handlers. Every text they show or copy that the window shows too comes from the code
// generation's module, whose editing session keeps the last preview and decides the exports; they
// read and fill the fields and talk to the browser. The page's own texts, about what the browser
// keeps and how it saves files, are with the handlers that show them.
(async () => {
  const module = await createPelmoraModule();
  const call = (name, ...args) => JSON.parse(module[name](...args));
  const session = new module.PageSession();
  const ask = (name, ...args) => JSON.parse(session[name](...args));
  const texts = call('texts');
  const defaults = call('defaults');
  const settingNames = Object.keys(defaults);
  const defaultFileName = 'pelmora.json';
  const errorCaption = 'Pelmora';
  // The colour fields and the colour each one is painted with before its first pick, as the window does.
  const colorFields = Object.fromEntries(call('settingTable')
    .filter((setting) => setting.kind === 'colour').map((setting) => [setting.name, setting.startColour]));
  const checked = '1';
  const unchecked = '0';

  const byId = (id) => document.getElementById(id);
  const notice = byId('notice');
  const frame = byId('wb1');
  const picker = byId('dlgColor1');
  const fileInput = byId('settingsfile');
  const settingsMenu = byId('mmshezhi');
  const settingsItems = byId('mmshezhi-items');

  let lastPickedColor = '#FFFFFF';
  let noticeTimer = 0;
  let shownPage = null;  // the object URL the preview frame shows

  // Multi-line texts hold CR LF line breaks, as the window's settings do; a text area gives LF.
  function readFields() {
    const settings = {};
    for (const name of settingNames) {
      const field = byId(name);
      if (field.type === 'checkbox') settings[name] = field.checked ? checked : unchecked;
      else if (field.tagName === 'TEXTAREA') settings[name] = field.value.replace(/\r\n|[\r\n\u2028\u2029]/g, '\r\n');
      else settings[name] = field.value;
    }
    return settings;
  }

  function fillFields(settings) {
    for (const name of settingNames) {
      const field = byId(name);
      if (field.type === 'checkbox') field.checked = settings[name] === checked;
      else field.value = settings[name];
    }
  }

  function show(text, { caption = texts.caption, error = false } = {}) {
    clearTimeout(noticeTimer);
    notice.textContent = text;
    notice.title = caption;
    notice.classList.toggle('error', error);
    noticeTimer = setTimeout(() => { notice.textContent = ''; }, error ? 12000 : 6000);
  }
  const showError = (text) => show(text, { caption: errorCaption, error: true });

  function showWarnings(warnings) {
    const list = byId('warnings');
    list.replaceChildren(...warnings.map((warning) => {
      const item = document.createElement('li');
      item.textContent = warning;
      return item;
    }));
    list.hidden = warnings.length === 0;
  }

  async function copyToClipboard(text) {
    try {
      await navigator.clipboard.writeText(text);
      return;
    } catch {
      // Without the asynchronous clipboard (an older browser, a page from disk in some), the
      // selection of a text area is copied as the window copies its buffer.
    }
    const buffer = document.createElement('textarea');
    buffer.value = text;
    buffer.style.position = 'fixed';
    buffer.style.opacity = '0';
    document.body.append(buffer);
    buffer.select();
    document.execCommand('copy');
    buffer.remove();
  }

  // The preview is a document of its own, parsed by its own DOCTYPE as the window and a shop page
  // parse it: the classic layout's page has none and is made for quirks mode, which a srcdoc
  // document never is.
  function showPreview(page) {
    const previous = shownPage;
    shownPage = URL.createObjectURL(new Blob([page], { type: 'text/html;charset=utf-8' }));
    frame.src = shownPage;
    if (previous) URL.revokeObjectURL(previous);
  }

  function btntiaoshiClick() {
    const typed = readFields();
    const made = ask('preview', JSON.stringify(typed));
    if (made.settings) {
      if (made.settings.edtdizhi !== typed.edtdizhi) {
        byId('edtdizhi').value = made.settings.edtdizhi;
        storeChanged();
      }
    }
    // The address written back is no edit to preview again.
    clearTimeout(livePreviewTimer);
    livePreviewed = JSON.stringify(readFields());
    if (made.page !== undefined) {
      showPreview(made.page);
      showWarnings(made.warnings);
    }
    if (made.error) showError(made.error);
  }

  // Live preview: each edit previews once typing pauses, a check box, a colour picked or a file
  // opened at once; the first edit replaces the start page. Nothing pops up: a number that is no
  // whole number keeps the preview shown and says so among the warnings; the shop address is
  // rewritten for the preview only.
  const livePreviewItem = byId('Nshishiyulan');
  const livePreviewPauseMs = 150;
  let livePreviewTimer = 0;
  let livePreviewed = null;  // the fields last previewed, as sent
  let readNotes = [];  // what reading a code said, shown with the preview that follows it
  const livePreviewOn = () => livePreviewItem.getAttribute('aria-checked') === 'true';

  function scheduleLivePreview(delayMs) {
    if (!livePreviewOn()) return;
    clearTimeout(livePreviewTimer);
    livePreviewTimer = setTimeout(handled(showLivePreview), delayMs);
  }

  function showLivePreview() {
    const notes = readNotes;
    readNotes = [];
    const typed = JSON.stringify(readFields());
    if (typed === livePreviewed) return;
    livePreviewed = typed;
    const made = ask('livePreview', typed);
    if (made.error) return showError(made.error);
    if (made.problem) return showWarnings([...notes, made.problem]);
    showPreview(made.page);
    showWarnings([...notes, ...made.warnings]);
  }

  function toggleLivePreview() {
    const on = !livePreviewOn();
    livePreviewItem.setAttribute('aria-checked', String(on));
    clearTimeout(livePreviewTimer);
    if (!on) return;
    livePreviewed = null;
    scheduleLivePreview(0);
  }

  // Copies what the export gives; where the user must preview first, says so instead.
  async function copyExport(exported, copied) {
    if (exported.error) return showError(exported.error);
    if (exported.previewFirst) return show(exported.previewFirst);
    await copyToClipboard(exported.code);
    show(copied);
  }

  const btnpelmoraClick = () => copyExport(ask('exportSearchBox', JSON.stringify(readFields())), texts.boxCopied);
  const btntiquClick = () => copyExport(ask('exportCombined', JSON.stringify(readFields())), texts.combinedCopied);

  function contrastingTextColor(hex) {
    const [red, green, blue] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
    return (299 * red + 587 * green + 114 * blue) / 1000 >= 128 ? '#000000' : '#FFFFFF';
  }

  function paintColorField(field, color) {
    field.style.backgroundColor = color;
    field.style.color = contrastingTextColor(color);
  }

  let pickingFor = null;
  function openColorPicker(field) {
    pickingFor = field;
    picker.value = lastPickedColor.toLowerCase();
    if (typeof picker.showPicker === 'function') {
      try {
        picker.showPicker();
        return;
      } catch {
        // A browser that refuses showPicker here still opens the picker on a click.
      }
    }
    picker.click();
  }

  picker.addEventListener('change', () => {
    if (!pickingFor) return;
    const color = picker.value.toUpperCase();
    lastPickedColor = color;
    pickingFor.value = color;
    paintColorField(pickingFor, color);
    storeChanged();
    scheduleLivePreview(0);
    pickingFor.focus();
  });

  // A colour field opens the picker on a left-button double-click, and on Enter or F4 for the keyboard.
  for (const [name, color] of Object.entries(colorFields)) {
    const field = byId(name);
    paintColorField(field, color);
    field.setAttribute('aria-description', field.title ? `${field.title}。${texts.pickColor}` : texts.pickColor);
    field.addEventListener('dblclick', (event) => { if (event.button === 0) openColorPicker(field); });
    field.addEventListener('keydown', (event) => {
      if (event.ctrlKey || event.altKey || event.shiftKey || event.metaKey) return;
      if (event.key !== 'Enter' && event.key !== 'F4') return;
      event.preventDefault();
      openColorPicker(field);
    });
  }

  // ---- The fields kept in the browser's storage ----
  // Each copy of the page keeps its own fields, under a key holding its path: two copies opened from
  // two folders, or served from two paths, keep two sets. The fields are written once the typing
  // pauses and when the page is hidden, not on every key. Nothing is lost without a word: a write
  // the browser refuses is said in the page, a stored text the page cannot read is kept aside under
  // a key of its own, and a change another tab stored is offered, not taken or overwritten unseen.
  const storageKey = `pelmora.fields ${location.pathname}`;
  const earlierStorageKey = 'pelmora.fields';  // one set for every copy, as earlier versions kept it
  const storeDelay = 300;
  const storageNotice = byId('storagenotice');
  const storageNoticeText = byId('storagenotice-text');
  const storageNoticeTake = byId('storagenotice-take');
  const storageTexts = {
    notStored: '浏览器没有保存刚填写的设置（它的存储空间已满，或不允许本网页保存数据），关闭或刷新网页后这些设置会丢失。'
      + '请用“设置”菜单中的“保存设置”把它们保存到文件，下次用“打开设置…”打开。',
    refused: (error, asideKey) => `浏览器中保存的设置无法使用，本网页以默认设置打开：${error}\n`
      + `原来保存的内容没有被覆盖，另存在浏览器存储的“${asideKey}”下。`,
    otherTab: '另一个标签页中的本工具保存了不同的设置。本页的设置没有改动。',
  };
  let storedText = null;  // what the storage holds under storageKey as far as this page knows
  let storeTimer = 0;
  let unstored = false;  // fields changed since the last write
  let keepStoredText = false;  // an unreadable stored text that could not be put aside
  let notStoredSaid = false;
  let offeredText = null;  // what another tab stored, until it is taken or the notice is closed

  function showStorageNotice(text, { offer = null } = {}) {
    storageNoticeText.textContent = text;
    offeredText = offer;
    storageNoticeTake.hidden = offer === null;
    storageNotice.hidden = false;
  }

  function closeStorageNotice() {
    storageNotice.hidden = true;
    offeredText = null;
  }

  function sayNotStored() {
    if (notStoredSaid) return;
    notStoredSaid = true;
    showStorageNotice(storageTexts.notStored);
  }

  function storeNow() {
    clearTimeout(storeTimer);
    if (!unstored) return;
    if (keepStoredText) return sayNotStored();
    const text = JSON.stringify(readFields());
    unstored = false;
    if (text === storedText) return;
    try {
      localStorage.setItem(storageKey, text);
    } catch {
      // Over the quota, or storage that is off: the fields last as long as the page, and the user
      // is told once how to keep them.
      unstored = true;
      sayNotStored();
      return;
    }
    storedText = text;
    if (notStoredSaid) {
      notStoredSaid = false;
      if (storageNoticeText.textContent === storageTexts.notStored) closeStorageNotice();
    }
  }

  function storeSoon() {
    unstored = true;
    clearTimeout(storeTimer);
    storeTimer = setTimeout(storeNow, storeDelay);
  }

  function storeChanged() {
    unstored = true;
    storeNow();
  }

  // A key no other text is kept under: the time it was put aside, and a number if that is taken.
  function asideKey() {
    const base = `pelmora.unreadable ${location.pathname} ${new Date().toISOString()}`;
    let key = base;
    for (let number = 2; localStorage.getItem(key) !== null; number += 1) key = `${base} ${number}`;
    return key;
  }

  // The settings the page opens with: its own stored ones, else those earlier versions kept for
  // every copy, else the defaults.
  function rememberedSettings() {
    let stored;
    let earlier;
    try {
      stored = localStorage.getItem(storageKey);
      earlier = stored === null ? localStorage.getItem(earlierStorageKey) : null;
    } catch {
      sayNotStored();
      return defaults;
    }
    if (stored === null) {
      const opened = earlier === null ? {} : call('openSettingsFile', earlier, 'the browser storage');
      return opened.settings ?? defaults;
    }
    const opened = call('openSettingsFile', stored, 'the browser storage');
    if (opened.settings) {
      storedText = stored;
      return opened.settings;
    }
    try {
      const aside = asideKey();
      localStorage.setItem(aside, stored);
      showStorageNotice(storageTexts.refused(opened.error, aside));
    } catch {
      // The text cannot be copied: it stays where it is and this page writes nothing over it.
      keepStoredText = true;
      notStoredSaid = true;
      showStorageNotice(`${storageTexts.refused(opened.error, storageKey)}\n${storageTexts.notStored}`);
    }
    return defaults;
  }

  function offerOtherTabsSettings(event) {
    if (event.storageArea !== localStorage || event.key !== storageKey || event.newValue === null) return;
    if (event.newValue === storedText) return;
    storedText = event.newValue;
    if (!call('openSettingsFile', event.newValue, 'the browser storage').settings) return;
    if (event.newValue === JSON.stringify(readFields())) return;
    showStorageNotice(storageTexts.otherTab, { offer: event.newValue });
  }

  function takeOfferedSettings() {
    const opened = call('openSettingsFile', offeredText, 'the browser storage');
    closeStorageNotice();
    if (opened.error) return showError(opened.error);
    fillFields(opened.settings);
    storeChanged();
    scheduleLivePreview(0);
  }

  byId('pnl1').addEventListener('input', storeSoon);
  byId('pnl1').addEventListener('change', storeSoon);
  window.addEventListener('pagehide', () => storeNow());
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') storeNow(); });
  window.addEventListener('storage', offerOtherTabsSettings);
  storageNoticeTake.addEventListener('click', () => takeOfferedSettings());
  byId('storagenotice-close').addEventListener('click', closeStorageNotice);

  // ---- Settings files ----
  // Where the browser lets the page write files (the File System Access API, in Chromium-based
  // browsers), 打开设置… keeps the file it opened and 保存设置 writes that file in place, whole or not
  // at all; 另存为… and a first 保存设置 ask for a file. Elsewhere the page can only download: both
  // ask for the name, given the opened file's, and say that the browser saves a new file. The
  // pickers are looked up on each use, so that a test can give the page a real file's handle.
  const settingsFileTypes = [{ description: '设置文件', accept: { 'application/json': ['.json'] } }];
  const saveNameDialog = byId('savename');
  const saveNameField = byId('savename-name');
  const fileTexts = {
    saved: (name) => `设置已保存到“${name}”。`,
    notWritable: (name) => `浏览器不允许本网页写入“${name}”，设置没有保存。请用“另存为…”另选一个文件。`,
  };
  let fileInUse = null;  // { name, handle }: the handle where the browser gave one to write into

  const canWriteFiles = () => typeof window.showOpenFilePicker === 'function' && typeof window.showSaveFilePicker === 'function';
  const cancelled = (error) => error?.name === 'AbortError';

  // The whole file is read and checked before the first field changes.
  async function openSettingsFile(file, handle = null) {
    // Of a file too large to be a settings file, no more is read than it takes to tell.
    const bytes = new Uint8Array(await file.slice(0, module.mostSettingsFileBytes + 1).arrayBuffer());
    const opened = call('openSettingsFile', bytes, `"${file.name}"`);
    if (opened.error) return showError(opened.error);
    fillFields(opened.settings);
    fileInUse = { name: file.name, handle };
    storeChanged();
    scheduleLivePreview(0);
  }

  async function chooseSettingsFile() {
    if (!canWriteFiles()) {
      fileInput.value = '';
      fileInput.click();
      return;
    }
    let handles;
    try {
      handles = await window.showOpenFilePicker({ types: settingsFileTypes });
    } catch (error) {
      if (cancelled(error)) return;
      throw error;
    }
    await openSettingsFile(await handles[0].getFile(), handles[0]);
  }

  // The stream writes a file of its own beside the file and puts it in the file's place on close:
  // a write that fails leaves the file as it was.
  async function writeWhole(handle, text) {
    if (typeof handle.queryPermission === 'function'
        && (await handle.queryPermission({ mode: 'readwrite' })) !== 'granted'
        && (await handle.requestPermission({ mode: 'readwrite' })) !== 'granted') {
      throw new Error(fileTexts.notWritable(handle.name));
    }
    const writable = await handle.createWritable();
    try {
      await writable.write(text);
      await writable.close();
    } catch (error) {
      await writable.abort().catch(() => {});
      throw error;
    }
  }

  async function saveIntoFile(text, askName) {
    let handle = askName ? null : fileInUse?.handle;
    if (!handle) {
      try {
        handle = await window.showSaveFilePicker({ suggestedName: fileInUse?.name ?? defaultFileName, types: settingsFileTypes });
      } catch (error) {
        if (cancelled(error)) return;
        throw error;
      }
    }
    await writeWhole(handle, text);
    fileInUse = { name: handle.name, handle };
    show(fileTexts.saved(handle.name));
  }

  // A name the download can take: no folder in it, and the settings files' extension.
  function downloadName(typed) {
    const name = typed.replace(/[\\/:*?"<>|\u0000-\u001f]/g, '_').trim();
    if (name === '' || name === '.json') return defaultFileName;
    return /\.json$/i.test(name) ? name : `${name}.json`;
  }

  function askDownloadName() {
    saveNameField.value = fileInUse?.name ?? defaultFileName;
    saveNameDialog.returnValue = '';
    saveNameDialog.showModal();
    const stem = saveNameField.value.replace(/\.json$/i, '').length;
    saveNameField.setSelectionRange(0, stem);
    return new Promise((resolve) => {
      saveNameDialog.addEventListener('close', () => {
        resolve(saveNameDialog.returnValue === 'save' ? downloadName(saveNameField.value) : null);
      }, { once: true });
    });
  }

  function download(text, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  async function saveSettingsFile({ askName }) {
    const saved = call('saveSettingsFile', JSON.stringify(readFields()));
    if (saved.error) return showError(saved.error);
    if (canWriteFiles()) return saveIntoFile(saved.text, askName);
    const name = await askDownloadName();
    if (name === null) return;
    download(saved.text, name);
    fileInUse = { name, handle: null };
  }

  // Every handler ends in the page: an unexpected failure is shown as the window shows it.
  const handled = (body) => async (...args) => {
    try {
      await body(...args);
    } catch (error) {
      showError(String(error?.message ?? error));
    }
  };

  function closeSettingsMenu() {
    settingsItems.hidden = true;
    settingsMenu.setAttribute('aria-expanded', 'false');
  }

  // "从代码读入…": a code pasted, or opened from a file, is read whole, starting from the fields, before
  // the first field changes. An opened file's own bytes are read while the text box shows them
  // unchanged, so that a file that is not UTF-8 text is told as such.
  const codeDialog = byId('dlgdaima');
  const codeBox = byId('mmodaima');
  const codeFileInput = byId('codefile');
  let openedCode = null;  // the file last opened into the text box: its bytes and the text shown for them

  function openCodeDialog() {
    codeBox.value = '';
    openedCode = null;
    codeDialog.showModal();
    codeBox.focus();
  }

  async function openCodeFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    codeBox.value = new TextDecoder().decode(bytes);
    openedCode = { bytes, shown: codeBox.value };
  }

  function readCodeClick() {
    const code = openedCode?.shown === codeBox.value ? openedCode.bytes : codeBox.value;
    const read = call('readCode', code, JSON.stringify(readFields()));
    if (read.error) return showError(read.error);
    fillFields(read.settings);
    showWarnings(read.warnings);
    storeChanged();
    readNotes = read.warnings;
    scheduleLivePreview(0);
    codeDialog.close();
  }

  byId('btndakai').addEventListener('click', () => { codeFileInput.value = ''; codeFileInput.click(); });
  byId('btnduru').addEventListener('click', handled(readCodeClick));
  byId('btnquxiao').addEventListener('click', () => codeDialog.close());
  codeFileInput.addEventListener('change', handled(async () => {
    if (codeFileInput.files.length > 0) await openCodeFile(codeFileInput.files[0]);
  }));
  // The page's shortcuts and settings file drops are the page's own, not the dialog's: a file
  // dropped on the dialog is a code.
  codeDialog.addEventListener('keydown', (event) => event.stopPropagation());
  codeDialog.addEventListener('drop', handled(async (event) => {
    event.stopPropagation();
    if (event.dataTransfer.files.length === 0) return;
    event.preventDefault();
    await openCodeFile(event.dataTransfer.files[0]);
  }));

  const actions = {
    btntiaoshi: btntiaoshiClick,
    btnpelmora: btnpelmoraClick,
    btntiqu: btntiquClick,
    N3: () => window.open(texts.announcementPage, '_blank', 'noopener'),
    // New versions and the video tutorials share one download page.
    N1: () => window.open(texts.downloadPage, '_blank', 'noopener'),
    N2: () => window.open(texts.downloadPage, '_blank', 'noopener'),
    Ndakai: chooseSettingsFile,
    Nbaocun: () => saveSettingsFile({ askName: false }),
    Nlingcun: () => saveSettingsFile({ askName: true }),
    Ndaima: openCodeDialog,
    Nhuifu: () => { fillFields(defaults); storeChanged(); scheduleLivePreview(0); },
    Nshishiyulan: toggleLivePreview,
  };
  for (const [id, action] of Object.entries(actions)) {
    byId(id).addEventListener('click', handled(async () => {
      closeSettingsMenu();
      await action();
    }));
  }

  settingsMenu.addEventListener('click', () => {
    const opening = settingsItems.hidden;
    settingsItems.hidden = !opening;
    settingsMenu.setAttribute('aria-expanded', String(opening));
    if (opening) settingsItems.querySelector('button').focus();
  });
  document.addEventListener('click', (event) => {
    if (!event.target.closest('.submenu')) closeSettingsMenu();
  });

  const shortcuts = [...document.querySelectorAll('[data-shortcut]')].map((item) => {
    const parts = item.dataset.shortcut.split('+');
    return { item, key: parts.at(-1).toLowerCase(), ctrl: parts.includes('Ctrl'), shift: parts.includes('Shift') };
  });
  document.addEventListener('keydown', (event) => {
    if (saveNameDialog.open) return;
    if (event.key === 'Escape') return closeSettingsMenu();
    const shortcut = shortcuts.find(({ key, ctrl, shift }) =>
      event.key.toLowerCase() === key && (event.ctrlKey || event.metaKey) === ctrl && event.shiftKey === shift);
    if (!shortcut) return;
    event.preventDefault();
    shortcut.item.click();
  });

  fileInput.addEventListener('change', handled(async () => {
    if (fileInput.files.length > 0) await openSettingsFile(fileInput.files[0]);
  }));
  document.addEventListener('dragover', (event) => {
    if (event.dataTransfer.types.includes('Files')) event.preventDefault();
  });
  document.addEventListener('drop', handled(async (event) => {
    if (event.dataTransfer.files.length === 0) return;
    event.preventDefault();
    await openSettingsFile(event.dataTransfer.files[0]);
  }));

  byId('pnl1').addEventListener('input', (event) => {
    scheduleLivePreview(event.target.type === 'checkbox' ? 0 : livePreviewPauseMs);
  });

  fillFields(rememberedSettings());
  document.body.dataset.ready = 'true';
  performance.mark('pelmora-ready');
})().catch((error) => {
  const notice = document.getElementById('notice');
  notice.textContent = String(error?.message ?? error);
  notice.classList.add('error');
});
