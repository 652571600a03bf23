/*
 * Builds the browser page and keeps it equal to the screen's store. A keystroke goes to the
 * store's setAddress(), which emits changed(), and refresh() then redraws the controls from the
 * store, so no control holds state of its own. The buttons go to the screen, not to the store. The
 * constructor creates the widgets first, then connects them, and ends with a refresh that fills in
 * the texts left empty until then.
 */
#include "Tessary/features/browser/ui/NativePersonalBrowserView.h"

#include "Tessary/features/browser/PersonalBrowserScreen.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/kit/MiniDesignFooter.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/navigation/NavigationStack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessary {

NativePersonalBrowserView::NativePersonalBrowserView(PersonalBrowserScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen)
{
    auto* outer = flatColumn(this, 0);
    // The bar has its own side margins because the outer column has none, which lets the scroll
    // area reach the page's edges.
    auto* bar = new QVBoxLayout;
    bar->setContentsMargins(20, 12, 20, 0);
    auto* title = new MiniDesignLabel(QStringLiteral("Browser"), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                      Palette::primaryText(), this);
    bar->addWidget(title, 0, Qt::AlignHCenter);
    NavigationStack::nameInBar(this, title->text(), title);
    outer->addLayout(bar);

    // The form scrolls over the screen's own background, at the form's readable width.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so with the horizontal bar off the labels wrap
    // instead of running out of view.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport must not fill itself, or it would cover the background painted in paintEvent().
    scroll->viewport()->setAutoFillBackground(false);
    auto* form = new QWidget;
    // The padding stands inside the form's width.
    auto* column = paddedColumn(form, {22, 22, 22, 22}, 20);
    auto* cards = new QWidget(form);
    auto* cardColumn = flatColumn(cards, 14);

    auto* addressRow = new KitPanel(Palette::surface(), 15, false, cards);
    auto* row = paddedRow(addressRow, {16, 16, 16, 16}, 12);
    auto* globe = new QLabel(addressRow);
    setSymbolPicture(globe, QStringLiteral("globe"), Palette::secondaryText(), 15, 18);
    row->addWidget(globe);
    address_ = new QLineEdit(addressRow);
    address_->setPlaceholderText(QStringLiteral("example.com"));
    address_->setAccessibleName(QStringLiteral("Website address"));
    // These hints guide input methods such as on-screen keyboards. A hardware keyboard can still
    // enter other text, so the store checks the address itself.
    address_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    makeSeeThrough(address_);
    row->addWidget(address_, 1);
    cardColumn->addWidget(addressRow);
    // Created without a caption, since refresh() sets it to match whether an open is running.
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
    // The text never changes, so refresh() only shows or hides this label; the error label gets
    // its text there as well.
    warning_ = new MiniDesignLabel(QString::fromUtf8(PersonalBrowserStore::navigationWarningText),
                                   MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(), cards);
    warning_->setWordWrap(true);
    cardColumn->addWidget(warning_);
    column->addWidget(cards);
    // The text contains the assistant's name, which can change while the page exists, so refresh()
    // supplies it.
    footnote_ = new MiniDesignFooter(QString(), false, form);
    column->addWidget(footnote_);
    // Has no parent until setWidget() below hands it to the scroll area, which then owns it.
    auto* page = new QWidget;
    auto* padding = flatColumn(page, 0);
    padding->addWidget(readableWidth(form, MiniDesignPageLayout::form), 0, Qt::AlignTop);
    // Takes the spare height, so a short form stays at the top of a tall window.
    padding->addStretch(1);
    scroll->setWidget(page);
    // QScrollArea::setWidget() turns this on, so it has to be switched off after that call, not
    // before.
    page->setAutoFillBackground(false); // set by the scroll area
    outer->addWidget(scroll, 1);

    PersonalBrowserStore& model = screen_.store();
    // textEdited fires for the user's typing only. With textChanged, the setText() in refresh()
    // would be sent back to the store as input.
    connect(address_, &QLineEdit::textEdited, &model, &PersonalBrowserStore::setAddress);
    // Return works even while the button is disabled; the store's open() then returns at once if
    // it is busy or the address is unusable.
    connect(address_, &QLineEdit::returnPressed, this, [this] { screen_.open(); });
    connect(open_, &QPushButton::clicked, this, [this] { screen_.open(); });
    connect(shared_, &QPushButton::clicked, this, [this] { screen_.openShared(); });
    connect(&model, &PersonalBrowserStore::changed, this, &NativePersonalBrowserView::refresh);
    // The name is not part of the store, so its change needs a connection of its own for the
    // footnote.
    connect(&screen_, &PersonalBrowserScreen::assistantChanged, this, &NativePersonalBrowserView::refresh);
    refresh();
}

PersonalBrowserStore& NativePersonalBrowserView::store() const
{
    return screen_.store();
}

// Null while no sheet shows; the screen tracks the sheet with a guarded pointer, so a destroyed
// one is not returned.
QWidget* NativePersonalBrowserView::sheet() const
{
    return screen_.sheet();
}

void NativePersonalBrowserView::refresh()
{
    const PersonalBrowserStore& model = screen_.store();
    // During typing the texts are already equal and the field is left alone. Setting it anyway
    // would move the cursor to the end, which disturbs an edit in the middle. They differ after an
    // account reset, which empties the field.
    if (address_->text() != model.address())
        address_->setText(model.address());
    open_->setText(model.openTitle());
    open_->setEnabled(model.canOpen());
    // A hidden widget takes no room in its layout, so the cards close up when the button, spinner
    // or messages are absent.
    shared_->setVisible(model.existing().has_value());
    spinner_->setVisible(model.busy());
    error_->setVisible(model.error().has_value());
    error_->setText(model.error().value_or(QString()));
    warning_->setVisible(model.navigationWarning());
    footnote_->setText(PersonalBrowserStore::footnote(screen_.assistantName()));
}

void NativePersonalBrowserView::paintEvent(QPaintEvent*)
{
    // Painted on the page itself, beneath its children; it shows wherever they do not fill their
    // own background.
    QPainter p(this);
    WatercolorCanvas::paint(p, rect(), false, Theme::traits());
}

} // namespace tessary
