/*
 * Turns command line arguments into soak options through a table that pairs each prefix with the
 * field it fills. Fields without an argument keep their defaults, and a repeated option takes its
 * last value.
 */
#include "SoakOptions.h"

namespace bench {

std::optional<SoakOptions> parseSoakOptions(const QStringList& arguments) {
    SoakOptions options;
    const std::pair<const char*, int*> known[] = {{"--minutes=", &options.minutes},
                                                  {"--rate=", &options.rate},
                                                  {"--idle-seconds=", &options.idleSeconds},
                                                  {"--seed=", &options.seed},
                                                  {"--tags=", &options.tags}};
    for (const QString& argument : arguments) {
        bool matched = false;
        for (const auto& [prefix, value] : known) {
            if (!argument.startsWith(QLatin1String(prefix))) continue;
            bool ok = false;
            *value = argument.mid(static_cast<qsizetype>(qstrlen(prefix))).toInt(&ok);
            // Text, zero, negatives and numbers too large for int all reject the whole command
            // line; "--rate=5000" leaves "5000" after the seven-character prefix and passes.
            if (!ok || *value <= 0) return std::nullopt;
            matched = true;
        }
        if (!matched) return std::nullopt;
    }
    return options;
}

} // namespace bench
