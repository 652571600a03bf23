// The contacts list at 1,000 and 10,000 contacts: what a keystroke costs on the client (the query, then
// the sections of the page that came back), merging a further page of 50, and the heap a contact takes.
#include "BenchHeap.h"
#include "BenchRatio.h"

#include "TessaryCore/contacts/ContactText.h"
#include "TessaryCore/contacts/ContactsStore.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tessary;

// Some names start with an accented letter, a sharp s or a digit, so the sections are not fed
// plain A to Z alone.
const char* const givens[] = {"Ada", "Bram", "Cleo", "Émile", "Zoë", "Ivo", "Nia", "Otto", "ßandra", "3M"};
const char* const families[] = {"Abbott", "Baker", "Ekström", "Fischer", "Novak", "Okafor", "Vale"};

// The same index gives the same contact. Index 12 is Cleo Okafor with +14155550012 and a company,
// as 12 divides by 3. Full names repeat every 70 contacts, since the lists have 10 and 7 entries,
// but ids stay distinct.
NativeContact person(int i)
{
    NativeContact contact;
    contact.id = QStringLiteral("c%1").arg(i);
    contact.version = 1;
    contact.fields.given_name = QString::fromUtf8(givens[i % 10]);
    contact.fields.family_name = QString::fromUtf8(families[i % 7]);
    contact.fields.name = contact.fields.given_name + u' ' + contact.fields.family_name;
    contact.fields.phones = {NativeContactValue{
        QStringLiteral("mobile"), QStringLiteral("+1415555%1").arg(i % 10000, 4, 10, QLatin1Char('0')), true}};
    if (i % 3 == 0)
        contact.fields.company = QStringLiteral("Northwind");
    return contact;
}

std::vector<NativeContact> people(int count, int first = 0)
{
    std::vector<NativeContact> out;
    out.reserve(size_t(count));
    for (int i = first; i < first + count; ++i)
        out.push_back(person(i));
    return out;
}

// The contacts are built by the setup function, and the step only reads them, so every step
// sections the same list from empty.
void BM_ContactsKeystroke(benchmark::State& state)
{
    bench::ratioOf(
        state, 1000, 10000, [](int n) { return people(n); },
        [](const std::vector<NativeContact>& contacts) {
            const QString query = ContactText::query(QStringLiteral("  ann "));
            ContactSections sections;
            sections.extend(contacts, 0);
            auto ordered = sections.ordered();
            benchmark::DoNotOptimize(query);
            benchmark::DoNotOptimize(ordered);
        });
}
BENCHMARK(BM_ContactsKeystroke)->Unit(benchmark::kMicrosecond);

struct Loaded {
    std::vector<NativeContact> rows;
    QSet<QString> keys;
    ContactSections sections;
    std::vector<NativeContact> page;
};

// Rows, keys and sections are filled by one merge so that they agree with each other. The reserve
// leaves room for a whole further page, so the measured merge need not move the existing rows.
Loaded loaded(int n)
{
    Loaded out;
    ContactsStore::mergePage(out.rows, out.keys, out.sections, people(n));
    out.rows.reserve(size_t(n) + 50);
    // For n = 1000 the page holds c990 to c1039: ten known contacts and 40 new ones.
    out.page = people(50, n - 10); // ten of them already shown
    return out;
}

void BM_ContactsMergePageOf50(benchmark::State& state)
{
    bench::ratioOf(
        state, 1000, 10000, loaded,
        [](Loaded& list) {
            benchmark::DoNotOptimize(ContactsStore::mergePage(list.rows, list.keys, list.sections, list.page));
        },
        [](Loaded& list) {
            // Undoes the merge so that the next one starts from the same list: 1040 rows go back
            // to 1000. This counts on the merge adding exactly the 40 new contacts.
            const size_t kept = list.rows.size() - 40;
            // The keys are read from the rows, so they must be removed before the rows are cut
            // off.
            for (size_t i = kept; i < list.rows.size(); ++i)
                list.keys.remove(list.rows[i].key());
            list.rows.resize(kept);
            list.sections.clear();
            list.sections.extend(list.rows, 0);
        });
}
BENCHMARK(BM_ContactsMergePageOf50)->Unit(benchmark::kMicrosecond);

void BM_ContactsHeapPerContact(benchmark::State& state)
{
    const int n = 10000;
    double perContact = 0;
    for (auto _ : state) {
        auto contacts = people(n);
        // Read after the source contacts exist, so their own storage is not in the difference. The
        // second reading is taken while the list is alive and covers its rows, keys and sections
        // together.
        const size_t before = bench::heapInUse();
        {
            Loaded list;
            ContactsStore::mergePage(list.rows, list.keys, list.sections, contacts);
            const size_t after = bench::heapInUse();
            perContact = double(after - before) / n;
            benchmark::DoNotOptimize(list.rows.data());
        }
    }
    state.counters["bytes_per_contact"] = perContact;
}
BENCHMARK(BM_ContactsHeapPerContact)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
