/*
 * Shows the two consent wordings from ConsentTexts as small centred text. The SMS consent hands
 * its colour to the label it derives from, while the legal sentence is built as HTML with the
 * colour written in, so render() notes the ink it used and paintEvent() builds the text again when
 * the theme's ink differs.
 */
#include "Tessary/ui/kit/ConsentTextViews.h"

#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/account/ConsentTexts.h"

namespace tessary {

namespace {
constexpr double consentPoints = 12;
constexpr double consentLineSpacing = 2;
} // namespace

PhoneSMSConsentText::PhoneSMSConsentText(QWidget* parent)
    : MiniDesignLabel(ConsentTexts::phoneSMSConsent(), MiniDesignText::systemFont(consentPoints, QFont::Normal),
                      Palette::tertiaryText(), parent)
{
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWordWrap(true);
    setExtraLineSpacing(consentLineSpacing);
}

SignUpLegalLinksText::SignUpLegalLinksText(QWidget* parent) : QLabel(parent)
{
    setFont(MiniDesignText::systemFont(consentPoints, QFont::Normal));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setOpenExternalLinks(true);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    render();
}

QString SignUpLegalLinksText::plainText() const
{
    QString out;
    for (const auto& run : ConsentTexts::signUpLegalRuns())
        out += run.text;
    return out;
}

void SignUpLegalLinksText::render()
{
    // Our own fixed wording; every run is escaped all the same.
    ink_ = Palette::tertiaryText().current();
    const QString ink = ink_.name();
    // The colour goes in before any run is added, so a percent sign in the wording is never taken
    // for a placeholder.
    QString html = QStringLiteral("<p style=\"line-height: 120%; color: %1;\">").arg(ink);
    for (const auto& run : ConsentTexts::signUpLegalRuns()) {
        const QString text = run.text.toHtmlEscaped();
        // A run without a link is plain words. For a link, one arg call fills all three places in
        // a single pass, so an encoded %20 in the address stays as it is.
        if (run.link.isEmpty())
            html += text;
        else
            html +=
                QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none; font-weight: 600;\">%3</a>")
                    .arg(QString::fromUtf8(run.link.toEncoded()).toHtmlEscaped(), ink, text);
    }
    html += QStringLiteral("</p>");
    setText(html);
}

void SignUpLegalLinksText::paintEvent(QPaintEvent* event)
{
    // The theme changed since the text was laid out: the colours follow.
    if (Palette::tertiaryText().current() != ink_)
        render();
    // Painting comes after the check, so this paint already shows the new colour.
    QLabel::paintEvent(event);
}

} // namespace tessary
