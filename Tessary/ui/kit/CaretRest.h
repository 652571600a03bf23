#pragma once

#include "Tessary/ui/style/ThemeTraitsSource.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace tessary {

// The text cursor of every field stops blinking once the desktop's cursor-blink timeout has passed
// without input, as the desktop's own fields do, and blinks again at the next key, click or focus
// change. Resting sets the cursor flash time to 0: the cursor stays drawn and no field keeps a
// blink timer. One wait runs at a time and only while the cursor blinks.
class CaretRest : public QObject {
    Q_OBJECT
public:
    explicit CaretRest(Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~CaretRest() override;

    void setBlink(const CursorBlink& blink);
    bool resting() const { return resting_; }
    // The flash time the cursor blinks with while awake.
    int awakeFlashTime() const { return flash_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void input();
    void wake();
    QCoro::Task<> watch();

    Clock& clock_;
    CursorBlink blink_;
    const int platformFlash_; // the platform theme's, when the desktop names none
    int flash_ = 0;
    bool resting_ = false;
    bool watching_ = false;
    std::chrono::milliseconds lastInput_{0};
    CancellationToken cancel_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tessary
