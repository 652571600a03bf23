#pragma once

#include "TessaryCore/json/JsonCodec.h"
#include "TessaryCore/vault/VaultRecords.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// The fields a secret request's form asks for. Decoded only.
struct NativeVaultPreset {
    struct Field {
        QString label;
        QString type;
        bool concealed = false;
        std::optional<QString> role{};
        bool optional = false; // the user may leave it empty

        bool operator==(const Field&) const = default;

        TESSARY_JSON_FIELDS(Field, label, type, concealed, role, optional)
    };

    QString id;
    QString label;
    QString kind;
    std::vector<Field> fields;

    bool operator==(const NativeVaultPreset&) const = default;

    // One empty vault field per preset field, in order, each with a new identifier.
    std::vector<NativeVaultField> freshFields() const;

    TESSARY_JSON_FIELDS(NativeVaultPreset, id, label, kind, fields)
};

// A one-time code the form asks for.
struct NativeVerificationRequest {
    QString website;
    QString source; // "authenticator", "recovery", "sms", "email" or another word
    QString destination;
    QString inputMode; // the wire key is "input_mode"; carried to the form, not read here
    std::optional<qint64> length{};

    bool operator==(const NativeVerificationRequest&) const = default;

    // Where to find the code: "Enter the code sent by text to +1 ….".
    QString instruction() const;
    // Not empty, at most 128 characters, and exactly `length` of them when one is given.
    bool accepts(QStringView code) const;

    static constexpr auto jsonFields()
    {
        using S = NativeVerificationRequest;
        return std::tuple{json::field("website", &S::website), json::field("source", &S::source),
                          json::field("destination", &S::destination), json::field("input_mode", &S::inputMode),
                          json::field("length", &S::length)};
    }
};

// What the backend says about a request when its form opens.
struct NativeVaultRequestResponse {
    QString state;
    std::optional<NativeVaultPreset> preset{};
    std::optional<QString> title{};
    std::optional<std::vector<NativeVaultField>> fields{};
    std::optional<NativeVerificationRequest> verification{};

    bool operator==(const NativeVaultRequestResponse&) const = default;

    TESSARY_JSON_FIELDS(NativeVaultRequestResponse, state, preset, title, fields, verification)
};

} // namespace tessary
