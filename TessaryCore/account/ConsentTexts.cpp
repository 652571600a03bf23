/*
 * Provides the fixed consent sentence for text messages and the sign-up legal line, whose linked
 * labels take their targets from the two page functions.
 */
#include "TessaryCore/account/ConsentTexts.h"

namespace tessary {

QString ConsentTexts::phoneSMSConsent()
{
    return QStringLiteral("You agree to receive a One Time Password Confirmation Code from Tessary. Message frequency "
                          "varies. Message and data rates may apply. Reply HELP for help, STOP to cancel.");
}

QUrl ConsentTexts::termsPage()
{
    return QUrl(QStringLiteral("https://tessaryhq.com/terms"));
}

QUrl ConsentTexts::privacyNoticePage()
{
    return QUrl(QStringLiteral("https://tessaryhq.com/privacy"));
}

QList<ConsentTexts::LegalRun> ConsentTexts::signUpLegalRuns()
{
    // The runs are meant to be joined as they stand, so the spaces around the links belong to the
    // plain runs.
    return {{QStringLiteral("By tapping Continue, you agree to our "), {}},
            {QStringLiteral("Terms"), termsPage()},
            {QStringLiteral(" and "), {}},
            {QStringLiteral("Privacy Notice"), privacyNoticePage()},
            {QStringLiteral("."), {}}};
}

} // namespace tessary
