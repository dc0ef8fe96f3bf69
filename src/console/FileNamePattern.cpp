/*
 * Expands and checks the % fields of a file name by scanning it from left to right. Each scan
 * steps over the character after a %, so %%Y is a percent sign and a plain Y, not a year.
 * Expansion reports no errors; BadDateField is the check to run on a pattern beforehand.
 */
#include "FileNamePattern.h"

namespace {
// Where each field stands in "YYYY-MM-DDTHH:MM:SS.mmm+hh:mm".
struct Field {
    char letter;
    int position;
    int length;
};
// Offsets into the fixed-width time text: from "2026-03-29T01:59:59.800+01:00", m takes two
// characters at 5, "03", and H two at 11, "01".
constexpr Field Fields[] = {{'Y', 0, 4}, {'m', 5, 2}, {'d', 8, 2}, {'H', 11, 2}};

const Field *FindField(QChar letter) {
    for (const Field &field : Fields)
        if (letter == QLatin1Char(field.letter))
            return &field;
    return nullptr;
}

bool Holds(const QString &pattern, const char *letters) {
    for (const char *letter = letters; *letter; ++letter) {
        bool found = false;
        for (qsizetype i = 0; i + 1 < pattern.size(); ++i) {
            if (pattern.at(i) != QLatin1Char('%'))
                continue;
            if (pattern.at(i + 1) == QLatin1Char(*letter))
                found = true;
            ++i; // the field's letter, or the second % of %%
        }
        if (!found)
            return false;
    }
    return true;
}
} // namespace

QString ExpandFileName(const QString &pattern, const QString &localIsoTime) {
    QString name;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // A % that ends the pattern has no letter after it and is copied as it is; an unknown
        // field is copied whole further down.
        if (pattern.at(i) != QLatin1Char('%') || i + 1 == pattern.size()) {
            name += pattern.at(i);
            continue;
        }
        const QChar letter = pattern.at(++i);
        if (const Field *field = FindField(letter))
            name += localIsoTime.mid(field->position, field->length);
        else if (letter == QLatin1Char('%'))
            name += QLatin1Char('%');
        else
            name += QLatin1Char('%') + letter;
    }
    return name;
}

bool HasDateFields(const QString &pattern) {
    for (qsizetype i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern.at(i) != QLatin1Char('%'))
            continue;
        if (FindField(pattern.at(i + 1)))
            return true;
        ++i;
    }
    return false;
}

bool NameChangesDaily(const QString &pattern) {
    return Holds(pattern, "Ymd");
}

bool NameChangesHourly(const QString &pattern) {
    // The date is needed as well as the hour, because a name with %H alone would come round again
    // each day.
    return Holds(pattern, "YmdH");
}

QString BadDateField(const QString &pattern) {
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) != QLatin1Char('%'))
            continue;
        if (i + 1 == pattern.size())
            return QStringLiteral("a lone %");
        const QChar letter = pattern.at(++i);
        if (!FindField(letter) && letter != QLatin1Char('%'))
            return QLatin1Char('%') + letter;
    }
    return {};
}
