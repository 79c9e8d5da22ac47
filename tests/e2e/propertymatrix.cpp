#include "propertymatrix.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "pastedlayout.h"

namespace pelmora::e2e {

namespace {

// The page's function, which builds the cells in the engine, shows them and returns every
// cell's figures as their difference from those of the page without rules in the same mode.
constexpr char kRunner[] = R"js(async () => {
    const config = /*CONFIG*/null;
    const started = performance.now();
    const measure = /*MEASURE*/null;

    // Candidate values by property name: the first row whose pattern the name matches gives
    // candidates to try first, then the common ones; the property takes the first candidate the
    // engine accepts that computes to something other than its initial value on a probe. A row
    // may name a companion without which the value computes to the initial one (a border width
    // without a border style computes to 0).
    const rows = [
        [/^(border(-(top|right|bottom|left|block|inline)(-(start|end))?)?|outline|column-rule|row-rule)-width$/, ['7px'],
         (p) => p.replace(/width$/, 'style') + ': solid'],
        [/^(-webkit-)?(border|outline|column-rule|row-rule|text-decoration)(-[a-z]+)*-style$/, ['dashed', 'wavy']],
        [/^scrollbar-color$/, ['rgb(1, 2, 3) rgb(4, 5, 6)']],
        [/color$|^fill$|^stroke$/, ['rgb(1, 2, 3)']],
        [/^(-webkit-)?(box-shadow|text-shadow)$/, ['1px 2px 3px rgb(1, 2, 3)']],
        [/image(-source)?$/, ['url(stripe.svg)', 'linear-gradient(rgb(1, 2, 3), rgb(4, 5, 6))']],
        [/^(-webkit-)?transform$/, ['scale(2)']],
        [/^scale$/, ['2']],
        [/^zoom$/, ['2']],
        [/^rotate$/, ['90deg']],
        [/^translate$/, ['7px 9px']],
        [/^(-webkit-)?(filter|backdrop-filter)$/, ['blur(1px)']],
        [/^(-webkit-)?clip-path$/, ['inset(7px)']],
        [/^clip$/, ['rect(1px, 200px, 30px, 4px)']],
        [/^offset-path$/, ['path("M 7 9 H 100")']],
        [/-origin$/, ['7px 9px', 'content-box']],
        [/^display$/, ['flex']],
        [/^position$/, ['absolute']],
        [/^float$/, ['left']],
        [/^clear$/, ['both']],
        [/^overflow(-(x|y|block|inline))?$/, ['scroll']],
        [/^text-overflow$/, ['ellipsis']],
        [/^field-sizing$/, ['content']],
        [/^scrollbar-gutter$/, ['stable']],
        [/^(-webkit-)?mask-composite$/, ['subtract', 'exclude']],
        [/^object-view-box$/, ['inset(7px)']],
        [/^position-try-order$/, ['most-width']],
        [/^scroll-initial-target$/, ['nearest']],
        [/^frame-sizing$/, ['content-width']],
        [/^visibility$/, ['hidden']],
        [/^box-sizing$/, ['border-box']],
        [/^direction$/, ['rtl']],
        [/^unicode-bidi$/, ['bidi-override']],
        [/writing-mode$/, ['vertical-rl']],
        [/text-orientation$/, ['upright']],
        [/^text-align(-last)?$/, ['justify']],
        [/^text-justify$/, ['inter-character']],
        [/^text-transform$/, ['uppercase']],
        [/^white-space(-collapse)?$/, ['pre', 'preserve']],
        [/^text-wrap(-mode)?$/, ['nowrap']],
        [/^text-wrap-style$/, ['balance']],
        [/^word-break$/, ['break-all']],
        [/^(overflow-wrap|word-wrap|(-webkit-)?line-break)$/, ['anywhere']],
        [/^(-webkit-)?hyphens$/, ['auto']],
        [/^font-style$/, ['italic']],
        [/^font-weight$/, ['900']],
        [/^font-family$/, ['monospace']],
        [/^font-(stretch|width)$/, ['50%']],
        [/^font-variant-caps$/, ['small-caps']],
        [/^font-variant-numeric$/, ['tabular-nums']],
        [/^font-variant-east-asian$/, ['full-width']],
        [/^font-variant-position$/, ['sub']],
        [/^font-feature-settings$/, ['"smcp"']],
        [/^font-variation-settings$/, ['"wght" 700']],
        [/^font-size-adjust$/, ['0.5']],
        [/^list-style-type$/, ['square']],
        [/^list-style-position$/, ['inside']],
        [/^(-webkit-)?flex-direction$/, ['column']],
        [/^(-webkit-)?flex-wrap$/, ['wrap']],
        [/^(-webkit-)?(justify|align|place)-(content|items|self)$/, ['center']],
        [/^grid-auto-flow$/, ['column']],
        [/^grid-template-(columns|rows)$/, ['7px 9px']],
        [/^grid-template-areas$/, ['"a b"']],
        [/^(-webkit-)?column-count$/, ['2']],
        [/^(-webkit-)?column-span$/, ['all']],
        [/^table-layout$/, ['fixed']],
        [/^border-collapse$/, ['collapse']],
        [/^caption-side$/, ['bottom']],
        [/^empty-cells$/, ['hide']],
        [/^object-fit$/, ['cover']],
        [/^object-position$/, ['7px 9px']],
        [/^image-rendering$/, ['pixelated']],
        [/^(mix|background)-blend-mode$/, ['multiply']],
        [/^background-attachment$/, ['fixed']],
        [/^(-webkit-)?(background|mask)-(clip|origin)$/, ['content-box']],
        [/^(-webkit-)?(background|mask)-repeat(-[xy])?$/, ['no-repeat']],
        [/^resize$/, ['both']],
        [/user-select$/, ['none']],
        [/^pointer-events$/, ['none']],
        [/^cursor$/, ['wait']],
        [/appearance$/, ['auto', 'none']],
        [/^content-visibility$/, ['hidden']],
        [/^contain$/, ['strict']],
        [/^container-type$/, ['size']],
        [/^container-name$/, ['x']],
        [/^content$/, ['"x"']],
        [/^quotes$/, ['"a" "b"']],
        [/^counter-(reset|increment|set)$/, ['c 1']],
        [/^(animation|transition)-(duration|delay)$/, ['1s']],
        [/^animation-name$/, ['x']],
        [/^transition-property$/, ['opacity']],
        [/timing-function$/, ['linear']],
        [/^will-change$/, ['transform']],
        [/^aspect-ratio$/, ['2']],
        [/^opacity$|-opacity$/, ['0.5']],
        [/^(-webkit-)?(flex-grow|flex-shrink|box-flex)$/, ['9']],
        [/^(order|z-index|orphans|widows)$/, ['3']],
        [/(^|-)line-clamp$/, ['1']],
        [/^shape-outside$/, ['circle(50%)']],
        [/^text-decoration-line$/, ['underline']],
        [/^text-emphasis-style$/, ['dot']],
        [/^text-underline-position$/, ['under']],
        [/^text-rendering$/, ['geometricPrecision']],
        [/text-size-adjust$/, ['50%', 'none']],
        [/^(-webkit-)?ruby-position$/, ['under', 'after']],
        [/^-webkit-locale$/, ['"fr"']],
        [/^-webkit-text-security$/, ['disc']],
        [/^-webkit-user-modify$/, ['read-write']],
        [/^(-webkit-)?(border|mask)-image-slice$|^-webkit-mask-box-image-slice$/, ['7']],
        [/^(-webkit-)?(border|mask)-image-width$|^-webkit-mask-box-image-width$/, ['7px']],
        [/^(-webkit-)?(border|mask)-image-outset$|^-webkit-mask-box-image-outset$/, ['7px']],
        [/^(-webkit-)?(border|mask)-image-repeat$|^-webkit-mask-box-image-repeat$/, ['round']],
        [/^(-webkit-)?(background|mask)-size$/, ['7px 9px']],
        [/^(-webkit-)?(background|mask)-position(-[xy])?$/, ['7px 9px', '7px']],
        [/^d$/, ['path("M 0 0 H 7")']],
        [/^marker-(start|mid|end)$/, ['url(#m)']],
        [/^(anchor-name|position-anchor|timeline-scope|(scroll|view)-timeline-name)$/, ['--x']],
        [/^view-transition-(name|class|group)$/, ['x']],
        [/^initial-letter$|^-webkit-initial-letter$/, ['3']],
        [/^hyphenate-character$/, ['"x"']],
        [/^math-depth$/, ['3']],
        [/^tab-size$/, ['7px']],
        [/(^|-)(width|height|size|top|right|bottom|left|start|end|gap|spacing|indent|offset|radius|basis|distance|thickness|margin|inset)$/,
         ['7px']],
        [/^(margin|padding|inset|scroll-margin|scroll-padding|contain-intrinsic)(-|$)/, ['7px']],
        [/^(perspective|line-height|vertical-align|x|y|cx|cy|r|rx|ry|baseline-shift|stroke-dashoffset)$/, ['7px']],
    ];
    // Tried after a row's candidates, and for every property no row names.
    const common = ['7px', '3', '0.5', 'rgb(1, 2, 3)', 'none', 'auto', 'hidden', 'center', 'column', 'wrap',
                    'reverse', 'vertical', 'horizontal', 'both', 'all', 'strict', 'loose', 'manual', 'always',
                    'avoid', 'page', 'block', 'inline', 'x', 'y', 'contain', 'cover', 'fixed', 'absolute',
                    'isolate', 'multiply', 'round', 'evenodd', 'middle', 'stroke', 'crispEdges', 'optimizeSpeed',
                    'non-scaling-stroke', 'alpha', 'linearRGB', 'sRGB', 'static', 'dynamic', 'exact', 'dark',
                    'text', 'spell-out', 'digits', 'first', 'last', 'end', 'edges', 'start', 'normal', 'compact',
                    'historical-forms', 'common-ligatures', 'no-common-ligatures', 'emoji', 'unicase', 'under',
                    'over', 'after', 'before', 'left', 'right', 'smooth', 'mandatory', 'instant', 'allow-discrete',
                    'allow-keywords', 'drag', 'no-drag', 'inert', 'flex-visual', 'bevel', 'scoop', 'clone', 'space',
                    'visual', 'logical', 'upright', 'sideways', 'mixed', 'discard', 'paused', 'alternate',
                    'infinite', 'forwards', 'replace', 'add', 'accumulate', 'view()', 'scroll()', 'entry',
                    'cap alphabetic', 'trim-both', 'space-all', 'no-autospace', 'standard', 'preserve-3d',
                    'content-box', 'fill-box', 'border-box', 'padding-box', 'element', 'size', 'layout', 'paint',
                    'style', 'open', 'closed', 'disabled', 'active', 'inactive', 'margin-box', '1', '2', '"x"',
                    '--x', '2 1', 'url(stripe.svg)', 'path("M 0 0 H 7")', 'circle(50%)', 'scale(2)', '7px 9px',
                    'c 1', 'dashed', 'solid', '90deg', '1s', 'linear', '0.5 1'];

    const host = document.createElement('div');
    host.style.cssText = 'position:absolute;left:-9999px;top:0;width:100px;height:50px';
    const probe = document.createElement('div');
    probe.textContent = 'x';
    host.appendChild(probe);
    document.body.appendChild(host);
    const computedWith = (property, declarations) => {
        probe.setAttribute('style', declarations);
        return getComputedStyle(probe).getPropertyValue(property);
    };

    // Every longhand the engine reports, each with a value unlike its initial one or the reason
    // it has none.
    const properties = Array.from(getComputedStyle(probe)).sort();
    const values = {};
    const noValue = {};
    for (const property of properties) {
        const row = rows.find(([pattern]) => pattern.test(property));
        const companion = row && row[2] ? row[2](property) : '';
        const tail = companion ? '; ' + companion : '';
        const initial = computedWith(property, property + ': initial' + tail);
        const candidates = [...new Set([...(row ? row[1] : []), ...common])];
        let accepted = 0;
        for (const value of candidates) {
            if (!CSS.supports(property, value)) continue;
            ++accepted;
            const declarations = property + ': ' + value + tail;
            if (computedWith(property, declarations) !== initial) {
                values[property] = declarations;
                break;
            }
        }
        if (!values[property])
            noValue[property] = accepted ? 'every value the engine takes computes to the initial one, ' + initial
                                         : 'the engine takes none of the values';
    }
    host.remove();
    const valuesMs = performance.now() - started;

    // The sample: the properties of the smallest hashes of the seed and their names, so that a
    // seed samples the same names in every engine that has them.
    const hash = (text) => {
        let h = 2166136261;
        for (let i = 0; i < text.length; ++i) h = Math.imul(h ^ text.charCodeAt(i), 16777619) >>> 0;
        return h;
    };
    const withValue = properties.filter((p) => values[p]);
    const chosen = config.properties
        ? withValue.filter((p) => config.properties.includes(p))
        : config.sample === null
        ? withValue
        : withValue.map((p) => [hash(config.seed + ':' + p), p]).sort((a, b) => a[0] - b[0])
              .slice(0, config.sample).map(([, p]) => p).sort();
    // One slice of them a run: an engine makes only so many frames for one page (WebKit 1000).
    const sampled = chosen.slice(config.slice * config.propertiesPerRun, (config.slice + 1) * config.propertiesPerRun);

    const importantly = (declarations) =>
        declarations.split('; ').map((d) => d + ' !important').join('; ');
    const ruleFor = (selector, declarations, important) =>
        selector + ' { ' + (important ? importantly(declarations) : declarations) + ' }';

    // A cell: a rule of the host, in a page with or without a DOCTYPE. The rules on the whole page
    // each have a page of their own; those on the shop's element around the code and below it
    // are scoped to one copy of the code, many copies a page, each in a box of its own.
    const cells = [];
    const pageCells = [];
    const scopedCells = [];
    for (const doctype of [false, true]) {
        for (const important of [false, true]) {
            for (const property of sampled) {
                config.targets.forEach((target, t) => {
                    const cell = {property, target: t, pseudo: -1, important, doctype};
                    cells.push(cell);
                    (target.page ? pageCells : scopedCells).push(cell);
                });
                config.targets.forEach((target, t) => {
                    if (t < config.codeElementsFrom) return;
                    config.pseudoElements.forEach((pseudo, e) => {
                        const cell = {property, target: t, pseudo: e, important, doctype};
                        cells.push(cell);
                        scopedCells.push(cell);
                    });
                });
            }
        }
    }
    const declarationsOf = (cell) => {
        const declarations = values[cell.property];
        const pseudo = cell.pseudo < 0 ? null : config.pseudoElements[cell.pseudo];
        return pseudo && pseudo.needsContent ? 'content: ""; ' + declarations : declarations;
    };
    const selectorOf = (cell, scope) => {
        const target = config.targets[cell.target];
        if (target.page) return target.page;
        return scope + target.scoped + (cell.pseudo < 0 ? '' : config.pseudoElements[cell.pseudo].name);
    };

    // After each page's load event: each copy of the code measured, the figures handed over.
    const cellScript = '<script>\nconst measure = ' + measure.toString() + ';\n' +
        'addEventListener("load", () => {\n' +
        '    const figures = Array.from(document.querySelectorAll(".shop"), (root) => {\n' +
        '        try { return measure(root); } catch (error) { return {error: String(error)}; }\n' +
        '    });\n' +
        '    parent.reported(window, figures);\n' +
        '});\n</' + 'script>';
    const copy = (id) => '<div class="shop" id="' + id + '">' + config.code + '</div>';
    const pageOf = (doctype, rules, body) =>
        (doctype ? '<!DOCTYPE html>\n' : '') + '<html><head><meta charset="utf-8"><title>Shop</title>' +
        (rules.length ? '<style>' + rules.join('\n') + '</style>' : '') + '</head><body>' + body + cellScript +
        '</body></html>';
    const boxed = (id) => '<section style="display:block;position:relative;contain:strict;width:' + config.frame.width +
        'px;height:' + config.frame.height + 'px;overflow:hidden">' + copy(id) + '</section>';

    // The pages: every cell on the whole page alone, the scoped cells of one mode many to a page,
    // each page's text written when it is shown.
    const pages = pageCells.map((cell) => ({doctype: cell.doctype, cells: [cell], scoped: false}));
    for (const doctype of [false, true]) {
        const group = scopedCells.filter((c) => c.doctype === doctype);
        for (let first = 0; first < group.length; first += config.cellsPerPage)
            pages.push({doctype, cells: group.slice(first, first + config.cellsPerPage), scoped: true});
    }
    const htmlOf = (page) => page.scoped
        ? pageOf(page.doctype,
                 page.cells.map((cell, i) => ruleFor(selectorOf(cell, '#c' + i), declarationsOf(cell), cell.important)),
                 page.cells.map((c, i) => boxed('c' + i)).join(''))
        : pageOf(page.doctype, page.cells.map((cell) => ruleFor(selectorOf(cell, ''), declarationsOf(cell), cell.important)),
                 copy('c0'));

    // Each figure set as its difference from the baseline of its mode: the keys that differ,
    // an array of the same length as an object of the indexes that differ.
    const difference = (a, b) => {
        if (JSON.stringify(a) === JSON.stringify(b)) return undefined;
        if (a && b && typeof a === 'object' && typeof b === 'object' && Array.isArray(a) === Array.isArray(b) &&
            (!Array.isArray(a) || a.length === b.length)) {
            const out = {};
            for (const key of Object.keys(b)) {
                const d = difference(a[key], b[key]);
                if (d !== undefined) out[key] = d;
            }
            for (const key of Object.keys(a)) if (!(key in b)) out[key] = null;
            return out;
        }
        return b;
    };

    // Each page in a frame of its own, written into it.
    const show = (page) => new Promise((resolve) => {
        const frame = document.createElement('iframe');
        frame.width = config.frame.width;
        frame.height = config.frame.height * Math.max(1, page.cells.length);
        document.body.appendChild(frame);
        const done = (figures) => {
            clearTimeout(timer);
            setTimeout(() => frame.remove());
            resolve(figures);
        };
        const timer = setTimeout(() => done(null), config.pageTimeoutMs);
        frame.reportedBy = done;
        const doc = frame.contentDocument;
        doc.open();
        doc.write(htmlOf(page));
        doc.close();
    });
    window.reported = (source, figures) => {
        const frame = Array.from(document.querySelectorAll('iframe')).find((f) => f.contentWindow === source);
        if (frame) frame.reportedBy(JSON.parse(JSON.stringify(figures)));
    };
    // A page without rules in each mode first: the baselines.
    const baselines = [];
    for (const doctype of [false, true]) {
        const figures = await show({doctype, cells: [], scoped: false});
        baselines.push(figures ? figures[0] : {error: 'the page without rules did not report in time'});
    }
    const run = async (page) => {
        const figures = await show(page);
        page.cells.forEach((cell, i) => {
            cell.difference = difference(baselines[cell.doctype ? 1 : 0],
                                         figures && figures[i] ? figures[i] : {error: 'the page did not report in time'});
        });
    };
    let next = 0;
    const worker = async () => {
        while (next < pages.length) await run(pages[next++]);
    };
    await Promise.all(Array.from({length: config.framesAtOnce}, worker));

    return {properties, values, noValue, sampled, chosen: chosen.length, baselines,
            timing: {valuesMs, pages: pages.length, totalMs: performance.now() - started},
            cells: cells.map((c) => {
                const row = [c.property, c.target, c.pseudo, c.important ? 1 : 0, c.doctype ? 1 : 0];
                if (c.difference !== undefined) row.push(c.difference);
                return row;
            })};
})js";

constexpr int kCellsPerPage = 48;
constexpr int kFramesAtOnce = 6;
constexpr int kPageTimeoutMs = 30000;

// The figures a cell posted: the baseline with the difference applied, an object's keys and an
// array's indexes replaced where the difference names them.
QJsonValue patched(const QJsonValue& base, const QJsonValue& difference) {
    if (!difference.isObject()) return difference;
    const QJsonObject changes = difference.toObject();
    if (base.isArray()) {
        QJsonArray array = base.toArray();
        for (auto change = changes.begin(); change != changes.end(); ++change) {
            const qsizetype index = change.key().toLongLong();
            array[index] = patched(array[index], change.value());
        }
        return array;
    }
    if (!base.isObject()) return difference;
    QJsonObject object = base.toObject();
    for (auto change = changes.begin(); change != changes.end(); ++change)
        object[change.key()] = patched(object[change.key()], change.value());
    return object;
}

QMap<QString, QString> textsByName(const QJsonValue& value) {
    QMap<QString, QString> texts;
    const QJsonObject o = value.toObject();
    for (auto entry = o.begin(); entry != o.end(); ++entry) texts.insert(entry.key(), entry.value().toString());
    return texts;
}

QStringList texts(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue entry : value.toArray()) list << entry.toString();
    return list;
}

}  // namespace

QString MatrixCell::targetName() const {
    const QString name = QLatin1String(kMatrixTargets[target].name);
    return pseudoElement < 0 ? name : name + QLatin1String(kMatrixPseudoElements[pseudoElement].name);
}

QString MatrixCell::name() const {
    QStringList written;
    if (pseudoElement >= 0 && kMatrixPseudoElements[pseudoElement].needsContent) written << QStringLiteral("content: \"\"");
    written << declarations.split(QLatin1String("; "));
    if (important)
        for (QString& declaration : written) declaration += QLatin1String(" !important");
    return QStringLiteral("%1: %2 { %3 }")
        .arg(QLatin1String(doctype ? "standards" : "quirks"), targetName(), written.join(QLatin1String("; ")));
}

QString PropertyMatrix::runnerFunction(const std::string& code, const Sample& sample, QSize frame, int slice) {
    QJsonArray targets;
    for (const MatrixTarget& target : kMatrixTargets)
        targets.append(QJsonObject{{"name", target.name},
                                   {"page", target.pageSelector ? QJsonValue(target.pageSelector) : QJsonValue()},
                                   {"scoped", target.scopedSelector ? QJsonValue(target.scopedSelector) : QJsonValue()}});
    QJsonArray pseudoElements;
    for (const MatrixPseudoElement& pseudo : kMatrixPseudoElements)
        pseudoElements.append(QJsonObject{{"name", pseudo.name}, {"needsContent", pseudo.needsContent}});
    const QJsonObject config{
        {"code", QString::fromStdString(code)},
        {"sample", sample.count ? QJsonValue(*sample.count) : QJsonValue()},
        {"properties", sample.properties.isEmpty() ? QJsonValue() : QJsonValue(QJsonArray::fromStringList(sample.properties))},
        {"seed", QString::number(sample.seed)},
        {"targets", targets},
        {"codeElementsFrom", kMatrixCodeElementsFrom},
        {"pseudoElements", pseudoElements},
        {"frame", QJsonObject{{"width", frame.width()}, {"height", frame.height()}}},
        {"cellsPerPage", kCellsPerPage},
        {"framesAtOnce", kFramesAtOnce},
        {"slice", slice},
        {"propertiesPerRun", kPropertiesPerRun},
        {"pageTimeoutMs", kPageTimeoutMs},
    };
    return QString::fromUtf8(kRunner)
        .replace(QLatin1String("/*CONFIG*/null"), QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)))
        .replace(QLatin1String("/*MEASURE*/null"), PastedLayout::measureFunction());
}

MatrixRun PropertyMatrix::fromFigures(const QJsonObject& o) {
    MatrixRun run;
    run.error = o["error"].toString();
    if (!run.error.isEmpty()) return run;
    run.properties = texts(o["properties"]);
    run.values = textsByName(o["values"]);
    run.noValue = textsByName(o["noValue"]);
    run.sampled = texts(o["sampled"]);
    run.chosen = o["chosen"].toInt();
    const QJsonObject timing = o["timing"].toObject();
    run.pages = timing["pages"].toInt();
    run.valuesMs = timing["valuesMs"].toDouble();
    run.totalMs = timing["totalMs"].toDouble();
    const QJsonArray baselines = o["baselines"].toArray();
    for (const QJsonValue baseline : baselines) run.baselines.append(baseline.toObject());
    if (baselines.size() != 2) {
        run.error = QStringLiteral("the page posted no baselines");
        return run;
    }
    for (const QJsonValue row : o["cells"].toArray()) {
        const QJsonArray a = row.toArray();
        MatrixCell cell;
        cell.property = a[0].toString();
        cell.declarations = run.values.value(cell.property);
        cell.target = a[1].toInt();
        cell.pseudoElement = a[2].toInt();
        cell.important = a[3].toInt() != 0;
        cell.doctype = a[4].toInt() != 0;
        const QJsonValue baseline = baselines[cell.doctype ? 1 : 0];
        cell.figures = (a.size() > 5 ? patched(baseline, a[5]) : baseline).toObject();
        run.cells.append(std::move(cell));
    }
    return run;
}

}  // namespace pelmora::e2e
