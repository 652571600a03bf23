#pragma once

#include "StandInBackend/StandInServer.h"

namespace tessary::standin {

// The makers' help pages: a small FAQ page at "/faq/".
class SupportModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    static QByteArray faqPage();
};

} // namespace tessary::standin
