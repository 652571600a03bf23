/*
 * Draws the page of one user-added MCP server, or the form that adds one, out of widgets made
 * afresh from the model. A model change passes through oncePerTurn to changed(), which compares a
 * text signature of the model's state with the last one and calls rebuild() only when they differ;
 * the two submit buttons are then switched on or off in place. Typed text goes straight to the
 * model's setters, and a rebuilt field is filled from the model again. The view becomes the
 * model's parent, and hiding the view cancels the model's work.
 */
#include "Tessary/features/connections/ui/NativeCustomMCPView.h"
#include "Tessary/features/connections/ui/ConnectionsWidgets.h"
#include "TessaryCore/connectors/ConnectionsModels.h"

#include "Tessary/features/connections/NativeCustomMCPModel.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignFooter.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

namespace {

using ConnectionsWidgets::label;

// The text goes in at construction and the callers listen to textEdited, which Qt sends for the
// user's own edits only, so filling a field during a rebuild never calls back into the model.
QLineEdit* field(const QString& text, const QString& placeholder, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace

// The first changed() draws the page at once: signature_ starts empty, while a real signature
// always holds its eight separators, so the two can't be equal.
NativeCustomMCPView::NativeCustomMCPView(NativeCustomMCPModel* model, QWidget* parent) : QWidget(parent), model_(model)
{
    // Ties the model's life to the view's, so the raw pointer that the button handlers use lasts
    // as long as the page they sit on. A caller must not delete the model itself.
    model_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(model_, &ChangeNotifier::changed, this, ConnectionsWidgets::oncePerTurn(this, [this] { changed(); }));
    changed();
    // Comes after the connect and the first draw, so whatever this changes in the model reaches
    // changed() like any later change.
    model_->autoSignIn();
}

// The work is cancelled whichever way the page is hidden, and nothing in this class starts it
// again when the page is shown.
void NativeCustomMCPView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    model_->cancelWork();
}

// Holds what decides which widgets rebuild() makes. A new piece of state read there has to be
// added here too, or the page stays as it was when that state changes. The typed URL, name, header
// and credential must stay out: with them in, each keystroke would replace the field being typed
// in.
QString NativeCustomMCPView::signature() const
{
    const NativeCustomMCPModel& m = *model_;
    const auto c = m.connection();
    // A missing error or notice is written as a dash and an empty one as nothing, because
    // rebuild() asks whether a message is present, not whether it has text.
    return QStringList{QString::number(int(m.content())),
                       QString::number(int(m.middle())),
                       m.busy() ? "b" : "",
                       m.error().value_or("-"),
                       m.notice().value_or("-"),
                       m.apiKey() ? "k" : "",
                       model_->auth().pending() ? "p" : "",
                       c ? c->status + c->name + QString::number(m.toolChips().size()) : "",
                       m.store().error().value_or("")}
        .join(u'|');
}

void NativeCustomMCPView::changed()
{
    // A field being typed in keeps its focus: the page is rebuilt only when the state around it changed.
    setWindowTitle(model_->navigationTitle());
    const QString now = signature();
    if (now != signature_) {
        signature_ = now;
        rebuild();
    }
    // Runs on each change, rebuilt or not: typed text is outside the signature, so a keystroke can
    // turn a button on or off only here. Both pointers are QPointers and become null once the page
    // that held the button is deleted.
    if (connectButton_)
        connectButton_->setEnabled(model_->canConnectServer());
    if (saveButton_)
        saveButton_->setEnabled(model_->canSubmitCredential());
}

void NativeCustomMCPView::rebuild()
{
    // The change may have begun with a click inside the old page. deleteLater keeps the clicked
    // widget alive until control is back in the event loop, where a plain delete would pull it
    // away under its own signal.
    if (content_) {
        ConnectionsWidgets::keepFocusIn(this, content_);
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::form, this);
    content_ = page;
    layout()->addWidget(page);
    QVBoxLayout* column = page->column();
    NativeCustomMCPModel& m = *model_;
    using C = NativeCustomMCPModel::Content;
    // Makes the page's main buttons with the busy flag as it is at this rebuild. That is enough to
    // keep them current, since busy is part of the signature and a change of it makes the buttons
    // anew.
    const auto primary = [this, page](const QString& title, const QString& symbol, std::function<void()> action) {
        return new MiniDesignAction(title, symbol, MiniDesignActionKind::primary, model_->busy(), Palette::accent(),
                                    Palette::elevatedSurface(), std::move(action), page);
    };
    switch (m.content()) {
    case C::loading: column->addWidget(new MiniDesignLoading(QStringLiteral("Loading connection"), 4, page)); break;
    case C::storeError:
        column->addWidget(new MiniDesignNotice(QStringLiteral("Let’s try that again."),
                                               m.store().error().value_or(QString()),
                                               QStringLiteral("wifi.exclamationmark"), page));
        column->addWidget(new MiniDesignAction(
            QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this] { model_->retryLoad(); }, page));
        break;
    case C::unavailable:
        column->addWidget(new MiniDesignEmpty(QStringLiteral("powerplug"), QStringLiteral("Not available yet"),
                                              QStringLiteral("Custom MCP connections aren’t available right now."),
                                              std::nullopt,
                                              MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), page));
        break;
    case C::notFound:
        column->addWidget(new MiniDesignEmpty(QStringLiteral("powerplug"), QStringLiteral("Server not found"),
                                              QStringLiteral("This connection is no longer available."), std::nullopt,
                                              MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), page));
        break;
    case C::add:
    case C::connection: {
        column->addWidget(label(m.title(), TextStyle::largeTitle, Palette::primaryText(), page, QFont::DemiBold));
        column->addWidget(label(m.subtitle(), TextStyle::subheadline, Palette::secondaryText(), page));
        if (m.error())
            column->addWidget(new MiniDesignNotice(QStringLiteral("Couldn’t connect"), *m.error(),
                                                   QStringLiteral("exclamationmark.circle"), page));
        if (m.content() == C::add) {
            column->addWidget(label(QStringLiteral("Server URL"), TextStyle::footnote, Palette::secondaryText(), page));
            QLineEdit* url = field(m.url(), QStringLiteral("https://example.com/mcp"), page);
            url->setObjectName(QStringLiteral("custom-mcp-url"));
            url->setAccessibleName(QStringLiteral("Server URL"));
            connect(url, &QLineEdit::textEdited, model_, &NativeCustomMCPModel::setURL);
            // Return is a separate way into the model that the button's enabled state doesn't hold
            // back, so it is submitAddress that has to cope with an unfinished address.
            connect(url, &QLineEdit::returnPressed, model_, &NativeCustomMCPModel::submitAddress);
            column->addWidget(url);
            column->addWidget(label(QStringLiteral("Name"), TextStyle::footnote, Palette::secondaryText(), page));
            QLineEdit* name = field(m.name(), QStringLiteral("My workspace"), page);
            connect(name, &QLineEdit::textEdited, model_, &NativeCustomMCPModel::setName);
            column->addWidget(name);
            // A busy form keeps its button under another title. nullopt stands for a server with
            // no connection yet, where Reconnect below passes the one on show.
            auto* go = primary(m.busy() ? QStringLiteral("Finding your tools…") : QStringLiteral("Connect server"),
                               QStringLiteral("arrow.up.right"), [this] { model_->connect(std::nullopt); });
            go->setObjectName(QStringLiteral("custom-mcp-connect"));
            // Kept for changed(), which sets the enabled state right after this rebuild and again
            // on each later change.
            connectButton_ = go;
            column->addWidget(go);
            column->addWidget(
                new MiniDesignFooter(QStringLiteral("A remote HTTPS address is all you need to start."), true, page));
            break;
        }
        // The add form has left the switch by now, so the model must have a connection whenever it
        // reports this content; there is no check here. The copy lets the handlers below capture
        // values that outlast this call.
        const CustomMCPConnection c = *m.connection();
        column->addWidget(label(c.name, TextStyle::subheadline, Palette::primaryText(), page, QFont::DemiBold));
        if (const auto host = c.hostLine())
            column->addWidget(label(*host, TextStyle::caption, Palette::secondaryText(), page));
        using M = NativeCustomMCPModel::Middle;
        switch (m.middle()) {
        case M::tools:
            // The list may be absent or present but empty. Either way only the heading and the
            // chips are left out; the chat button stays.
            if (c.tools && !c.tools->empty()) {
                column->addWidget(
                    label(QStringLiteral("%1 tools ready for your next conversation").arg(c.tools->size()),
                          TextStyle::subheadline, Palette::secondaryText(), page));
                // The number above counts the connection's whole tool list, while the model
                // decides which chips are shown and whether a line for further tools follows.
                for (const QString& chip : m.toolChips())
                    column->addWidget(label(chip, TextStyle::subheadline, Palette::primaryText(), page));
                if (const auto more = m.moreTools())
                    column->addWidget(label(*more, TextStyle::footnote, Palette::secondaryText(), page));
            }
            column->addWidget(primary(QStringLiteral("Use in chat"), QStringLiteral("arrow.up.right"),
                                      [this] { model_->openChat(); }));
            break;
        case M::reconnect:
            column->addWidget(
                primary(QStringLiteral("Reconnect"), QStringLiteral("link"), [this, c] { model_->connect(c); }));
            break;
        case M::signInChoices: {
            column->addWidget(
                primary(QStringLiteral("Sign in"), QStringLiteral("arrow.up.right"), [this] { model_->signIn(); }));
            auto* credentials = new QPushButton(QStringLiteral("Use a token or API key"), page);
            credentials->setFlat(true);
            connect(credentials, &QPushButton::clicked, model_, &NativeCustomMCPModel::useCredentials);
            column->addWidget(credentials);
            // The pending state is in the signature, so these rows appear and go with it.
            if (m.auth().pending()) {
                // The browser can't tell us the tab closed: say we are waiting and offer the way out.
                column->addWidget(label(QStringLiteral("Finish signing in in your browser."), TextStyle::subheadline,
                                        Palette::secondaryText(), page));
                auto* cancel = new QPushButton(QStringLiteral("Cancel"), page);
                connect(cancel, &QPushButton::clicked, this, [this] { model_->auth().cancel(); });
                column->addWidget(cancel);
            }
            break;
        }
        case M::credentialForm: {
            auto* type = new QComboBox(page);
            type->setAccessibleName(QStringLiteral("Credential type"));
            type->addItems({QStringLiteral("Token"), QStringLiteral("API key")});
            // Set before the signal is connected: otherwise drawing the form for an API key would
            // itself call setAPIKey. Index 0 is the token and 1 the API key, here and in the
            // handler, so the items can't be reordered alone.
            type->setCurrentIndex(m.apiKey() ? 1 : 0);
            connect(type, &QComboBox::currentIndexChanged, this, [this](int index) { model_->setAPIKey(index == 1); });
            column->addWidget(type);
            // Only an API key has a header field. Changing the type changes the signature, and the
            // rebuild adds or drops this field.
            if (m.apiKey()) {
                QLineEdit* header = field(m.header(), QStringLiteral("X-API-Key"), page);
                connect(header, &QLineEdit::textEdited, model_, &NativeCustomMCPModel::setHeader);
                column->addWidget(header);
            }
            QLineEdit* secret = field(m.secret(), QStringLiteral("Paste your credential"), page);
            secret->setEchoMode(QLineEdit::Password);
            secret->setObjectName(QStringLiteral("custom-mcp-credential"));
            secret->setAccessibleName(m.apiKey() ? QStringLiteral("API key") : QStringLiteral("Bearer token"));
            connect(secret, &QLineEdit::textEdited, model_, &NativeCustomMCPModel::setSecret);
            column->addWidget(secret);
            column->addWidget(label(QStringLiteral("Encrypted. Kept out of chat."), TextStyle::footnote,
                                    Palette::secondaryText(), page));
            auto* save = primary(QStringLiteral("Connect securely"), QStringLiteral("lock"),
                                 [this] { model_->submitCredential(); });
            saveButton_ = save;
            column->addWidget(save);
            if (c.offersSignIn()) {
                auto* back = new QPushButton(QStringLiteral("Sign in instead"), page);
                back->setFlat(true);
                connect(back, &QPushButton::clicked, model_, &NativeCustomMCPModel::signInInstead);
                column->addWidget(back);
            }
            break;
        }
        }
        // Reached from each of the inner cases, whose breaks leave the inner switch only.
        if (!isDisconnected(c.status)) {
            auto* disconnect = new QPushButton(QStringLiteral("Disconnect"), page);
            disconnect->setFlat(true);
            disconnect->setEnabled(!m.busy());
            connect(disconnect, &QPushButton::clicked, this, [this, name = c.name] {
                // Its parent is the view, not the page: a rebuild while the question is open
                // deletes the page and would take the alert with it.
                auto* alert =
                    new KitAlert(QStringLiteral("Disconnect %1?").arg(name),
                                 QStringLiteral("Quibb will lose access. Changes already made and information "
                                                "in your chats will remain."),
                                 this);
                alert->setAttribute(Qt::WA_DeleteOnClose);
                alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
                QAbstractButton* go = alert->addButton(QStringLiteral("Disconnect"), KitAlert::Role::destructive);
                // Closing deletes the alert through the event loop, so it and its button still
                // exist when finished arrives. Only the destructive button disconnects; any other
                // way of closing changes nothing.
                connect(alert, &QDialog::finished, this, [this, alert, go] {
                    if (alert->clickedButton() == go)
                        model_->disconnect();
                });
                // open() returns at once and the answer comes through finished, so the model can
                // go on changing meanwhile.
                alert->open();
            });
            column->addWidget(disconnect);
        }
        break;
    }
    }
    // Outside the switch, so a notice stands under whichever content was drawn, loading and error
    // pages included.
    if (m.notice())
        column->addWidget(label(*m.notice(), TextStyle::subheadline, Palette::secondaryText(), page));
    column->addStretch(1);
}

} // namespace tessary
