/*
 * Defines the plain values that carry a session's state and its ending between the engine, the
 * view and the host. An outcome is a variant, so it holds one ending at a time; the static
 * functions build it and result reads the card back out. The defaulted comparisons let a holder
 * detect a change by comparing whole values, as the view does before it rebuilds.
 */
#pragma once

#include "CardScanKit/CardScanCore/CardScannerConfiguration.h"
#include "CardScanKit/CardScanCore/CardTextExtraction.h"

#include <QPointF>

#include <optional>
#include <variant>

namespace tessary {

enum class CancelReason { user, systemBack };
enum class ScannerFailure { cameraUnavailable, invalidConfiguration };

// The one way a scanner session ends.
struct ScanOutcome {
    struct Completed {
        CardScanResult result;
        bool operator==(const Completed&) const = default;
    };
    struct Cancelled {
        CancelReason reason = CancelReason::user;
        bool operator==(const Cancelled&) const = default;
    };
    struct Failed {
        ScannerFailure failure = ScannerFailure::cameraUnavailable;
        bool operator==(const Failed&) const = default;
    };
    struct ManualEntryRequested {
        bool operator==(const ManualEntryRequested&) const = default;
    };
    struct TimedOut {
        bool operator==(const TimedOut&) const = default;
    };

    std::variant<Completed, Cancelled, Failed, ManualEntryRequested, TimedOut> value;

    // Equal means the same alternative with equal contents, so a cancel by user differs from one
    // by systemBack.
    bool operator==(const ScanOutcome&) const = default;

    static ScanOutcome completed(CardScanResult result) { return {Completed{std::move(result)}}; }
    static ScanOutcome cancelled(CancelReason reason) { return {Cancelled{reason}}; }
    static ScanOutcome failed(ScannerFailure failure) { return {Failed{failure}}; }
    static ScanOutcome manualEntryRequested() { return {ManualEntryRequested{}}; }
    static ScanOutcome timedOut() { return {TimedOut{}}; }

    // The pointer leads into this outcome, so it must not be kept after the outcome is changed or
    // destroyed. It is null for the four other endings.
    const CardScanResult* result() const
    {
        const auto* done = std::get_if<Completed>(&value);
        return done ? &done->result : nullptr;
    }
};

// Sent to the host each time the shown message changes.
struct ScannerProgress {
    ScannerMessage message = ScannerMessage::ready;
    bool warning = false;
    bool operator==(const ScannerProgress&) const = default;
};

enum class ScannerAction { close, manualEntry, retry, confirm, toggleTorch, zoomIn, zoomOut };

// What the scanner view draws.
struct ScannerState {
    ScannerMessage message = ScannerMessage::ready;
    bool warningVisible = false;
    std::optional<QString> numberPreview{};
    std::optional<QString> expiryPreview{};
    bool expiryPreviewInvalid = false;
    bool readyToConfirm = false;
    bool torchEnabled = false;
    bool torchAvailable = false;
    std::optional<QPointF> focusPoint{};

    // A field added above joins this comparison by itself, and a change in it then makes the view
    // rebuild its sections.
    bool operator==(const ScannerState&) const = default;
};

} // namespace tessary
