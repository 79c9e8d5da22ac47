#include "pastedlayout.h"

#include <QJsonArray>

namespace pelmora::e2e {

namespace {

const QString kMeasure = QStringLiteral(R"((root = document.body) => {
    const form = root.querySelector('form');
    if (!form) return {error: 'no form in the page'};
    // The banner block is the form's nearest ancestor that hides its overflow: a shop page may
    // wrap the pasted code in elements of its own.
    let banner = form.parentElement;
    while (banner && !/overflow:\s*hidden/.test(banner.getAttribute('style') || '')) banner = banner.parentElement;
    const origin = (banner || form).getBoundingClientRect();
    const relative = (r) => ({left: r.left - origin.left, top: r.top - origin.top, width: r.width, height: r.height});
    const sides = (s, name) => ['Top', 'Right', 'Bottom', 'Left'].map(side => s[name.replace('*', side)]);
    const seenAtCentre = (element) => {
        const r = element.getBoundingClientRect();
        return element.contains(document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    const laidOut = (element) => {
        const s = getComputedStyle(element);
        return {box: relative(element.getBoundingClientRect()), boxSizing: s.boxSizing,
                borderWidths: sides(s, 'border*Width').map(parseFloat), borderColors: sides(s, 'border*Color'),
                borderStyles: sides(s, 'border*Style'), paddings: sides(s, 'padding*').map(parseFloat),
                margins: sides(s, 'margin*').map(parseFloat),
                color: s.color, backgroundColor: s.backgroundColor, backgroundImage: s.backgroundImage,
                backgroundRepeat: s.backgroundRepeat, fontWeight: s.fontWeight, fontSize: parseFloat(s.fontSize),
                textIndent: parseFloat(s.textIndent), textAlign: s.textAlign, direction: s.direction,
                textDecorationLine: s.textDecorationLine, position: s.position, overflow: s.overflow,
                whiteSpace: s.whiteSpace, letterSpacing: s.letterSpacing, wordSpacing: s.wordSpacing,
                seenAtCentre: seenAtCentre(element)};
    };
    const input = form.querySelector('input[name="keyword"]');
    const button = form.querySelector('input[type="submit"]');
    const hotWords = form.nextElementSibling;
    if (!input || !button || !hotWords) return {error: 'the form lacks its controls or the hot-words line'};
    const hasText = (node) => node.data.trim() ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP;
    const walker = document.createTreeWalker(hotWords, NodeFilter.SHOW_TEXT, {acceptNode: hasText});
    const firstText = walker.nextNode();
    let firstCharacter = {left: 0, top: 0, width: 0, height: 0};
    if (firstText) {
        const range = document.createRange();
        const start = firstText.data.search(/\S/);
        range.setStart(firstText, start);
        range.setEnd(firstText, start + 1);
        firstCharacter = relative(range.getBoundingClientRect());
    }
    const image = banner && banner.querySelector('img');
    let imageLineHeight = 0;
    if (image) {
        const probe = document.createElement('div');
        probe.appendChild(image.cloneNode());
        // Beside the code measured, so that only its box is laid out again.
        (root === document.body ? root : root.parentElement).appendChild(probe);
        imageLineHeight = probe.getBoundingClientRect().height;
        probe.remove();
    }
    // Each element as its tag, its attributes' names in order and its children: what the parser
    // made of the page.
    const tree = (e) => e.tagName.toLowerCase() +
        (e.attributes.length ? '[' + Array.from(e.attributes, (a) => a.name).sort().join(',') + ']' : '') +
        (e.children.length ? '(' + Array.from(e.children, tree).join(',') + ')' : '');
    const ownText = Array.from(hotWords.childNodes, (n) => n.nodeType === Node.TEXT_NODE ? n.data : '').join('');
    return {compatMode: document.compatMode, pageAddress: location.href, inBanner: !!banner,
            bodyTree: tree(root), hotWordsOwnText: ownText,
            inputValue: input.value,
            banner: laidOut(banner || form), block: laidOut(form.parentElement), form: laidOut(form),
            input: laidOut(input), button: laidOut(button), hotWordsLine: laidOut(hotWords),
            formAction: form.action, formMethod: form.method, formTarget: form.target,
            formEntries: Array.from(new FormData(form), ([name, value]) => [name, String(value)]),
            inputType: input.type, inputName: input.name,
            buttonType: button.type, buttonName: button.name, buttonValue: button.value,
            hotWordsText: hotWords.textContent, hotWordsFirstCharacter: firstCharacter,
            links: Array.from(hotWords.querySelectorAll('a'), (a) => ({text: a.textContent, href: a.href,
                                                                       target: a.target, element: laidOut(a)})),
            imageLineHeight, devicePixelRatio: window.devicePixelRatio};
})");

Rect rect(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    return Rect{o["left"].toDouble(), o["top"].toDouble(), o["width"].toDouble(), o["height"].toDouble()};
}

std::array<double, 4> numbers(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    return {a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble()};
}

std::array<QString, 4> texts(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    return {a[0].toString(), a[1].toString(), a[2].toString(), a[3].toString()};
}

LaidOutElement laidOut(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    return LaidOutElement{.box = rect(o["box"]),
                          .boxSizing = o["boxSizing"].toString(),
                          .borderWidths = numbers(o["borderWidths"]),
                          .borderColors = texts(o["borderColors"]),
                          .borderStyles = texts(o["borderStyles"]),
                          .paddings = numbers(o["paddings"]),
                          .margins = numbers(o["margins"]),
                          .color = o["color"].toString(),
                          .backgroundColor = o["backgroundColor"].toString(),
                          .backgroundImage = o["backgroundImage"].toString(),
                          .backgroundRepeat = o["backgroundRepeat"].toString(),
                          .fontWeight = o["fontWeight"].toString(),
                          .fontSize = o["fontSize"].toDouble(),
                          .textIndent = o["textIndent"].toDouble(),
                          .textAlign = o["textAlign"].toString(),
                          .direction = o["direction"].toString(),
                          .textDecorationLine = o["textDecorationLine"].toString(),
                          .position = o["position"].toString(),
                          .overflow = o["overflow"].toString(),
                          .whiteSpace = o["whiteSpace"].toString(),
                          .letterSpacing = o["letterSpacing"].toString(),
                          .wordSpacing = o["wordSpacing"].toString(),
                          .seenAtCentre = o["seenAtCentre"].toBool()};
}

}  // namespace

QString PastedLayout::measureFunction() { return kMeasure; }

PastedLayout PastedLayout::fromFigures(const QJsonObject& o) {
    PastedLayout layout;
    layout.error = o["error"].toString();
    if (!layout.error.isEmpty()) return layout;
    layout.compatMode = o["compatMode"].toString();
    layout.pageAddress = o["pageAddress"].toString();
    layout.inBanner = o["inBanner"].toBool();
    layout.banner = laidOut(o["banner"]);
    layout.block = laidOut(o["block"]);
    layout.form = laidOut(o["form"]);
    layout.input = laidOut(o["input"]);
    layout.button = laidOut(o["button"]);
    layout.hotWordsLine = laidOut(o["hotWordsLine"]);
    layout.formAction = o["formAction"].toString();
    layout.formMethod = o["formMethod"].toString();
    layout.formTarget = o["formTarget"].toString();
    for (const QJsonValue entry : o["formEntries"].toArray())
        layout.formEntries.append({entry[0].toString(), entry[1].toString()});
    layout.inputType = o["inputType"].toString();
    layout.inputName = o["inputName"].toString();
    layout.buttonType = o["buttonType"].toString();
    layout.buttonName = o["buttonName"].toString();
    layout.buttonValue = o["buttonValue"].toString();
    layout.hotWordsText = o["hotWordsText"].toString();
    layout.hotWordsOwnText = o["hotWordsOwnText"].toString();
    layout.bodyTree = o["bodyTree"].toString();
    layout.inputValue = o["inputValue"].toString();
    layout.hotWordsFirstCharacter = rect(o["hotWordsFirstCharacter"]);
    for (const QJsonValue link : o["links"].toArray())
        layout.links.append(LaidOutLink{link["text"].toString(), link["href"].toString(), link["target"].toString(),
                                        laidOut(link["element"])});
    layout.imageLineHeight = o["imageLineHeight"].toDouble();
    layout.devicePixelRatio = o["devicePixelRatio"].toDouble();
    return layout;
}

}  // namespace pelmora::e2e
