#include "Tessary/features/browser/ui/NativePersonalBrowserView.h"

#include "Tessary/state/AppState.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/MiniDesignFooter.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessary {

NativePersonalBrowserView::NativePersonalBrowserView(PersonalBrowserClient& client, AppState* appState,
                                                     SheetPresenter sheets, QWidget* parent)
    : QWidget(parent), appState_(appState), sheets_(std::move(sheets))
{
    QPointer<AppState> state(appState);
    model_ = new NativePersonalBrowserModel(
        client, [state]() -> std::optional<QString> { return state ? state->token() : std::nullopt; }, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QVBoxLayout;
    bar->setContentsMargins(20, 12, 20, 0);
    bar->addWidget(new MiniDesignLabel(QStringLiteral("Browser"),
                                       MiniDesignText::font(TextStyle::body, QFont::DemiBold), Palette::primaryText(),
                                       this),
                   0, Qt::AlignHCenter);
    outer->addLayout(bar);

    // The form scrolls over the screen's own background, at the form's readable width.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    auto* cards = new QWidget(form);
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(14);

    auto* addressRow = new KitPanel(Palette::surface(), 15, false, cards);
    auto* row = new QHBoxLayout(addressRow);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto* globe = new QLabel(addressRow);
    setSymbolPicture(globe, QStringLiteral("globe"), Palette::secondaryText(), 15, 18);
    row->addWidget(globe);
    address_ = new QLineEdit(addressRow);
    address_->setPlaceholderText(QStringLiteral("example.com"));
    address_->setAccessibleName(QStringLiteral("Website address"));
    address_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    makeSeeThrough(address_);
    row->addWidget(address_, 1);
    cardColumn->addWidget(addressRow);
    open_ = new QPushButton(cards);
    open_->setDefault(true);
    open_->setFont(MiniDesignText::font(TextStyle::body, QFont::DemiBold));
    open_->setMinimumHeight(44);
    cardColumn->addWidget(open_);
    shared_ = new QPushButton(QStringLiteral("Open shared browser"), cards);
    shared_->setFlat(true);
    shared_->setMinimumHeight(44);
    cardColumn->addWidget(shared_);
    spinner_ = new ProgressSpinner(20, Palette::secondaryText(), cards);
    cardColumn->addWidget(spinner_, 0, Qt::AlignHCenter);
    error_ =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(), cards);
    error_->setWordWrap(true);
    cardColumn->addWidget(error_);
    warning_ = new MiniDesignLabel(QString::fromUtf8(NativePersonalBrowserModel::navigationWarningText),
                                   MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(), cards);
    warning_->setWordWrap(true);
    cardColumn->addWidget(warning_);
    column->addWidget(cards);
    footnote_ = new MiniDesignFooter(QString(), false, form);
    column->addWidget(footnote_);
    auto* page = new QWidget;
    auto* padding = new QVBoxLayout(page);
    padding->setContentsMargins(22, 22, 22, 22);
    padding->addWidget(readableWidth(form, MiniDesignPageLayout::form), 0, Qt::AlignTop);
    padding->addStretch(1);
    scroll->setWidget(page);
    page->setAutoFillBackground(false); // set by the scroll area
    outer->addWidget(scroll, 1);

    connect(address_, &QLineEdit::textEdited, model_, &NativePersonalBrowserModel::setAddress);
    connect(address_, &QLineEdit::returnPressed, this, [this] { model_->open(); });
    connect(open_, &QPushButton::clicked, this, [this] { model_->open(); });
    connect(shared_, &QPushButton::clicked, this, [this] {
        if (model_->existing())
            model_->present(*model_->existing());
    });
    connect(model_, &NativePersonalBrowserModel::changed, this, &NativePersonalBrowserView::refresh);
    if (appState)
        connect(appState, &AppState::didChange, this, [this](AppState::Field field) {
            if (field == AppState::Field::token) {
                // The reset comes first, so the new lookup is the current one.
                model_->resetForAccount();
                model_->loadExisting();
            } else if (field == AppState::Field::assistantPreferences) {
                refresh();
            }
        });
    refresh();
}

void NativePersonalBrowserView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!looked_) {
        looked_ = true;
        model_->loadExisting();
    }
}

void NativePersonalBrowserView::refresh()
{
    if (address_->text() != model_->address())
        address_->setText(model_->address());
    open_->setText(model_->openTitle());
    open_->setEnabled(model_->canOpen());
    shared_->setVisible(model_->existing().has_value());
    spinner_->setVisible(model_->busy());
    error_->setVisible(model_->error().has_value());
    error_->setText(model_->error().value_or(QString()));
    warning_->setVisible(model_->navigationWarning());
    footnote_->setText(NativePersonalBrowserModel::footnote(appState_ ? appState_->assistantPreferences().name
                                                                      : QStringLiteral("Quibb")));

    // The sheet follows the destination: presented when set, gone when cleared.
    const std::optional<QString>& destination = model_->destination();
    if (sheet_ && destination != sheetFor_) {
        QWidget* old = sheet_;
        sheet_ = nullptr;
        old->close();
    }
    if (destination && !sheet_ && sheets_) {
        sheetFor_ = destination;
        sheet_ = sheets_(this, *destination);
        if (sheet_) {
            QPointer<NativePersonalBrowserModel> model(model_);
            const QString shown = *destination;
            connect(sheet_, &QObject::destroyed, this, [model, shown] {
                if (model && model->destination() == shown)
                    model->dismissDestination();
            });
        }
    }
}

void NativePersonalBrowserView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    WatercolorCanvas::paint(p, rect(), false, Theme::traits());
}

} // namespace tessary
