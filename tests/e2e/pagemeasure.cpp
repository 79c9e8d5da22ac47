#include "pagemeasure.h"

#include <QJsonArray>
#include <QWebEnginePage>

#include "browser.h"

namespace pelmora::e2e {

namespace {

// Finds the banner block (the body's first div), the positioning block (its first div), the
// form's controls and the hot-words line (after the form, inside the preview's wrapper).
const QString kFindParts = QStringLiteral(R"(
    const banner = document.body.querySelector('div');
    const block = banner && banner.querySelector('div');
    const form = block && block.querySelector('form');
    const input = form && form.querySelector('input[name="keyword"]');
    const button = form && form.querySelector('input[type="submit"]');
    const image = banner && banner.querySelector('img');
    const afterForm = form && form.nextElementSibling;
    const hotWordsLine = afterForm && (afterForm.querySelector('div') || afterForm);
)");

const QString kMeasure = QStringLiteral(R"(
(() => {
    %1
    if (!input || !button || !image || !hotWordsLine) return JSON.stringify({});
    const origin = banner.getBoundingClientRect();
    const relative = (element) => {
        const r = element.getBoundingClientRect();
        return {left: r.left - origin.left, top: r.top - origin.top, width: r.width, height: r.height};
    };
    const styles = (element) => {
        const s = getComputedStyle(element);
        return {boxSizing: s.boxSizing, paddingTop: parseFloat(s.paddingTop),
                paddingRight: parseFloat(s.paddingRight), paddingBottom: parseFloat(s.paddingBottom),
                paddingLeft: parseFloat(s.paddingLeft), borderWidth: parseFloat(s.borderTopWidth)};
    };
    // elementsFromPoint lists everything at a point, covered or not, but only where it is seen.
    const hits = (element, x, y) => document.elementsFromPoint(x, y).includes(element);
    const inWindow = (x, y) => x >= 0 && y >= 0 && x < innerWidth && y < innerHeight;
    // The centre of the element's part inside the banner must hit it; the centre of each strip
    // of it outside the banner must not, as the banner hides its overflow. Hit tests resolve
    // to whole pixels, so a strip thinner than two pixels is counted but not tested.
    const clipping = (element) => {
        const r = element.getBoundingClientRect(), b = origin;
        const left = Math.max(r.left, b.left), right = Math.min(r.right, b.right);
        const top = Math.max(r.top, b.top), bottom = Math.min(r.bottom, b.bottom);
        const hasVisiblePart = right > left && bottom > top;
        const midX = (Math.max(r.left, 0) + Math.min(r.right, innerWidth)) / 2;
        const midY = (Math.max(r.top, 0) + Math.min(r.bottom, innerHeight)) / 2;
        const strips = [];
        if (r.top < b.top) strips.push([midX, (r.top + Math.min(r.bottom, b.top)) / 2, Math.min(r.bottom, b.top) - r.top]);
        if (r.bottom > b.bottom) strips.push([midX, (Math.max(r.top, b.bottom) + r.bottom) / 2, r.bottom - Math.max(r.top, b.bottom)]);
        if (r.left < b.left) strips.push([(r.left + Math.min(r.right, b.left)) / 2, midY, Math.min(r.right, b.left) - r.left]);
        if (r.right > b.right) strips.push([(Math.max(r.left, b.right) + Math.min(r.right, innerWidth)) / 2, midY, r.right - Math.max(r.left, b.right)]);
        const testable = strips.filter(([x, y, thickness]) => thickness >= 2 && inWindow(x, y));
        return {hasVisiblePart,
                visiblePartHit: hasVisiblePart && hits(element, (left + right) / 2, (top + bottom) / 2),
                outsideStrips: strips.length,
                outsideStripsHit: testable.filter(([x, y]) => hits(element, x, y)).length};
    };
    const probe = document.createElement('div');
    probe.appendChild(image.cloneNode());
    document.body.appendChild(probe);
    const imageLineHeight = probe.getBoundingClientRect().height;
    probe.remove();
    return JSON.stringify({
        compatMode: document.compatMode,
        bannerInPage: {left: origin.left + scrollX, top: origin.top + scrollY, width: origin.width, height: origin.height},
        bannerOverflow: getComputedStyle(banner).overflow,
        block: relative(block), input: relative(input), button: relative(button),
        inputStyles: styles(input), buttonStyles: styles(button),
        imageLineHeight,
        imageClipping: clipping(image), inputClipping: clipping(input), buttonClipping: clipping(button),
        hotWordsLine: relative(hotWordsLine),
        hotWordsLineText: hotWordsLine.textContent,
        hotWordLinks: Array.from(hotWordsLine.querySelectorAll('a'), a => ({text: a.textContent, href: a.href})),
    });
})()
)").arg(kFindParts);

// The point of the element nearest its centre where a click reaches it, searched on a
// two-pixel grid over its part inside the banner.
const QString kTarget = QStringLiteral(R"(
(() => {
    %1
    const element = %2;
    if (!element) return JSON.stringify({});
    const r = element.getBoundingClientRect(), b = banner.getBoundingClientRect();
    const left = Math.max(r.left, b.left, 0), right = Math.min(r.right, b.right, innerWidth);
    const top = Math.max(r.top, b.top, 0), bottom = Math.min(r.bottom, b.bottom, innerHeight);
    const centreX = (r.left + r.right) / 2, centreY = (r.top + r.bottom) / 2;
    const reaches = (x, y) => element.contains(document.elementFromPoint(x, y));
    const points = [];
    for (let y = Math.ceil(top) + 1; y < bottom - 1; y += 2)
        for (let x = Math.ceil(left) + 1; x < right - 1; x += 2) points.push([x, y]);
    points.sort((p, q) => Math.hypot(p[0] - centreX, p[1] - centreY) - Math.hypot(q[0] - centreX, q[1] - centreY));
    const point = points.find(([x, y]) => reaches(x, y));
    const atCentre = document.elementFromPoint(centreX, centreY);
    return JSON.stringify({x: point ? point[0] : 0, y: point ? point[1] : 0, reachable: !!point,
                           centreReachable: reaches(centreX, centreY),
                           atCentre: atCentre ? atCentre.outerHTML.slice(0, 120) : ''});
})()
)");

Rect rect(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    return Rect{o["left"].toDouble(), o["top"].toDouble(), o["width"].toDouble(), o["height"].toDouble()};
}

Styles styles(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    return Styles{o["boxSizing"].toString(), o["paddingTop"].toDouble(), o["paddingRight"].toDouble(),
                  o["paddingBottom"].toDouble(), o["paddingLeft"].toDouble(), o["borderWidth"].toDouble()};
}

Clipping clipping(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    return Clipping{o["visiblePartHit"].toBool(), o["hasVisiblePart"].toBool(),
                    o["outsideStrips"].toInt(), o["outsideStripsHit"].toInt()};
}

QList<HotWordLink> links(const QJsonValue& value) {
    QList<HotWordLink> result;
    for (const QJsonValue link : value.toArray())
        result.append(HotWordLink{link["text"].toString(), link["href"].toString()});
    return result;
}

Target target(QWebEnginePage& page, const QString& elementExpression) {
    const QJsonObject o = evaluateObject(page, kTarget.arg(kFindParts, elementExpression));
    return Target{QPointF(o["x"].toDouble(), o["y"].toDouble()), o["reachable"].toBool(),
                  o["centreReachable"].toBool(), o["atCentre"].toString()};
}

QString quotedForScript(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

}  // namespace

bool measureLayout(QWebEnginePage& page, MeasuredLayout& layout) {
    const QJsonObject o = evaluateObject(page, kMeasure);
    if (o.isEmpty()) return false;
    layout = MeasuredLayout{o["compatMode"].toString(),     rect(o["bannerInPage"]),
                            o["bannerOverflow"].toString(), rect(o["block"]),
                            rect(o["input"]),               rect(o["button"]),
                            styles(o["inputStyles"]),       styles(o["buttonStyles"]),
                            o["imageLineHeight"].toDouble(), clipping(o["imageClipping"]),
                            clipping(o["inputClipping"]),   clipping(o["buttonClipping"]),
                            rect(o["hotWordsLine"]),        o["hotWordsLineText"].toString(),
                            links(o["hotWordLinks"])};
    return true;
}

Target keywordInput(QWebEnginePage& page) { return target(page, QStringLiteral("input")); }

Target searchButton(QWebEnginePage& page) { return target(page, QStringLiteral("button")); }

Target hotWordLink(QWebEnginePage& page, const QString& word) {
    return target(page, QStringLiteral("hotWordsLine && Array.from(hotWordsLine.querySelectorAll('a'))"
                                       ".find(a => a.textContent === %1)")
                            .arg(quotedForScript(word)));
}

QString keywordInputValue(QWebEnginePage& page) {
    return evaluate(page, QStringLiteral("(() => { %1 return input ? input.value : null; })()").arg(kFindParts))
        .toString();
}

}  // namespace pelmora::e2e
