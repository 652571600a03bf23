/*
 * Turns what a secret request asks for into form content: empty vault fields, an instruction for
 * finding a one-time code, and a check of the code that was typed.
 */
#include "TessaryCore/vault/NativeVaultRequest.h"

#include "TessaryCore/base/TextCount.h"

namespace tessary {

std::vector<NativeVaultField> NativeVaultPreset::freshFields() const
{
    std::vector<NativeVaultField> out;
    out.reserve(fields.size());
    // The preset's optional flag is not passed on, so a caller that needs it must read it from the
    // preset.
    for (const Field& field : fields)
        out.push_back(NativeVaultField::make(field.label, field.type, field.concealed, QString(), field.role));
    return out;
}

QString NativeVerificationRequest::instruction() const
{
    const auto sent = [this](const char* by) {
        QString text = QStringLiteral("Enter the code sent by ") + QLatin1StringView(by);
        // With no destination the sentence ends early: "Enter the code sent by text."
        return destination.isEmpty() ? text + u'.' : text + QStringLiteral(" to ") + destination + u'.';
    };
    if (source == u"authenticator")
        return QStringLiteral("Enter the code from your authenticator app.");
    if (source == u"recovery")
        return QStringLiteral("Enter a recovery code.");
    if (source == u"sms")
        return sent("text");
    if (source == u"email")
        return sent("email");
    return QStringLiteral("Enter the verification code to continue.");
}

bool NativeVerificationRequest::accepts(QStringView code) const
{
    if (code.isEmpty())
        return false;
    // The limit of 129 is one above the longest accepted code, enough to notice a longer text.
    const GraphemePrefix prefix = graphemePrefix(code, 129);
    if (prefix.count > 128)
        return false;
    return !length || prefix.count == *length;
}

} // namespace tessary
