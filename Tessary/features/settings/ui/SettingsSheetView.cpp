/*
 * Builds the settings hub once, in the constructor, from a fixed table of rows and the services
 * passed in. One lambda turns each table entry into a button and files it under its destination,
 * where row() finds it. A click goes through open() to the navigation stack around the view. The
 * services supply the optional companion row, what signing out needs and the bundle for the
 * version line. The first showing with a load recorder present is reported as a local load.
 */
#include "Tessary/features/settings/ui/SettingsSheetView.h"

#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "TessaryCore/analytics/MiniAppLoadRecorder.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignRow.h"
#include "Tessary/ui/kit/MiniDesignSection.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Plain string pointers let the table be constexpr. Titles and subtitles are decoded as UTF-8, but
// the symbol and the ID as Latin-1, so those two should stay ASCII. A null ID leaves the button
// without an object name.
struct HubRow {
    SettingsDestination destination;
    const char* title;
    const char* subtitle;
    const char* symbol;
    MiniDesignIconTone tone;
    const char* accessibilityID;
};

// The section's rows in order; the companion switch goes just before "FAQ & Support".
constexpr HubRow preferenceRows[] = {
    {SettingsDestination::profile, "Sign-in details", "Verified email and phone", "lock", MiniDesignIconTone::blue,
     nullptr},
    {SettingsDestination::yourAssistant, "Your assistant", "Name, color and voice", "sparkle",
     MiniDesignIconTone::ochre, "settings-assistant"},
    {SettingsDestination::notifications, "Notifications", "Choose which updates you receive", "bell",
     MiniDesignIconTone::sage, nullptr},
    {SettingsDestination::quillet, "Dictation", "Dictation & keyboard", "waveform", MiniDesignIconTone::lavender,
     "settings-quillet"},
    {SettingsDestination::quibbConnections, "Connections", "Apps and services Quibb can use", "link",
     MiniDesignIconTone::blue, nullptr},
    {SettingsDestination::support, "FAQ & Support", "Find answers and get help", "questionmark.circle",
     MiniDesignIconTone::ochre, nullptr},
};

} // namespace

SettingsSheetView::SettingsSheetView(SettingsServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services))
{
    setWindowTitle(QStringLiteral("Settings"));
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::form, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
    QVBoxLayout* column = page->column();

    const auto makeRow = [this](const HubRow& spec, QWidget* parent) {
        auto* row =
            new KitRowButton(new MiniDesignRow(QString::fromUtf8(spec.title), QString::fromUtf8(spec.subtitle),
                                               QString::fromLatin1(spec.symbol), std::nullopt, std::nullopt, spec.tone),
                             parent);
        row->setAccessibleName(QString::fromUtf8(spec.title));
        if (spec.accessibilityID)
            row->setObjectName(QString::fromLatin1(spec.accessibilityID));
        // Copied out of the entry because the click comes long after this call, and the entry for
        // "Me" is a temporary that is gone by then.
        const SettingsDestination destination = spec.destination;
        connect(row, &QAbstractButton::clicked, this, [this, destination] { open(destination); });
        // Holds one button per destination: a second row for the same destination would take the
        // first one's place in row().
        rows_[destination] = row;
        return row;
    };

    column->addWidget(makeRow(
        {SettingsDestination::me, "Me", "Your contact card", "person.crop.circle", MiniDesignIconTone::sage, nullptr},
        page));
    column->addWidget(kitDivider(page));

    auto* rows = new QWidget;
    auto* rowsLayout = flatColumn(rows, 4);
    bool first = true;
    for (const HubRow& spec : preferenceRows) {
        // The companion is asked for only at the support row, and both an empty function and a
        // null result mean there is none.
        QWidget* companion = spec.destination == SettingsDestination::support && services_.companionRow
                                 ? services_.companionRow(rows)
                                 : nullptr;
        if (companion) {
            rowsLayout->addWidget(kitDivider(rows));
            companion->setContentsMargins(8, 6, 8, 6);
            rowsLayout->addWidget(companion);
        }
        // Dividers go before a row, never after the last one. The six entries give five dividers,
        // or six with a companion, which brings its own.
        if (!first)
            rowsLayout->addWidget(kitDivider(rows));
        first = false;
        rowsLayout->addWidget(makeRow(spec, rows));
    }
    column->addWidget(new MiniDesignSection(QStringLiteral("Account & preferences"), rows, page));
    column->addWidget(kitDivider(page));

    auto* signOut = new KitTextButton(QStringLiteral("Sign Out"), MiniDesignText::font(TextStyle::body), 0, 0, page);
    signOut->setObjectName(QStringLiteral("settings-sign-out"));
    signOut->setInk(Palette::systemRed());
    signOut->setPadding(QMargins(0, 12, 0, 12));
    signOut->setAlignment(Qt::AlignCenter);
    signOut->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    signOut_ = signOut;
    connect(signOut, &QAbstractButton::clicked, this, [this] {
        // The clock is optional and is dereferenced in the call, so without one a click does
        // nothing.
        if (services_.clock)
            SettingsHub::signOut(services_.appState, *services_.clock);
    });
    column->addWidget(signOut);

    auto* footer = new QWidget(page);
    auto* footerLayout = flatColumn(footer, 8);
    legal_ = new QLabel(footer);
    legal_->setTextFormat(Qt::RichText);
    legal_->setAlignment(Qt::AlignHCenter);
    legal_->setFont(MiniDesignText::font(TextStyle::footnote));
    // The links' colour is written into the text, so the text is written again for another appearance.
    followAppearance(legal_, [legal = legal_] {
        // The first argument fills both %1 places. All three go into one arg() call because it
        // replaces them in a single pass; in chained calls, an escape such as %20 in an encoded
        // address could be taken for a placeholder.
        legal->setText(
            QStringLiteral(
                "<a style=\"color:%1\" href=\"%2\">Terms</a> · <a style=\"color:%1\" href=\"%3\">Privacy Policy</a>")
                .arg(Palette::kitInk().current().name(), SettingsHub::termsURL().toString(QUrl::FullyEncoded),
                     SettingsHub::privacyURL().toString(QUrl::FullyEncoded)));
    });
    // Links work by mouse and by keyboard, while the text itself cannot be selected.
    legal_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // QLabel does not open links itself unless told to; it emits linkActivated, and the address
    // goes to URLOpener.
    connect(legal_, &QLabel::linkActivated, this, [](const QString& link) { URLOpener::open(QUrl(link)); });
    version_ = new MiniDesignLabel(SettingsHub::versionText(services_.bundle), MiniDesignText::font(TextStyle::caption),
                                   Palette::secondaryText(), footer);
    version_->setAlignment(Qt::AlignHCenter);
    footerLayout->addWidget(legal_);
    footerLayout->addWidget(version_);
    column->addWidget(footer);
}

// Uses find() because operator[] would add an empty entry for an unknown destination and cannot be
// called on a const map.
QAbstractButton* SettingsSheetView::row(SettingsDestination destination) const
{
    const auto it = rows_.find(destination);
    return it == rows_.end() ? nullptr : it->second;
}

void SettingsSheetView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Everything here is local: the page is ready as soon as it shows.
    if (!reported_) {
        // Looked up on showing, when the view has its place among its parents. Without a recorder
        // the flag stays unset, so a later showing tries again.
        if (MiniAppLoadRecorder* session = MiniAppLoadRecorder::of(this)) {
            reported_ = true;
            session->record(MiniAppLoadVisit::Outcome::local);
        }
    }
}

// The stack is looked up at the click, so the view can be moved into one after it is built;
// outside a stack a click has no effect.
void SettingsSheetView::open(SettingsDestination destination)
{
    if (NavigationStack* stack = NavigationStack::of(this))
        stack->push(destination);
}

} // namespace tessary
