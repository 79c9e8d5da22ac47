#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace pelmora::e2e {

// Where a rule of the host's style sheet applies: to elements of the whole page (a page of its
// own for each rule), or to one copy of the pasted code, the selector following the copy's
// scope (the shop's element around it).
struct MatrixTarget {
    const char* name;
    const char* pageSelector;    // or nullptr
    const char* scopedSelector;  // or nullptr
};

// Every element, the parents, and each element the modern combined code writes.
inline constexpr MatrixTarget kMatrixTargets[] = {
    {"every element", "*", nullptr},
    {"html", "html", nullptr},
    {"body", "body", nullptr},
    {"the shop's element", nullptr, ""},
    {"banner block", nullptr, " > div"},
    {"positioning block", nullptr, " > div > div"},
    {"form", nullptr, " form"},
    {"text box", nullptr, " input[type=text]"},
    {"button", nullptr, " input[type=submit]"},
    {"hot-words line", nullptr, " form + div"},
    {"hot-word links", nullptr, " a"},
};

// The code's own elements, whose pseudo-elements the rules give: kMatrixTargets from here on.
inline constexpr int kMatrixCodeElementsFrom = 4;

// The properties one engine run shows: WebKit makes at most 1000 frames for one page.
inline constexpr int kPropertiesPerRun = 40;

// The pseudo-elements a rule may give the code's own elements; ::before and ::after exist only
// with a content, which the rule then sets to an empty text before its declarations.
struct MatrixPseudoElement {
    const char* name;
    bool needsContent;
};

inline constexpr MatrixPseudoElement kMatrixPseudoElements[] = {
    {"::before", true},        {"::after", true},        {"::first-line", false},
    {"::first-letter", false}, {"::placeholder", false}, {"::marker", false},
};

// One rule of the host and what the page showed with it.
struct MatrixCell {
    QString property;
    QString declarations;  // the rule's, as written without !important
    int target = 0;          // in kMatrixTargets; a pseudo-element's from kMatrixCodeElementsFrom on
    int pseudoElement = -1;  // in kMatrixPseudoElements, or -1
    bool important = false;
    bool doctype = false;
    QJsonObject figures;  // PastedLayout's

    QString targetName() const;
    // "standards: body { zoom: 2 !important }", the selector named by its target.
    QString name() const;
};

// What an engine reported: every longhand its computed styles list, the value each was given
// or why none, the properties sampled, and every cell.
struct MatrixRun {
    QStringList properties;
    QMap<QString, QString> values;   // by property: the declarations its cells write
    QMap<QString, QString> noValue;  // by property: why it has none
    QStringList sampled;  // those of this run
    int chosen = 0;       // all sampled, in every slice
    QList<QJsonObject> baselines;  // the page without rules, quirks then standards
    QList<MatrixCell> cells;
    int pages = 0;              // the shop pages shown
    double valuesMs = 0;        // the time taken to give the properties their values
    double totalMs = 0;         // and to show every page
    QString error;  // set when the run could not be read
};

// The matrix of host rules: each longhand property the engine reports, with a value from a
// table by name pattern, set by a rule on every element, on the parents and on each element
// the code writes, and by a rule on each pseudo-element of the code's elements, with and
// without !important, in pages with and without a DOCTYPE. One page, shown by
// SelfMeasuringPages, builds the cells in the engine and shows each cell's shop page in a frame
// of its own, many copies of the code to a page where the rules can be scoped to one copy.
class PropertyMatrix {
public:
    // The properties sampled: those named, or `count` of them (all with none) by the seed.
    struct Sample {
        QStringList properties;
        std::optional<int> count;
        quint32 seed = 0;
    };

    // The page's function for SelfMeasuringPages::reportingScript(), for the combined code
    // `code`; frame is the size of each shop page's frame. It shows the cells of one slice of
    // the properties sampled, kPropertiesPerRun of them from slice × kPropertiesPerRun on.
    static QString runnerFunction(const std::string& code, const Sample& sample, QSize frame, int slice);

    // The cells from the figures the page posted.
    static MatrixRun fromFigures(const QJsonObject& figures);
};

}  // namespace pelmora::e2e
