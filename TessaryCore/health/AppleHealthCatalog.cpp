/*
 * Holds the fixed tables the health sync works from: which types are synced, how each is stored
 * and summarised, and what each workout code is called. Both tables are function-local statics,
 * built on first use and handed out by const reference, so they can be read from several places
 * without copying. The sync walks the type list in the order given here, and the descriptors'
 * identifiers serve as keys for its saved progress. The storage names convert to and from text by
 * exact match.
 */
#include "TessaryCore/health/AppleHealthCatalog.h"

namespace tessary {

// Gives none for text that matches neither name, so an unknown storage kind is the caller's
// decision rather than a silent default.
std::optional<HealthStorage> HealthStorages::fromRawValue(QStringView raw)
{
    if (raw == u"records")
        return HealthStorage::records;
    if (raw == u"sensor_summaries")
        return HealthStorage::sensor_summaries;
    return std::nullopt;
}

QString HealthStorages::rawValue(HealthStorage storage)
{
    // Treats anything but records as sensor_summaries. That holds while the enumeration has two
    // values; a third would need its own branch here and in fromRawValue.
    return storage == HealthStorage::records ? QStringLiteral("records") : QStringLiteral("sensor_summaries");
}

const std::vector<HealthTypeDescriptor>& AppleHealthCatalog::types()
{
    using S = HealthStorage;
    // Hourly comes before daily because the sync works through a descriptor's resolutions in list
    // order.
    const QStringList both{QStringLiteral("hourly"), QStringLiteral("daily")};
    const QStringList daily{QStringLiteral("daily")};
    // The list order is also the sync order. The flag after the minimum system version says
    // whether a metric is summed (steps) or described by average, minimum and maximum (heart
    // rate). Sleep and workouts have no resolutions, since summaries are made for quantities only.
    // Step count, energy, exercise time and heart rate use sensor_summaries, so of their samples
    // only the hand-entered ones go up as records. Changing an identifier detaches a type from its
    // saved anchors and summary progress.
    static const std::vector<HealthTypeDescriptor> catalogue{
        {"HKQuantityTypeIdentifierStepCount", "Step Count", "quantity", "8.0", true, S::sensor_summaries, both},
        {"HKQuantityTypeIdentifierActiveEnergyBurned", "Active Energy Burned", "quantity", "8.0", true,
         S::sensor_summaries, both},
        {"HKQuantityTypeIdentifierAppleExerciseTime", "Apple Exercise Time", "quantity", "9.3", true,
         S::sensor_summaries, both},
        {"HKQuantityTypeIdentifierHeartRate", "Heart Rate", "quantity", "8.0", false, S::sensor_summaries, both},
        {"HKQuantityTypeIdentifierRestingHeartRate", "Resting Heart Rate", "quantity", "11.0", false, S::records,
         daily},
        {"HKQuantityTypeIdentifierHeartRateVariabilitySDNN", "Heart Rate Variability SDNN", "quantity", "11.0", false,
         S::records, daily},
        {"HKCategoryTypeIdentifierSleepAnalysis", "Sleep Analysis", "category", "8.0", false, S::records, {}},
        {"HKWorkoutTypeIdentifier", "Workouts", "workout", "8.0", false, S::records, {}},
        {"HKQuantityTypeIdentifierBodyMass", "Body Mass", "quantity", "8.0", false, S::records, daily},
    };
    return catalogue;
}

// A linear scan, which is enough for a list this short. The pointer leads into the static list and
// so stays valid for the life of the program; an identifier that is not listed gives nullptr,
// which callers have to test for.
const HealthTypeDescriptor* AppleHealthCatalog::type(QStringView identifier)
{
    for (const HealthTypeDescriptor& descriptor : types())
        if (descriptor.identifier == identifier)
            return &descriptor;
    return nullptr;
}

// Looked up with find, not with an index: the map has gaps, and the caller builds its own label
// for a code without a name.
const std::map<quint32, QString>& AppleHealthCatalog::workoutNames()
{
    // The lambda runs once, when the function is first called, so the map can be filled step by
    // step and still be const.
    static const std::map<quint32, QString> names = [] {
        // Codes 1 to 80 in order, then the few after.
        static const char* const first[] = {"American Football",
                                            "Archery",
                                            "Australian Football",
                                            "Badminton",
                                            "Baseball",
                                            "Basketball",
                                            "Bowling",
                                            "Boxing",
                                            "Climbing",
                                            "Cricket",
                                            "Cross Training",
                                            "Curling",
                                            "Cycling",
                                            "Dance",
                                            "Dance Inspired Training",
                                            "Elliptical",
                                            "Equestrian Sports",
                                            "Fencing",
                                            "Fishing",
                                            "Functional Strength Training",
                                            "Golf",
                                            "Gymnastics",
                                            "Handball",
                                            "Hiking",
                                            "Hockey",
                                            "Hunting",
                                            "Lacrosse",
                                            "Martial Arts",
                                            "Mind And Body",
                                            "Mixed Metabolic Cardio Training",
                                            "Paddle Sports",
                                            "Play",
                                            "Preparation And Recovery",
                                            "Racquetball",
                                            "Rowing",
                                            "Rugby",
                                            "Running",
                                            "Sailing",
                                            "Skating Sports",
                                            "Snow Sports",
                                            "Soccer",
                                            "Softball",
                                            "Squash",
                                            "Stair Climbing",
                                            "Surfing Sports",
                                            "Swimming",
                                            "Table Tennis",
                                            "Tennis",
                                            "Track And Field",
                                            "Traditional Strength Training",
                                            "Volleyball",
                                            "Walking",
                                            "Water Fitness",
                                            "Water Polo",
                                            "Water Sports",
                                            "Wrestling",
                                            "Yoga",
                                            "Barre",
                                            "Core Training",
                                            "Cross Country Skiing",
                                            "Downhill Skiing",
                                            "Flexibility",
                                            "High Intensity Interval Training",
                                            "Jump Rope",
                                            "Kickboxing",
                                            "Pilates",
                                            "Snowboarding",
                                            "Stairs",
                                            "Step Training",
                                            "Wheelchair Walk Pace",
                                            "Wheelchair Run Pace",
                                            "Tai Chi",
                                            "Mixed Cardio",
                                            "Hand Cycling",
                                            "Disc Sports",
                                            "Fitness Gaming",
                                            "Cardio Dance",
                                            "Social Dance",
                                            "Pickleball",
                                            "Cooldown"};
        std::map<quint32, QString> out;
        // Position in the list decides the code: the first name gets 1, Running as the 37th gets
        // 37 and Cooldown as the last gets 80. Inserting or removing a name in the middle would
        // therefore rename the activities after it, so new codes belong with the explicit entries
        // below.
        quint32 code = 1;
        for (const char* name : first)
            out.emplace(code++, QString::fromLatin1(name));
        // These codes do not follow on from the list, so each is given with its number. The
        // counter stands at 81 after the loop and is not used again.
        out.emplace(82, QStringLiteral("Swim Bike Run"));
        out.emplace(83, QStringLiteral("Transition"));
        out.emplace(84, QStringLiteral("Underwater Diving"));
        out.emplace(2998, QStringLiteral("Rest"));
        out.emplace(2999, QStringLiteral("Group"));
        out.emplace(3000, QStringLiteral("Other"));
        return out;
    }();
    return names;
}

} // namespace tessary
