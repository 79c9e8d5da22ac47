'use strict';
// The page's handlers. Every text they show or copy comes from the code generation's module, whose
// editing session keeps the last preview and decides the exports; they read and fill the fields
// and talk to the browser.
(async () => {
  const module = await createPelmoraModule();
  const call = (name, ...args) => JSON.parse(module[name](...args));
  const session = new module.PageSession();
  const ask = (name, ...args) => JSON.parse(session[name](...args));
  const texts = call('texts');
  const defaults = call('defaults');
  const settingNames = Object.keys(defaults);
  const storageKey = 'pelmora.fields';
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

  let fileInUse = null;  // the name later saves download under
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

  function remember() {
    try {
      localStorage.setItem(storageKey, JSON.stringify(readFields()));
    } catch {
      // A browser that keeps nothing for this page: the fields last as long as the page.
    }
  }

  function rememberedSettings() {
    let stored = null;
    try {
      stored = localStorage.getItem(storageKey);
    } catch {
      return defaults;
    }
    if (stored === null) return defaults;
    const opened = call('openSettingsFile', stored, 'the browser storage');
    return opened.settings ?? defaults;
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
      if (made.settings.edtdizhi !== typed.edtdizhi) byId('edtdizhi').value = made.settings.edtdizhi;
      remember();
    }
    if (made.page !== undefined) {
      showPreview(made.page);
      showWarnings(made.warnings);
    }
    if (made.error) showError(made.error);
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

  // The whole file is read and checked before the first field changes; of a file too large to be a
  // settings file, no more is read than it takes to tell.
  async function openSettingsFile(file) {
    const bytes = new Uint8Array(await file.slice(0, module.mostSettingsFileBytes + 1).arrayBuffer());
    const opened = call('openSettingsFile', bytes, `"${file.name}"`);
    if (opened.error) return showError(opened.error);
    fillFields(opened.settings);
    fileInUse = file.name;
    remember();
  }

  function saveSettingsFile(name) {
    const saved = call('saveSettingsFile', JSON.stringify(readFields()));
    if (saved.error) return showError(saved.error);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([saved.text], { type: 'application/json' }));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    fileInUse = name;
  }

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
    remember();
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
    remember();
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
    Ndakai: () => { fileInput.value = ''; fileInput.click(); },
    Nbaocun: () => saveSettingsFile(fileInUse ?? defaultFileName),
    Nlingcun: () => saveSettingsFile(defaultFileName),
    Ndaima: openCodeDialog,
    Nhuifu: () => { fillFields(defaults); remember(); },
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

  byId('pnl1').addEventListener('input', remember);
  byId('pnl1').addEventListener('change', remember);

  fillFields(rememberedSettings());
  document.body.dataset.ready = 'true';
  performance.mark('pelmora-ready');
})().catch((error) => {
  const notice = document.getElementById('notice');
  notice.textContent = String(error?.message ?? error);
  notice.classList.add('error');
});
