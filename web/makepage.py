#!/usr/bin/env python3
"""Makes pelmora.html: the window's panel and menu, read from its form file, with the page's style,
script and WebAssembly module, all inline in one file."""

import argparse
import os
import html
import re
import xml.etree.ElementTree as ElementTree


def attribute(text):
    return html.escape(text, quote=True)


def geometry(widget):
    rect = widget.find("property[@name='geometry']/rect")
    return tuple(int(rect.find(side).text) for side in ("x", "y", "width", "height"))


def placed(widget):
    x, y, width, height = geometry(widget)
    return f'style="left:{x}px;top:{y}px;width:{width}px;height:{height}px"'


def text_property(widget, name):
    found = widget.find(f"property[@name='{name}']/string")
    return found.text or "" if found is not None else ""


def bool_property(widget, name):
    found = widget.find(f"property[@name='{name}']/bool")
    return found is not None and found.text == "true"


def hint(widget):
    tip = text_property(widget, "toolTip")
    return f' title="{attribute(tip)}"' if tip else ""


def caption_and_key(text):
    """A caption without its mnemonic marker, and the key the marker names ("设置(&S)": S)."""
    key = re.search(r"&([^&])", text)
    caption = re.sub(r"&([^&])", r"\1", text).replace("&&", "&").strip()
    return caption, key.group(1).lower() if key else None


def control(widget, tab_index):
    kind, name = widget.get("class"), widget.get("name")
    common = f'id="{name}" name="{name}"{hint(widget)} {placed(widget)}'
    order = f' tabindex="{tab_index[name]}"' if name in tab_index else ""
    if kind == "QLabel":
        buddy = widget.find("property[@name='buddy']/cstring")
        target = f' for="{buddy.text}"' if buddy is not None else ""
        return f'<label id="{name}"{target} {placed(widget)}>{html.escape(text_property(widget, "text"))}</label>'
    if kind == "QLineEdit":
        return f'<input type="text" {common}{order} autocomplete="off" spellcheck="false">'
    if kind == "QComboBox":
        choices = "".join(f'<option value="{attribute(item.find("property/string").text)}">'
                          for item in widget.findall("item"))
        return (f'<input type="text" {common}{order} list="{name}-choices" autocomplete="off">'
                f'<datalist id="{name}-choices">{choices}</datalist>')
    if kind == "QPlainTextEdit":
        return f'<textarea {common}{order} wrap="off" spellcheck="false"></textarea>'
    if kind == "QPushButton":
        return f'<button type="button" {common}{order}>{html.escape(text_property(widget, "text"))}</button>'
    if kind == "QCheckBox":
        return (f'<label class="check" {placed(widget)}{hint(widget)}><input type="checkbox" id="{name}" '
                f'name="{name}"{order}>{html.escape(text_property(widget, "text"))}</label>')
    raise SystemExit(f"makepage.py: no page control for {kind} {name}")


def group(box, tab_index):
    name = box.get("name")
    title = text_property(box, "title")
    children = "\n".join(control(widget, tab_index) for widget in box.findall("widget"))
    return (f'<div class="group" role="group" id="{name}" aria-labelledby="{name}-title" {placed(box)}>'
            f'<span class="title" id="{name}-title">{html.escape(title)}</span>\n{children}\n</div>')


def panel(form):
    tab_index = {stop.text: index + 1 for index, stop in enumerate(form.findall("tabstops/tabstop"))}
    frame = form.find(".//widget[@name='pnl1']")
    height = int(frame.find("property[@name='minimumSize']/size/height").text)
    groups = "\n".join(group(box, tab_index) for box in frame.findall("widget[@class='QGroupBox']"))
    return f'<div id="pnl1" style="height:{height}px">\n{groups}\n</div>'


def menu_item(window, name):
    action = window.find(f"action[@name='{name}']")
    caption, key = caption_and_key(text_property(action, "text"))
    shortcut = text_property(action, "shortcut")
    keys = f' data-shortcut="{shortcut}" aria-keyshortcuts="{shortcut.replace("Ctrl", "Control")}"' if shortcut else ""
    shown = f'<span class="shortcut">{shortcut}</span>' if shortcut else ""
    access = f' accesskey="{key}"' if key else ""
    # A checkable action is a menu item that is checked or not.
    role = ' role="menuitem"'
    if bool_property(action, "checkable"):
        role = f' role="menuitemcheckbox" aria-checked="{str(bool_property(action, "checked")).lower()}"'
    return f'<button type="button"{role} id="{name}"{access}{keys}{hint(action)}>{html.escape(caption)}{shown}</button>'


def menu_bar(window):
    bar = window.find("widget[@class='QMenuBar']")
    entries = []
    for entry in bar.findall("addaction"):
        name = entry.get("name")
        submenu = bar.find(f"widget[@name='{name}']")
        if submenu is None:
            entries.append(menu_item(window, name))
            continue
        caption, key = caption_and_key(text_property(submenu, "title"))
        items = "\n".join('<hr role="separator">' if item.get("name") == "separator" else menu_item(window, item.get("name"))
                          for item in submenu.findall("addaction"))
        entries.append(f'<div class="submenu"><button type="button" role="menuitem" id="{name}" accesskey="{key}" '
                       f'aria-haspopup="menu" aria-expanded="false" aria-controls="{name}-items">{html.escape(caption)}</button>'
                       f'<div role="menu" id="{name}-items" hidden>\n{items}\n</div></div>')
    return f'<nav id="{bar.get("name")}" role="menubar">\n' + "\n".join(entries) + "\n</nav>"


def inline_script(text):
    # The script ends at the first "</script" whatever the JavaScript means there.
    return text.replace("</script", "<\\/script")


def main():
    arguments = argparse.ArgumentParser(description=__doc__)
    for option in ("form", "template", "style", "script", "module", "output"):
        arguments.add_argument(f"--{option}", required=True)
    options = arguments.parse_args()

    form = ElementTree.parse(options.form).getroot()
    window = form.find("widget")
    title = text_property(window, "windowTitle")

    def read(path):
        with open(path, encoding="utf-8") as file:
            return file.read()

    page = read(options.template)
    for marker, value in (("@TITLE@", html.escape(title)),
                          ("@MENU@", menu_bar(window)),
                          ("@PANEL@", panel(form)),
                          ("@STYLE@", read(options.style)),
                          ("@MODULE@", inline_script(read(options.module))),
                          ("@SCRIPT@", inline_script(read(options.script)))):
        if marker not in page:
            raise SystemExit(f"makepage.py: {options.template} has no {marker}")
        page = page.replace(marker, value, 1)
    temporary = options.output + ".part"
    with open(temporary, "w", encoding="utf-8", newline="\n") as file:
        file.write(page)
    os.replace(temporary, options.output)


if __name__ == "__main__":
    main()
