#pragma once

#include "Tessary/features/vaultrequest/NativeVaultRequestScreen.h"
#include "Tessary/ui/kit/KitBinding.h"

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/net/AppEnvironment.h"
#include "TessaryCore/vault/NativeVaultRequest.h"

#include <QImage>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace tessary {

class MiniDesignLabel;

// The rules of the code block, apart from how it draws.
struct NativeVerificationRules {
    // The website's host; empty when it does not parse or has none (a bare domain has none).
    static QString siteHost(const QString& website);
    // "/api/v1/vault/favicon?domain=" and the host with only unreserved characters kept: "&", "=" and
    // "+" in a host must not add or change parameters.
    static QString faviconPath(const QString& host);
    // The code held to the requested length, or to 128 characters without one (characters as the
    // user sees them).
    static QString capped(const QString& code, std::optional<qint64> length);
    // 6 points between digits for a code of fewer than nine; none otherwise.
    static double tracking(std::optional<qint64> length);
    static bool numeric(const QString& inputMode) { return inputMode == u"numeric"; }
};

// The verification block of a vault request: the site with its icon, where the code was sent, and the
// code field. The code is the form's, edited through the binding.
class NativeVerificationFields : public QWidget {
    Q_OBJECT
public:
    NativeVerificationFields(NativeVerificationRequest request, AppEnvironment environment, KitBinding<QString> code,
                             NativeVaultRequestScreen::Icon icon, QWidget* parent = nullptr);
    ~NativeVerificationFields() override;

    QLineEdit* codeField() const { return field_; }
    QString host() const { return host_; }
    bool hasFavicon() const { return !favicon_.isNull(); }
    // Reads the bound code again.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void loadIcon();
    void showIcon();

    NativeVerificationRequest request_;
    AppEnvironment environment_;
    KitBinding<QString> code_;
    NativeVaultRequestScreen::Icon iconOf_;
    QString host_;
    QImage favicon_;
    QLabel* icon_;
    QLineEdit* field_;
    CancellationToken load_;
};

} // namespace tessary
