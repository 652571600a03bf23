#pragma once

#include "CardScanKit/CardScannerView/CardScannerView.h"

#include "Tessary/ui/kit/KitSheet.h"
#include "TessaryCore/vault/VaultRecords.h"

#include <QUuid>

#include <functional>
#include <optional>

namespace tessary {

// One showing of the scanner sheet; an outcome counts only for the session still shown.
struct NativeVaultCardScanSession {
    QUuid id = QUuid::createUuid();
    bool operator==(const NativeVaultCardScanSession&) const = default;
};

// The sheet that reads a card's number and expiry with the camera: the scanner with the vault's
// settings, its own title, status line and controls, over the window dimmed behind it. Its one way
// out is the bar's "Close" (and Escape), which ends the scan as cancelled. Nothing the camera sees
// is kept or sent.
class NativeVaultCardScanner : public KitSheet {
    Q_OBJECT
public:
    // What the scanner has read of the card so far: the number once confirmed, the expiry once read
    // valid. Kept while the card moves out of the frame, so that it reaches the form however the
    // sheet closes.
    struct Reading {
        std::optional<QString> number;
        std::optional<QString> expiry;
    };

    NativeVaultCardScanner(std::function<void(const ScanOutcome&)> onOutcome, ScannerModel::Services services = {},
                           QWidget* parent = nullptr);
    ~NativeVaultCardScanner() override;

    CardScannerView* scanner() const { return scanner_; }
    const Reading& reading() const { return reading_; }
    // Ends the scan as cancelled, as the way out and Escape do; the sheet closes once the host has
    // its outcome (or at once when the scan had ended already).
    void reject() override;

    static CardScannerConfiguration configuration();
    // Puts a scan into the card draft: a completed scan's number and expiry, else what was read before
    // the sheet closed. The notice for the editor, or none.
    static std::optional<QString> apply(const ScanOutcome& outcome, NativeVaultItem& draft, const Reading& read = {});
    // The first field with the label, or with the label's role, gets the value; else a new field.
    static void setCardField(QStringView label, const QString& value, bool concealed, NativeVaultItem& draft);
    // The status line: the vault's own sentence for a refused camera, else the scanner's text.
    static QString statusText(ScannerMessage message);

private:
    void noteReading();

    CardScannerView* scanner_;
    Reading reading_;
};

} // namespace tessary
