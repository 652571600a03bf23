#pragma once

#include <QString>
#include <QUrl>

namespace tessary {

// The consent wording of signing in with a phone number.
struct ConsentTexts {
    static QString phoneSMSConsent();

    // "By tapping Continue, you agree to our Terms and Privacy Notice." with the two labels linked.
    struct LegalRun {
        QString text;
        QUrl link; // empty for plain words
    };
    static QList<LegalRun> signUpLegalRuns();
    static QUrl termsPage();
    static QUrl privacyNoticePage();
};

} // namespace tessary
