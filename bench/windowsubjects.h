#pragma once

#include <QSize>
#include <QString>
#include <QUrl>
#include <memory>

class QWebEngineView;
class QWidget;

// One of the two windows compared: the program's main window, or the bare floor, a plain
// browser window set up like the main window's browser and showing the same preview file.
class Subject {
public:
    virtual ~Subject() = default;
    virtual QWidget& window() = 0;
    virtual QWebEngineView& view() = 0;
    // Starts showing the preview page; the page is shown when the view's load finishes.
    virtual void showPreview() = 0;
    // Empty, or what went wrong in the last call (the main window reports through messages).
    virtual QString failure() const { return {}; }
    // The main window opens on the publisher's page, which the user sees before clicking.
    virtual bool startPageDone() const { return true; }
};

enum class SubjectKind { Bare, Tool };

struct SubjectSetup {
    QString floorPagePath;  // the preview file the bare window shows
    QSize browserSize;      // the bare window's size: the main window's browser area
};

// The main window's preview file in the current directory, while the window is open.
QString toolPreviewPath();

std::unique_ptr<Subject> createSubject(SubjectKind kind, const SubjectSetup& setup);

// Whether a finished load was one of the preview page, as opposed to the start page.
bool isPreviewAddress(const QUrl& address);
