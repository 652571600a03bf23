#pragma once

#include "StandInBackend/StandInServer.h"

#include <QUuid>

#include <map>

namespace tessary::standin {

// The assistant's own number per account: enabling gets a number whose texting reads
// "activating" for a few status reads and then "enabled"; it can be disabled and released.
class SmsModule : public StandInModule {
public:
    struct Number {
        QString status = QStringLiteral("disabled");
        QString number;
        QString readiness;
        int activatingReads = 0;
    };

    void install(StandInServer& server) override;

    // How many status reads texting stays "activating" after an enable.
    int activatingPolls = 2;
    // The number handed out on the next first enable.
    QString nextNumber = QStringLiteral("+15550142000");

    const Number& number(const QUuid& user) { return m_numbers[user]; }

private:
    Response summary(const Request& request);
    Response change(const Request& request, const QString& action);

    StandInServer* m_server = nullptr;
    std::map<QUuid, Number> m_numbers;
};

} // namespace tessary::standin
