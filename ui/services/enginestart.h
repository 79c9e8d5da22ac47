#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace pelmora {

// When the window's browser engine starts. The engine's start holds the window's thread (tens
// of milliseconds, more on a slow or busy machine), so the program shows and paints the
// window's panel first; tests hold the start back to use the window without an engine.
class EngineStart {
public:
    virtual ~EngineStart() = default;
    // Runs `start` once, later, on the window's thread; called once by the window it starts for.
    virtual void schedule(QWidget& window, std::function<void()> start) = 0;
};

// Starts the engine as soon as the window has been painted for the first time.
class EngineStartAfterFirstPaint final : public QObject, public EngineStart {
    Q_OBJECT

public:
    void schedule(QWidget& window, std::function<void()> start) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> start_;
};

}  // namespace pelmora
