/*
 * Answers GET "/faq/" with one fixed HTML page that is built into the program. The handler
 * captures nothing and reads nothing from the request, so the answer is the same for every caller.
 */
#include "StandInBackend/modules/SupportModule.h"

namespace tessary::standin {

void SupportModule::install(StandInServer& server)
{
    server.route("GET", QStringLiteral("/faq/"), [](const Request&) {
        Response r;
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
        r.body = faqPage();
        return r;
    });
}

QByteArray SupportModule::faqPage()
{
    // The raw string ends at the first closing parenthesis followed directly by a double quote, so
    // the page's text must not hold that pair.
    return QByteArrayLiteral(R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Quibb FAQ</title>
<style>body{font-family:sans-serif;max-width:640px;margin:24px auto;padding:0 16px;color:#182F3A;background:#F2F0E9}
h1{font-family:serif}h2{font-size:1.05em;margin-top:1.6em}</style></head>
<body><h1>Frequently asked questions</h1>
<h2>How do I rename my assistant?</h2><p>Open Settings, choose "Your assistant", type a new name and save. A new name starts a fresh chat.</p>
<h2>Can I change the voice?</h2><p>Yes: "Choose voice" in "Your assistant" offers one voice for everything, or one for live talk and one for calls.</p>
<h2>How do I invite a friend?</h2><p>Open Invites from the app launcher, enter their phone number and share the code or the text we send.</p>
</body></html>
)");
}

} // namespace tessary::standin
