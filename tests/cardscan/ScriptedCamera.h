#pragma once

#include "CardScanKit/CameraService/CameraSource.h"
#include "CardScanKit/CameraService/TextRecognizer.h"

#include <functional>
#include <memory>
#include <vector>

namespace tessary::test {

// A camera the test drives: frames when it says, a torch and zoom range when it has them.
struct ScriptedCameraState {
    bool configures = true;
    bool starts = true;
    bool running = false;
    bool torch = false;
    bool hasTorch = true;
    bool focusWorks = true;
    double zoom = 1;
    double minimumZoom = 1;
    double maximumZoom = 4;
    int configured = 0;
    int started = 0;
    QSize preferred;
    std::vector<QPointF> focused;
    CameraSource::Events events;
};

class ScriptedCamera final : public CameraSource {
public:
    explicit ScriptedCamera(std::shared_ptr<ScriptedCameraState> state) : m_state(std::move(state)) { }
    void setEvents(Events events) override { m_state->events = std::move(events); }
    bool configure(QSize preferred) override
    {
        ++m_state->configured;
        m_state->preferred = preferred;
        return m_state->configures;
    }
    bool start() override
    {
        ++m_state->started;
        m_state->running = m_state->starts;
        return m_state->starts;
    }
    void stop() override { m_state->running = false; }
    bool running() const override { return m_state->running; }
    bool hasTorch() const override { return m_state->hasTorch; }
    bool torchOn() const override { return m_state->torch; }
    bool setTorch(bool on) override
    {
        m_state->torch = on;
        return true;
    }
    bool focus(QPointF point) override
    {
        m_state->focused.push_back(point);
        return m_state->focusWorks;
    }
    double zoom() const override { return m_state->zoom; }
    double minimumZoom() const override { return m_state->minimumZoom; }
    double maximumZoom() const override { return m_state->maximumZoom; }
    void setZoom(double factor) override { m_state->zoom = factor; }

private:
    std::shared_ptr<ScriptedCameraState> m_state;
};

// A recogniser that answers when the test says.
struct ScriptedRecognition {
    std::vector<RecognitionRequest> requests;
    std::vector<TextRecognizer::Done> waiting;

    void answer(std::optional<std::vector<OCRLine>> lines)
    {
        TextRecognizer::Done done = std::move(waiting.front());
        waiting.erase(waiting.begin());
        done(std::move(lines));
    }
};

class ScriptedRecognizer final : public TextRecognizer {
public:
    explicit ScriptedRecognizer(std::shared_ptr<ScriptedRecognition> script) : m_script(std::move(script)) { }
    void recognise(RecognitionRequest request, Done done) override
    {
        m_script->requests.push_back(std::move(request));
        m_script->waiting.push_back(std::move(done));
    }

private:
    std::shared_ptr<ScriptedRecognition> m_script;
};

} // namespace tessary::test
