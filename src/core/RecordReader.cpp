#include "RecordReader.h"

#include "core/CsvRow.h"
#include "core/DigitWords.h"
#include "core/RecordRowScan.h"
#include "core/Volts.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cstring>

namespace {
using namespace DigitWords;

constexpr std::ptrdiff_t IsoTimeLength = 29; // "2026-12-16T09:01:02.345+01:00"
constexpr int ShownCharacters = 60;          // of a faulty line, in a message box

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int DigitValue(char c) {
    return c - '0';
}

// Two digits at p as a number, or -1.
int TwoDigits(const char *p) {
    return IsDigit(p[0]) && IsDigit(p[1]) ? DigitValue(p[0]) * 10 + DigitValue(p[1]) : -1;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, year 0 to 9999 (the
// civil-from-days inverse in eras of 400 years).
std::int64_t DaysFromCivil(int year, int month, int day) {
    const int y = month <= 2 ? year - 1 : year;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int shiftedMonth = month > 2 ? month - 3 : month + 9; // March first
    const int dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

// The row parser reads up to this many bytes from a row's start, whatever they are, and stops
// at the first byte that cannot be where it is: so it checks no end, and a row at the end of the
// bytes at hand is parsed from a copy padded with zeros.
constexpr std::size_t ReadAhead = 128;

// An unsigned number of 1 to maxDigits digits, without leading zeros (as QString::number writes
// it), from p on; p is left after it. False if there is none or it is longer.
bool Number(const char *&p, int maxDigits, std::uint64_t &value) {
    const int digits = DigitRun(p);
    if (digits == 0 || digits > maxDigits || (*p == '0' && digits > 1))
        return false;
    if (digits < 8) {
        value = LeadingDigits(p, digits);
        p += digits;
        return true;
    }
    value = 0; // eight or more: one by one
    const char *first = p;
    while (IsDigit(*p) && p - first < maxDigits)
        value = value * 10 + static_cast<std::uint64_t>(DigitValue(*p++));
    return !IsDigit(*p);
}

// A field that is one number and nothing else, as Number reads it. Number reads eight bytes at a
// time, so the field is read from a copy with room after its end.
bool WholeNumber(const QByteArray &field, int maxDigits, std::uint64_t &value) {
    const QByteArray padded = field + QByteArray(8, '\0');
    const char *p = padded.constData();
    return Number(p, maxDigits, value) && p == padded.constData() + field.size();
}

// Seven decimal digits at p (eight bytes read) as a number, or -1.
std::int64_t SevenDigits(const char *p) {
    if (DigitRun(p) < 7)
        return -1;
    return static_cast<std::int64_t>(SevenDigitsAt(p));
}

// A count and its volts as the writer makes them from it: "32768,2.0480000".
bool CountAndVolts(const char *&p, std::uint16_t &count) {
    std::uint64_t value = 0;
    if (!Number(p, 5, value) || value > 0xFFFF || p[0] != ',' || !IsDigit(p[1]) || p[2] != '.')
        return false;
    count = static_cast<std::uint16_t>(value);
    const std::int64_t fraction = SevenDigits(p + 3);
    if (fraction < 0)
        return false;
    const std::int64_t tenths = DigitValue(p[1]) * std::int64_t{10'000'000} + fraction;
    p += 10;
    return tenths == TenthMicrovolts(count);
}

bool Comma(const char *&p) {
    return *p++ == ',';
}

QString Shortened(const char *begin, const char *end) {
    if (begin == end)
        return QStringLiteral("an empty line");
    const QString text = QString::fromUtf8(begin, static_cast<qsizetype>(end - begin));
    if (text.size() <= ShownCharacters)
        return text;
    return text.left(ShownCharacters) + QChar(0x2026);
}

QString Shortened(const QByteArray &text) {
    return Shortened(text.constData(), text.constData() + text.size());
}

QByteArray HeaderLine() {
    QByteArray header = CsvHeader();
    header.chop(1); // its "\n"
    return header;
}

QString HeaderExpected() {
    return QStringLiteral("the header of a recording (%1)").arg(QString::fromLatin1(HeaderLine()));
}

// "HH:MM:SS.mmm" at p, as ms since midnight.
bool TimeOfDay(const char *p, std::int64_t &msOfDay) {
    if (p[2] != ':' || p[5] != ':' || p[8] != '.' || !IsDigit(p[9]) || !IsDigit(p[10]) ||
        !IsDigit(p[11]))
        return false;
    const int hour = TwoDigits(p);
    const int minute = TwoDigits(p + 3);
    const int second = TwoDigits(p + 6);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    msOfDay = ((hour * 60 + minute) * 60 + second) * 1000 + DigitValue(p[9]) * 100 +
              DigitValue(p[10]) * 10 + DigitValue(p[11]);
    return true;
}

// The UTC ms of local midnight of the date "YYYY-MM-DD" at p, in the offset "+hh:mm" at p + 23.
bool DayStartMs(const char *p, std::int64_t &startMs) {
    if (!IsDigit(p[0]) || !IsDigit(p[1]) || !IsDigit(p[2]) || !IsDigit(p[3]) || p[4] != '-' ||
        p[7] != '-' || (p[23] != '+' && p[23] != '-') || p[26] != ':')
        return false;
    const int year = TwoDigits(p) * 100 + TwoDigits(p + 2);
    const int month = TwoDigits(p + 5);
    const int day = TwoDigits(p + 8);
    const int offsetHours = TwoDigits(p + 24);
    const int offsetMinutes = TwoDigits(p + 27);
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || offsetHours < 0 ||
        offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
        return false;
    const std::int64_t offsetMs =
        (p[23] == '-' ? -1 : 1) * (std::int64_t{offsetHours} * 60 + offsetMinutes) * 60'000;
    startMs = DaysFromCivil(year, month, day) * 86'400'000 - offsetMs;
    return true;
}

// A row's time at p (at least IsoTimeLength bytes), its day and offset taken from `day` when
// they are the row before's.
bool RowTime(const char *p, std::int64_t &utcMs, TRecordDay &day) {
    std::int64_t msOfDay = 0;
    if (p[10] != 'T' || !TimeOfDay(p + 11, msOfDay))
        return false;
    if (!day.known || std::memcmp(day.text, p, 10) != 0 ||
        std::memcmp(day.text + 10, p + 23, 6) != 0) {
        day.known = DayStartMs(p, day.startMs);
        if (!day.known)
            return false;
        std::memcpy(day.text, p, 10);
        std::memcpy(day.text + 10, p + 23, 6);
    }
    utcMs = day.startMs + msOfDay;
    return true;
}
} // namespace

bool ParseIsoTime(const char *begin, const char *end, std::int64_t &utcMs) {
    TRecordDay day;
    return end - begin == IsoTimeLength && RowTime(begin, utcMs, day);
}

bool ParseRecordRow(const char *begin, const char *end, TRecordRow &row) {
    TRecordDay day;
    return ParseRecordRow(begin, end, row, day);
}

namespace {
// A row's fields at p, ReadAhead bytes readable there: where they end (where its line end should
// be), or null where they are not a row's.
const char *RowFields(const char *p, TRecordRow &row, TRecordDay &day) {
    if (day.known) {
        if (const char *fieldsEnd = GoodRowFieldsOfDay(p, day, row))
            return fieldsEnd;
    }
    if (!RowTime(p, row.utcMs, day))
        return nullptr;
    p += IsoTimeLength;
    if (!Comma(p))
        return nullptr;
    // The elapsed seconds: not kept, but a row has them.
    const char *seconds = p;
    int run = 0;
    while ((run = DigitRun(p)) == 8 && p - seconds < 16)
        p += 8;
    p += run;
    if (p == seconds || p[0] != '.' || !IsDigit(p[1]) || !IsDigit(p[2]) || !IsDigit(p[3]) ||
        p[4] != ',')
        return nullptr;
    p += 5;
    if (*p == ',') { // a failed scan: no counts, no volts, its error code
        if (p[1] != ',' || p[2] != ',' || p[3] != ',')
            return nullptr;
        p += 4;
        std::uint64_t code = 0;
        if (!Number(p, 10, code) || code == 0 || code > 0xFFFFFFFFu)
            return nullptr;
        row.counts = {};
        row.error = static_cast<std::uint32_t>(code);
        return p;
    }
    for (std::size_t channel = 0; channel < row.counts.size(); ++channel) {
        if (!CountAndVolts(p, row.counts[channel]) || !Comma(p))
            return nullptr;
    }
    row.error = 0;
    return p;
}

// A row's fields in [begin, end), fewer than ReadAhead bytes readable there: from a copy padded
// with zeros; where they end in [begin, end], or null.
const char *RowFieldsCopied(const char *begin, const char *end, TRecordRow &row, TRecordDay &day) {
    char padded[TRecordParser::LongestLine + ReadAhead] = {};
    const std::size_t size =
        std::min(static_cast<std::size_t>(end - begin), TRecordParser::LongestLine);
    std::memcpy(padded, begin, size);
    const char *fieldsEnd = RowFields(padded, row, day);
    return fieldsEnd && fieldsEnd <= padded + size ? begin + (fieldsEnd - padded) : nullptr;
}
} // namespace

bool ParseRecordRow(const char *begin, const char *end, TRecordRow &row, TRecordDay &day) {
    return end - begin <= static_cast<std::ptrdiff_t>(TRecordParser::LongestLine) &&
           RowFieldsCopied(begin, end, row, day) == end;
}

TRecordProblem RowProblem(const char *begin, const char *end) {
    static const char *const names[] = {"time",       "elapsed_s", "ch0_counts", "ch0_volts",
                                        "ch1_counts", "ch1_volts", "error"};
    const QByteArray line(begin, static_cast<qsizetype>(end - begin));
    const QList<QByteArray> fields = line.split(',');
    TRecordProblem problem;
    const auto inColumn = [&](int column, const QString &what) {
        problem.expected = QStringLiteral("column %2 (%3) to hold %1")
                               .arg(what)
                               .arg(column + 1)
                               .arg(QLatin1String(names[column]));
        problem.found =
            fields[column].isEmpty() ? QStringLiteral("nothing") : Shortened(fields[column]);
        return problem;
    };
    if (fields.size() != 7) {
        problem.expected = QStringLiteral("a row of 7 columns separated by commas (%1)")
                               .arg(QString::fromLatin1(HeaderLine()));
        problem.found = Shortened(begin, end);
        return problem;
    }
    TRecordRow row;
    const QByteArray &time = fields[0];
    if (!ParseIsoTime(time.constData(), time.constData() + time.size(), row.utcMs))
        return inColumn(0, QStringLiteral("a time such as 2026-12-16T09:01:02.345+01:00"));
    const QList<QByteArray> seconds = fields[1].split('.');
    bool secondsOk = seconds.size() == 2 && !seconds[0].isEmpty() && seconds[1].size() == 3;
    for (const QByteArray &part : seconds) {
        for (const char c : part)
            secondsOk = secondsOk && IsDigit(c);
    }
    if (!secondsOk)
        return inColumn(1, QStringLiteral("seconds with three decimals such as 12.345"));
    const bool failedScan = !fields[6].isEmpty();
    if (failedScan) {
        for (int column = 2; column < 6; ++column) {
            if (!fields[column].isEmpty())
                return inColumn(column, QStringLiteral("nothing, as the scan failed (column 7)"));
        }
        std::uint64_t code = 0;
        if (!WholeNumber(fields[6], 10, code) || code == 0 || code > 0xFFFFFFFFu)
            return inColumn(6, QStringLiteral("an error code of 1 to 4294967295, or nothing"));
    }
    for (int channel = 0; channel < 2; ++channel) {
        const int column = 2 + 2 * channel;
        const QByteArray &countText = fields[column];
        std::uint64_t count = 0;
        if (!WholeNumber(countText, 5, count) || count > 0xFFFF)
            return inColumn(column, QStringLiteral("a count of 0 to 65535"));
        const QString volts =
            FixedVolts(TenthMicrovolts(static_cast<std::uint16_t>(count)), 7, QLatin1Char('.'));
        if (fields[column + 1] != volts.toLatin1())
            return inColumn(column + 1,
                            QStringLiteral("the volts of count %1 (%2)").arg(count).arg(volts));
    }
    problem.expected = QStringLiteral("a row of a recording");
    problem.found = Shortened(begin, end);
    return problem;
}

TRecordParser::Result TRecordParser::Feed(const char *data, std::size_t size,
                                          std::vector<TRecordRow> &rows) {
    if (stopped)
        return Result::NotARecording;
    const char *p = data;
    const char *const end = data + size;
    if (!pending.empty()) {
        const auto *lineEnd = static_cast<const char *>(std::memchr(p, '\n', size));
        pending.append(p, lineEnd ? lineEnd : end);
        if (!lineEnd)
            return CheckPending();
        const std::string line = std::move(pending);
        pending.clear();
        if (Line(line.data(), line.data() + line.size(), rows) != Result::Rows)
            return Result::NotARecording;
        p = lineEnd + 1;
    }
    while (p < end) {
        if (headerSeen) { // a row and its line end in one pass, the usual case
            TRecordRow row;
            const char *fieldsEnd = end - p >= static_cast<std::ptrdiff_t>(ReadAhead)
                                        ? RowFields(p, row, day)
                                        : RowFieldsCopied(p, end, row, day);
            if (fieldsEnd && fieldsEnd < end && *fieldsEnd == '\r')
                ++fieldsEnd;
            if (fieldsEnd && fieldsEnd < end && *fieldsEnd == '\n') {
                rows.push_back(row);
                ++lines;
                p = fieldsEnd + 1;
                continue;
            }
        }
        // Anything else, a cut line or what is not a row, line by line.
        const auto *lineEnd =
            static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!lineEnd) {
            pending.assign(p, end);
            return CheckPending();
        }
        if (Line(p, lineEnd, rows) != Result::Rows)
            return Result::NotARecording;
        p = lineEnd + 1;
    }
    return Result::Rows;
}

TRecordParser::Result TRecordParser::Finish() {
    if (stopped)
        return Result::NotARecording;
    if (headerSeen)
        return Result::Rows;
    // A header without its line end is still the header.
    std::string line = pending;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (!line.empty() && QByteArray::fromStdString(line) == HeaderLine()) {
        headerSeen = true;
        ++lines;
        pending.clear();
        return Result::Rows;
    }
    if (pending.empty()) {
        stopped = true;
        problem = {1, HeaderExpected(), QStringLiteral("an empty file")};
        return Result::NotARecording;
    }
    return Stop(1, HeaderExpected(), pending.data(), pending.data() + pending.size());
}

bool TRecordParser::HeaderSeen() const {
    return headerSeen;
}

std::int64_t TRecordParser::LinesRead() const {
    return lines;
}

std::size_t TRecordParser::PendingBytes() const {
    return pending.size();
}

const TRecordProblem &TRecordParser::Problem() const {
    return problem;
}

TRecordParser::Result TRecordParser::CheckPending() {
    if (pending.size() <= LongestLine)
        return Result::Rows;
    return Stop(lines + 1,
                headerSeen ? QStringLiteral("a row of at most %1 characters").arg(LongestLine)
                           : HeaderExpected(),
                pending.data(), pending.data() + pending.size());
}

TRecordParser::Result TRecordParser::Line(const char *begin, const char *end,
                                          std::vector<TRecordRow> &rows) {
    ++lines;
    if (begin != end && end[-1] == '\r')
        --end;
    if (!headerSeen) {
        static const QByteArray header = HeaderLine();
        if (end - begin != header.size() ||
            std::memcmp(begin, header.constData(), static_cast<std::size_t>(header.size())) != 0)
            return Stop(lines, HeaderExpected(), begin, end);
        headerSeen = true;
        return Result::Rows;
    }
    TRecordRow row;
    if (!ParseRecordRow(begin, end, row, day)) {
        const TRecordProblem rowProblem = RowProblem(begin, end);
        stopped = true;
        problem = {lines, rowProblem.expected, rowProblem.found};
        return Result::NotARecording;
    }
    rows.push_back(row);
    return Result::Rows;
}

TRecordParser::Result TRecordParser::Stop(std::int64_t line, const QString &expected,
                                          const char *begin, const char *end) {
    stopped = true;
    problem = {line, expected, Shortened(begin, end)};
    pending.clear();
    return Result::NotARecording;
}
