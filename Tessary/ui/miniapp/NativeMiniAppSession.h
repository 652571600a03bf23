#pragma once

#include "TessaryCore/analytics/MiniAppLoadRecorder.h"
#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/navigation/NativeConnectorDestination.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace tessary {

// One opened mini app: stays resident after closing so it reopens where the user left it. Each presentation
// is a visit, timed until the screen first settles or the user leaves, and reported once to analytics.
class NativeMiniAppSession : public MiniAppLoadRecorder {
    Q_OBJECT
public:
    explicit NativeMiniAppSession(NativeConnectorDestination destination, QObject* parent = nullptr);
    ~NativeMiniAppSession() override;

    // The identifier a visit reports: the feature's own, "calls" for a saved call, "connector-store" for the store.
    static QString visitDestination(const NativeConnectorDestination& destination);
    const MiniAppLoadVisit& visit() const { return *visit_; }

    QUuid id() const { return id_; }
    const NativeConnectorDestination& destination() const { return destination_; }
    std::optional<MiniAppLoadVisit::Outcome> outcome() const { return outcome_; }
    bool hasUsableContent() const { return hasUsableContent_; }
    bool isPresented() const override { return isPresented_; }
    int presentation() const { return presentation_; }

    void record(MiniAppLoadVisit::Outcome outcome) override;
    // Runs the installed close action with the discard flag; does nothing until one is installed.
    void close(bool discard);
    void setClose(std::function<void(bool)> close) { close_ = std::move(close); }
    // Asks whoever presents the session to close it as its close control would (unsaved edits ask first).
    void requestClose() { emit closeRequested(); }
    void markPresented(bool presented);

    // The session of the mini app a widget sits in, or nullptr outside one.
    static NativeMiniAppSession* of(const QObject* widget);
    // Makes the session findable from everything under the host (its modal).
    void install(QObject* host);

signals:
    void changed();
    void closeRequested();

private:
    QUuid id_;
    NativeConnectorDestination destination_;
    std::optional<MiniAppLoadVisit::Outcome> outcome_;
    bool hasUsableContent_ = false;
    bool isPresented_ = false;
    int presentation_ = 0;
    std::function<void(bool)> close_;
    std::unique_ptr<MiniAppLoadVisit> visit_;
    std::optional<int> visitPresentation_;
};

} // namespace tessary
