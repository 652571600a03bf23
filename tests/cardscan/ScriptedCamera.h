/*
 * Stands in for the camera and the text recogniser so that a test decides when frames and answers
 * arrive. The objects handed to the service are thin shells around shared state: calls are
 * recorded there, flags there choose the results, and the test keeps its own pointer to it. Frames
 * go out through the stored events, and recognition requests wait until the test answers them.
 */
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
    explicit ScriptedCamera(std::shared_ptr<ScriptedCameraState> state) : state_(std::move(state)) { }
    void setEvents(Events events) override { state_->events = std::move(events); }
    bool configure(QSize preferred) override
    {
        ++state_->configured;
        state_->preferred = preferred;
        return state_->configures;
    }
    // An attempt is counted even when it is scripted to fail, and a failed start leaves running
    // false.
    bool start() override
    {
        ++state_->started;
        state_->running = state_->starts;
        return state_->starts;
    }
    void stop() override { state_->running = false; }
    bool running() const override { return state_->running; }
    bool hasTorch() const override { return state_->hasTorch; }
    bool torchOn() const override { return state_->torch; }
    // Succeeds even when hasTorch is false, so it is up to the caller to ask first.
    bool setTorch(bool on) override
    {
        state_->torch = on;
        return true;
    }
    bool focus(QPointF point) override
    {
        state_->focused.push_back(point);
        return state_->focusWorks;
    }
    double zoom() const override { return state_->zoom; }
    double minimumZoom() const override { return state_->minimumZoom; }
    double maximumZoom() const override { return state_->maximumZoom; }
    // Takes the factor without clamping, so a value within range proves that the caller limited
    // it.
    void setZoom(double factor) override { state_->zoom = factor; }

private:
    std::shared_ptr<ScriptedCameraState> state_;
};

// A recogniser that answers when the test says.
struct ScriptedRecognition {
    std::vector<RecognitionRequest> requests;
    std::vector<TextRecognizer::Done> waiting;

    // Answers the oldest waiting request; calling it with none waiting is undefined. The entry is
    // removed before the callback runs, because the callback may lead to a new request that
    // changes the list.
    void answer(std::optional<std::vector<OCRLine>> lines)
    {
        TextRecognizer::Done done = std::move(waiting.front());
        waiting.erase(waiting.begin());
        done(std::move(lines));
    }
};

class ScriptedRecognizer final : public TextRecognizer {
public:
    explicit ScriptedRecognizer(std::shared_ptr<ScriptedRecognition> script) : script_(std::move(script)) { }
    void recognise(RecognitionRequest request, Done done) override
    {
        script_->requests.push_back(std::move(request));
        script_->waiting.push_back(std::move(done));
    }

private:
    std::shared_ptr<ScriptedRecognition> script_;
};

} // namespace tessary::test
