#pragma once

#include "Tessary/platform/SecretServiceKeychain.h"

#include <map>
#include <vector>

namespace tessary::test {

// A Secret Service that holds every change until the test answers it, as the desktop's does while it
// asks the user to make a keyring; reads it answers at once unless told to hold them too, as the
// desktop's does meanwhile.
struct HeldSecretService {
    struct Held {
        SecretServiceKeychain::Operation operation;
        SecretServiceKeychain::Done done;
    };
    std::vector<Held> held;
    std::map<QString, QByteArray> items;
    bool holdsReads = false;

    SecretServiceKeychain::Backend backend()
    {
        return [this](const SecretServiceKeychain::Operation& operation, SecretServiceKeychain::Done done) {
            held.push_back({operation, std::move(done)});
            if (operation.kind == SecretServiceKeychain::Operation::Kind::read && !holdsReads)
                answer(held.size() - 1);
        };
    }
    // Answers the oldest held change as the service would.
    void answerNext() { answer(0); }

    void answer(size_t index)
    {
        Held next = std::move(held[index]);
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(index));
        using Kind = SecretServiceKeychain::Operation::Kind;
        const QString key = next.operation.service + u'/' + next.operation.account;
        switch (next.operation.kind) {
        case Kind::write:
            items[key] = next.operation.data;
            next.done(Keychain::Status::success, {});
            break;
        case Kind::remove:
            next.done(items.erase(key) ? Keychain::Status::success : Keychain::Status::notFound, {});
            break;
        case Kind::read: {
            const auto found = items.find(key);
            next.done(found == items.end() ? Keychain::Status::notFound : Keychain::Status::success,
                      found == items.end() ? QByteArray() : found->second);
            break;
        }
        }
    }
};

} // namespace tessary::test
