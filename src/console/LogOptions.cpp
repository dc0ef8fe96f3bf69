/*
 * Reads the command line in one pass from left to right, then checks the options against each
 * other. TArguments splits names from values, the loop in ParseLogOptions turns each value into
 * its typed field, and CheckCombination runs last because options may come in any order. The first
 * fault ends the parse with its message in error, and the options read up to then stay set. A
 * later value for the same option replaces the earlier one.
 */
#include "LogOptions.h"

#include "FileNamePattern.h"
#include "TimeSpans.h"
#include "core/DeviceTypes.h"

namespace {
// An option and, for those that take one, its value: "--name value", "--name=value",
// "-o value" or "-ovalue".
class TArguments {
  public:
    explicit TArguments(const QStringList &list) : arguments(list) {}
    bool AtEnd() const { return next >= arguments.size(); }

    // The next option's name, its inline value (after '=' or a short option's letter) kept.
    QString TakeName() {
        // The caller checks AtEnd() first, since QStringList::at() needs a valid index.
        QString argument = arguments.at(next++);
        inlineValue.reset();
        if (argument.startsWith(QLatin1String("--"))) {
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            // "--interval=500ms" becomes the name "--interval" and the value "500ms". Only the
            // first = splits, so "--output=a=b.csv" keeps the value "a=b.csv".
            if (equals > 0) {
                inlineValue = argument.mid(equals + 1);
                argument.truncate(equals);
            }
        } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 2) {
            // "-obench.csv" gives "-o" and "bench.csv". A lone "-" is too short to split and comes
            // back whole.
            inlineValue = argument.mid(2);
            argument.truncate(2);
        }
        return argument;
    }
    bool HasInlineValue() const { return inlineValue.has_value(); }
    std::optional<QString> TakeValue() {
        // An empty inline value still counts as one: "--output=" yields an empty text instead of
        // taking the argument that follows.
        if (inlineValue)
            return std::exchange(inlineValue, std::nullopt);
        if (AtEnd())
            return std::nullopt;
        // The next argument is taken whatever it looks like. That lets "-o -" name standard
        // output, and it makes "--slot --list" read "--list" as the slot.
        return arguments.at(next++);
    }

  private:
    QStringList arguments;
    qsizetype next = 0;
    std::optional<QString> inlineValue;
};

QString Quoted(const QString &text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A whole number from 1 up, in decimal digits only.
std::optional<std::int64_t> PositiveNumber(const QString &text) {
    // toLongLong would also accept a sign or surrounding spaces, so these are refused first. Empty
    // text passes this loop and fails in the conversion, as does a number too large for 64 bits.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

QString CheckCombination(const TLogOptions &options) {
    // These three are accepted without an output, so none of the rules below apply to them.
    if (options.list || options.help || options.version)
        return {};
    if (options.output.isEmpty())
        return QStringLiteral("no output given: -o FILE, or -o - for standard output");
    if (options.ToStandardOutput() && options.append)
        return QStringLiteral("--append continues a file; standard output (-o -) has none");
    if (options.ToStandardOutput() && options.rotation != TRotation::None)
        return QStringLiteral("--rotate needs a file; standard output (-o -) cannot be rotated");
    // A name without the full date would come back: bench-%d.csv is the same on the 5th of each
    // month.
    if (options.rotation == TRotation::Daily && !NameChangesDaily(options.output))
        return QStringLiteral(
            "--rotate daily needs the date in the file name, as in bench-%Y%m%d.csv");
    if (options.rotation == TRotation::Hourly && !NameChangesHourly(options.output))
        return QStringLiteral("--rotate hourly needs the date and the hour in the file name, as in "
                              "bench-%Y%m%d-%H.csv");
    // Comes before the check for bad fields, so log-%Y%q.csv without --rotate is told about the
    // missing option first.
    if (options.rotation == TRotation::None && HasDateFields(options.output))
        return QStringLiteral(
            "the file name holds date fields (%); they need --rotate daily or hourly");
    // Applies without rotation too: 100%.csv is refused because of its "%.".
    if (const QString bad = BadDateField(options.output); !bad.isEmpty())
        return QStringLiteral("the file name holds %1, which is not a date field (%Y %m %d %H %%)")
            .arg(bad);
    return {};
}
} // namespace

TOptionsParse ParseLogOptions(const QStringList &list) {
    TOptionsParse parse;
    TLogOptions &options = parse.options;
    TArguments arguments(list);
    while (!arguments.AtEnd()) {
        const QString name = arguments.TakeName();
        // For options without a value. An inline one, as in --list=yes or -hx, is an error, and
        // false tells the caller to return parse as it stands.
        const auto flag = [&](bool &target) {
            if (arguments.HasInlineValue()) {
                parse.error = QStringLiteral("option %1 takes no value").arg(name);
                return false;
            }
            target = true;
            return true;
        };
        // For options that need a value. When the result is empty the error is already set, so the
        // caller only has to return.
        const auto value = [&]() -> std::optional<QString> {
            std::optional<QString> text = arguments.TakeValue();
            if (!text)
                parse.error = QStringLiteral("option %1 needs a value").arg(name);
            return text;
        };
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            if (!flag(options.help))
                return parse;
        } else if (name == QLatin1String("--version")) {
            if (!flag(options.version))
                return parse;
        } else if (name == QLatin1String("--list")) {
            if (!flag(options.list))
                return parse;
        } else if (name == QLatin1String("--append")) {
            if (!flag(options.append))
                return parse;
        } else if (name == QLatin1String("--stop-on-error")) {
            if (!flag(options.stopOnError))
                return parse;
        } else if (name == QLatin1String("--slot")) {
            const auto text = value();
            if (!text)
                return parse;
            // Exactly one character is accepted, so "07" becomes -1. Other characters fall outside
            // the range and are refused below: 'x' gives 72 and '/' gives -1.
            const int slot = text->size() == 1 ? text->at(0).unicode() - '0' : -1;
            if (slot < 0 || slot >= DeviceSlotCount) {
                parse.error =
                    QStringLiteral("--slot: %1 is not a slot (0 to 7)").arg(Quoted(*text));
                return parse;
            }
            options.slot = slot;
        } else if (name == QLatin1String("--interval")) {
            const auto text = value();
            if (!text)
                return parse;
            const auto ms = ParseSpanMs(*text);
            if (!ms) {
                parse.error = QStringLiteral("--interval: %1 is not a time (a number and ms, s or "
                                             "min, as in 500ms)")
                                  .arg(Quoted(*text));
                return parse;
            }
            // Both limits are allowed themselves: 10 ms passes, 9 ms does not. The check is apart
            // from the parse so that a well-formed time gets a message about the range.
            if (*ms < ShortestIntervalMs || *ms > LongestIntervalMs) {
                parse.error =
                    QStringLiteral("--interval: %1 is outside 10 ms to 1 h").arg(Quoted(*text));
                return parse;
            }
            options.intervalMs = *ms;
        } else if (name == QLatin1String("--duration")) {
            const auto text = value();
            if (!text)
                return parse;
            const auto ms = ParseSpanMs(*text);
            // A span of zero gets the same message as an unreadable one, so durationMs is above
            // zero whenever it is set.
            if (!ms || *ms <= 0) {
                parse.error = QStringLiteral("--duration: %1 is not a time (a number and ms, s, "
                                             "min, h or d, as in 8h)")
                                  .arg(Quoted(*text));
                return parse;
            }
            options.durationMs = *ms;
        } else if (name == QLatin1String("--count")) {
            const auto text = value();
            if (!text)
                return parse;
            // Zero has to be refused: the run compares its rows with the count only after a scan,
            // so a count of 0 would still log one row.
            options.count = PositiveNumber(*text);
            if (!options.count) {
                parse.error = QStringLiteral("--count: %1 is not a number of rows (1 or more)")
                                  .arg(Quoted(*text));
                return parse;
            }
        } else if (name == QLatin1String("--rotate")) {
            const auto text = value();
            if (!text)
                return parse;
            // The match is exact, including case, so "Daily" is refused.
            if (*text == QLatin1String("daily"))
                options.rotation = TRotation::Daily;
            else if (*text == QLatin1String("hourly"))
                options.rotation = TRotation::Hourly;
            else {
                parse.error =
                    QStringLiteral("--rotate: %1 is neither daily nor hourly").arg(Quoted(*text));
                return parse;
            }
        } else if (name == QLatin1String("--metrics")) {
            const auto text = value();
            if (!text)
                return parse;
            TListenAddressParse address = ParseListenAddress(*text);
            if (!address.address) {
                // One arg() call fills %1 and %2 together, so a "%2" typed by the user is not
                // replaced by the error text.
                parse.error = QStringLiteral("--metrics: %1 is not [ADDRESS:]PORT: %2")
                                  .arg(Quoted(*text), address.error);
                return parse;
            }
            options.metrics = address.address;
        } else if (name == QLatin1String("-o") || name == QLatin1String("--output")) {
            const auto text = value();
            if (!text)
                return parse;
            // Reached by "--output=" or by an empty argument. CheckCombination tests for empty
            // text as well, but would say that no output was given.
            if (text->isEmpty()) {
                parse.error = QStringLiteral("%1: the file name is empty").arg(name);
                return parse;
            }
            options.output = *text;
        } else if (name.startsWith(QLatin1Char('-')) && name.size() > 1) {
            // An inline value is already split off, so --foo=1 is reported as '--foo'. A lone "-"
            // is left to the branch below.
            parse.error = QStringLiteral("unknown option %1").arg(Quoted(name));
            return parse;
        } else {
            parse.error = QStringLiteral("unexpected argument %1").arg(Quoted(name));
            return parse;
        }
    }
    // Reached only when the whole list was read without a fault, so no earlier message is
    // overwritten.
    parse.error = CheckCombination(options);
    return parse;
}

// The interval limits, the default and the exit statuses are written out by hand, so a change in
// LogOptions.h or ExitStatus.h has to be repeated here. No arg() is applied, and the date fields
// keep their percent signs.
QString UsageText() {
    return QStringLiteral(
        "Usage: adcview-log [OPTION]... -o FILE\n"
        "Logs a USB data-acquisition device's two channels to a CSV file, unattended.\n"
        "\n"
        "  -o, --output FILE     write the rows to FILE; '-' for standard output\n"
        "      --append          continue an existing FILE (its header is checked)\n"
        "      --rotate daily|hourly\n"
        "                        start a new file at each local midnight or hour; FILE "
        "holds\n"
        "                        date fields: %Y %m %d %H (as in bench-%Y%m%d.csv)\n"
        "      --interval TIME   time between scans, 10ms to 1h (default 200ms); units ms, "
        "s, min\n"
        "      --count N         stop after N rows\n"
        "      --duration TIME   stop after TIME (units ms, s, min, h, d)\n"
        "      --slot N          log the device in slot N (0 to 7) instead of the automatic "
        "one\n"
        "      --stop-on-error   end the run at the first failed scan\n"
        "      --metrics [ADDRESS:]PORT\n"
        "                        serve Prometheus metrics at /metrics on PORT of\n"
        "                        127.0.0.1, or of ADDRESS ([::1] for IPv6)\n"
        "      --list            list the device slots and the automatic device, then exit\n"
        "  -h, --help            show this help and exit\n"
        "      --version         show the version and exit\n"
        "\n"
        "Ctrl+C or SIGTERM finishes the row in progress, syncs and closes the file; SIGHUP\n"
        "reopens it (after it was moved away). Exit status: 0 done, 64 usage, 69 device\n"
        "unavailable, 71 cannot listen (--metrics), 73 cannot create the file, 74 write failed.\n");
}
