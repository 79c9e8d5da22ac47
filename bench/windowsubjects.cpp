#include "windowsubjects.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStringList>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QTimer>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

#include "tests/support/standins.h"
#include "ui/Unitpelmora.h"
#include "ui/preview/deferredbrowser.h"
#include "ui/services/enginestart.h"
#include "ui/preview/previewserver.h"
#include "ui/panel/settingsform.h"
#include "codegen/weblinks.h"

namespace {

QUrl startPage() { return QUrl(QString::fromLatin1(pelmora::weblinks::kStartPage)); }

bool holdsChinese(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xff; });
}

// The Chinese texts that the main window's panel pnl1 draws, as its form lays them out: the
// captions of its groups, labels and buttons.
QString panelTexts() {
    QFile form(QStringLiteral(":/bench/Unitpelmora.ui"));
    if (!form.open(QIODevice::ReadOnly)) throw std::runtime_error("the window's form is not in the benchmark");
    QXmlStreamReader xml(&form);
    int depthInPanel = 0;
    QString property;
    QStringList texts;
    while (xml.readNext() != QXmlStreamReader::EndDocument && !xml.hasError()) {
        if (xml.name() == u"widget") {
            const bool entersPanel = xml.isStartElement() && xml.attributes().value(QStringLiteral("name")) == u"pnl1";
            if (xml.isStartElement() && (depthInPanel > 0 || entersPanel)) ++depthInPanel;
            if (xml.isEndElement() && depthInPanel > 0) --depthInPanel;
        } else if (xml.isStartElement() && xml.name() == u"property") {
            property = xml.attributes().value(QStringLiteral("name")).toString();
        } else if (xml.isStartElement() && xml.name() == u"string" && depthInPanel > 0 &&
                   (property == u"text" || property == u"title")) {
            const QString text = xml.readElementText();
            if (holdsChinese(text)) texts << text;
        }
    }
    if (xml.hasError() || texts.isEmpty()) throw std::runtime_error("no panel texts in the window's form");
    return texts.join(u' ');
}

// Notes the first paint of any widget in the window (a bare browser window paints only its
// browser's view inside it) once control is back in the event loop, as the main window starts
// its engine after its first paint.
class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget& window, std::function<void()> painted) : window_(window), painted_(std::move(painted)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || widget == nullptr || widget->window() != &window_) return false;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, &window_, std::exchange(painted_, nullptr));
        return false;
    }

private:
    QWidget& window_;
    std::function<void()> painted_;
};

// Mirrors what the main window does to its browser: its own off-the-record profile, UTF-8 by
// default, shown the preview file by a preview server under a new address each time. With the panel's texts, the
// browser sits above a label of the panel's size that draws them in the window's font.
class BareWindow final : public Subject {
public:
    BareWindow(const WindowSizes& sizes, bool withPanelTexts)
        : profile_(std::make_unique<QWebEngineProfile>()),
          server_(new pelmora::PreviewServer(profile_.get())),
          window_(withPanelTexts ? std::make_unique<QWidget>() : std::make_unique<QWebEngineView>()),
          view_(withPanelTexts ? new QWebEngineView(window_.get()) : static_cast<QWebEngineView*>(window_.get())) {
        view_->setPage(new QWebEnginePage(profile_.get(), view_));
        view_->settings()->setDefaultTextEncoding(QStringLiteral("UTF-8"));
        view_->resize(sizes.browser);
        if (withPanelTexts) addPanelTexts(sizes);
        paintWatch_ = std::make_unique<FirstPaintWatch>(*window_, [this] { notePainted(); });
        watchStartPage(*view_);
        view_->load(startPage());
    }

    QWidget& window() override { return *window_; }
    QWebEngineView* view() override { return view_; }
    // Like the main window's preview file, the page is written to one file, and every preview
    // shows its bytes under an address of its own.
    void preparePreview(const pelmora::Settings& /*settings*/, const QString& floorPagePath) override {
        QFile floor(floorPagePath);
        const QByteArray bytes = floor.open(QIODevice::ReadOnly) ? floor.readAll() : QByteArray();
        if (bytes.isEmpty() || !page_.open() || !page_.resize(0) || page_.write(bytes) < 0 || !page_.flush()) {
            throw std::runtime_error("cannot copy the floor page " + floorPagePath.toStdString());
        }
        address_ = server_->serve(QStringLiteral("files.html"), bytes);
    }
    void showPreview() override { view_->load(address_); }

private:
    void addPanelTexts(const WindowSizes& sizes) {
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        view_->setFixedSize(sizes.browser);
        layout->addWidget(view_);
        auto* texts = new QLabel(panelTexts(), window_.get());
        texts->setFont(pelmora::windowFont());
        texts->setWordWrap(true);
        texts->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        texts->setFixedSize(sizes.panel);
        layout->addWidget(texts);
    }

    // Declared before the window, so that the window, its view and page go first.
    std::unique_ptr<QWebEngineProfile> profile_;
    pelmora::PreviewServer* server_;
    QUrl address_;
    std::unique_ptr<QWidget> window_;
    QWebEngineView* view_;
    std::unique_ptr<FirstPaintWatch> paintWatch_;
    QTemporaryFile page_{QDir::current().absoluteFilePath(QStringLiteral("bare-XXXXXX.html"))};
};

class ToolWindow final : public Subject {
public:
    ToolWindow() : engineStart_(*this), window_(std::make_unique<Tfrmpelmora>(services())) {
        // Measured are the clicks of 调试效果, each the only preview.
        window_->findChild<QAction*>(QStringLiteral("Nshishiyulan"))->trigger();
        auto* browserArea = window_->findChild<pelmora::DeferredBrowser*>(QStringLiteral("pnlliulanqi"));
        QObject::connect(browserArea, &pelmora::DeferredBrowser::browserSet, [this](QWebEngineView* browser) {
            watchStartPage(*browser);
        });
    }
    ~ToolWindow() override { window_->close(); }

    QWidget& window() override { return *window_; }
    QWebEngineView* view() override { return window_->findChild<QWebEngineView*>(QStringLiteral("wb1")); }
    void preparePreview(const pelmora::Settings& settings, const QString& /*floorPagePath*/) override {
        pelmora::fillFieldsWithSettings(*window_, settings);
    }
    void showPreview() override { window_->btntiaoshiClick(); }

    QString failure() const override {
        return messages_.shown.empty() ? QString() : messages_.shown.back().text;
    }

private:
    // The program's own start of the engine, after the window's first paint, noting that paint.
    class NotingEngineStart final : public pelmora::EngineStart {
    public:
        explicit NotingEngineStart(ToolWindow& tool) : tool_(tool) {}
        void schedule(QWidget& window, std::function<void()> start) override {
            afterFirstPaint_.schedule(window, [this, start = std::move(start)] {
                tool_.notePainted();
                start();
            });
        }

    private:
        ToolWindow& tool_;
        pelmora::EngineStartAfterFirstPaint afterFirstPaint_;
    };

    pelmora::WindowServices services() {
        return pelmora::WindowServices{.messages = &messages_, .engineStart = &engineStart_};
    }

    pelmora::testing::RecordingMessageSink messages_;
    NotingEngineStart engineStart_;
    std::unique_ptr<Tfrmpelmora> window_;
};

}  // namespace

void Subject::watchStartPage(QWebEngineView& view) {
    QObject::connect(&view, &QWebEngineView::loadFinished, [this, &view](bool ok) {
        if (ok && !startPageLoaded_ && view.url() == startPage()) startPageLoaded_ = BenchClock::now();
    });
}

std::unique_ptr<Subject> createSubject(SubjectKind kind, const WindowSizes& sizes) {
    if (kind == SubjectKind::Tool) return std::make_unique<ToolWindow>();
    return std::make_unique<BareWindow>(sizes, kind == SubjectKind::LabelledBare);
}

QString toolPreviewPath() { return QDir::current().absoluteFilePath(QStringLiteral("files.html")); }

bool isPreviewAddress(const QUrl& address) {
    return address.scheme() == QLatin1String("https") && address.host().endsWith(QLatin1String(".localhost"));
}
