#include "engine/patterns/numbers.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <optional>
#include <string>

#include "engine/blanks.h"
#include "engine/log.h"
#include "engine/namescope.h"
#include "engine/patterns/expandedname.h"
#include "engine/patterns/tokens.h"
#include "platform/text/numberrules.h"

namespace engine {

namespace {

// Widths are 16-bit, as the option boxes were designed around; a wider run of zeros would make
// a name no file system takes anyway.
constexpr int kLargestWidth = std::numeric_limits<qint16>::max();

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Appends the digit run `run` to `out` at the asked width (width > 0) or drops it (width 0).
void appendRun(QString& out, QStringView run, int width) {
    if (width == 0) {
        return;
    }
    qsizetype firstSignificant = 0;
    while (firstSignificant < run.size() && run.at(firstSignificant) == u'0') {
        ++firstSignificant;
    }
    const QStringView digits = run.mid(firstSignificant);
    if (digits.size() < width) {
        out.append(QString(width - digits.size(), u'0'));
    }
    out.append(digits);
}

// The whole number an option box holds: its leading number, rounded with halves to even. An
// empty box (the user is still typing) holds no number at all.
const ErrorInfo* parseWholeNumber(const QString& text, qint64& value) {
    if (text.trimmed().isEmpty()) {
        return &kTypeMismatch;
    }
    const double rounded = platform::roundHalfEven(platform::vbVal(text));
    // 2^63 is exact as a double; every double below it converts without overflow.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(rounded >= -kLimit && rounded < kLimit)) {
        return &kOverflow;
    }
    value = static_cast<qint64>(rounded);
    return nullptr;
}

// The same, remembering the last few boxes read on this thread: a pass reads the same boxes
// for every name.
const ErrorInfo* readWholeNumber(const QString& text, qint64& value) {
    struct Known {
        bool used = false;
        QString text;
        const ErrorInfo* error = nullptr;
        qint64 value = 0;
    };
    thread_local std::array<Known, 4> known;
    thread_local std::size_t next = 0;
    for (const Known& box : known) {
        if (box.used && box.text == text) {
            if (box.error == nullptr) {
                value = box.value;
            }
            return box.error;
        }
    }
    Known& box = known[next];
    next = (next + 1) % known.size();
    box.error = parseWholeNumber(text, box.value);
    box.text = text;
    box.used = true;
    if (box.error == nullptr) {
        value = box.value;
    }
    return box.error;
}

// numberNormalize(QString::number(number), width), made without the texts in between: the
// sign, then the digits without their leading zeros padded to `width` with zeros (none at all
// at width 0). A width the normalizer refuses goes to it, for its failure line.
QString paddedNumber(qint64 number, int width) {
    if (width < 0 || width > kLargestWidth) {
        return numberNormalize(QString::number(number), width);
    }
    // Digits from the last, on the magnitude as unsigned: the lowest number has no positive.
    std::array<char16_t, 20> digits{};
    std::size_t count = 0;
    auto magnitude = number < 0 ? 0 - static_cast<quint64>(number) : static_cast<quint64>(number);
    for (; magnitude != 0; magnitude /= 10) {
        digits[digits.size() - ++count] = static_cast<char16_t>(u'0' + magnitude % 10);
    }
    const qsizetype sign = number < 0 ? 1 : 0;
    if (width == 0) {
        return sign != 0 ? QStringLiteral("-") : QString();
    }
    const auto shown = static_cast<qsizetype>(count);
    const qsizetype zeros = std::max<qsizetype>(0, width - shown);
    QString text(sign + zeros + shown, Qt::Uninitialized);
    char16_t* put = reinterpret_cast<char16_t*>(text.data());
    if (sign != 0) {
        *put++ = u'-';
    }
    put = std::fill_n(put, zeros, u'0');
    std::copy(digits.end() - shown, digits.end(), put);
    return text;
}

// The fewest digits d >= 1 with top <= 10^d.
int autoWidth(qint64 top) {
    int digits = 1;
    qint64 limit = 10;
    while (top > limit) {
        ++digits;
        if (limit > std::numeric_limits<qint64>::max() / 10) {
            break;  // top cannot exceed 10^19
        }
        limit *= 10;
    }
    return digits;
}

}  // namespace

// What one numbered item gives the Enum tab's tokens. The name is split only for a pattern
// that asks for a part of it: most ask for the whole name.
struct EnumValues {
    const QString& name;
    const QString& number;  // the item's number, padded
    std::optional<NameParts> parts;

    const NameParts& split() {
        if (!parts) {
            // As the Format tab's <NAME> and <EXT>: a leading only dot makes the name all
            // extension.
            parts = splitExtension(name, LeadingDot::IsExtension);
        }
        return *parts;
    }
};

namespace {

// Each row: the token, the picker's caption, how it expands; in the picker's order.
constexpr EnumToken kEnumTokens[] = {
    {"<ENUM>", "Enumeration", [](EnumValues& item) -> TokenValue { return item.number; },
     TokenRole::Value},
    {"<NAME>", "Current Filename", [](EnumValues& item) -> TokenValue { return item.split().name; },
     TokenRole::Value},
    {"<EXT>", "Current File Extension",
     [](EnumValues& item) -> TokenValue { return item.split().extension; }, TokenRole::Value},
    {"<FULLNAME>", "Curr. Full Name", [](EnumValues& item) -> TokenValue { return item.name; },
     TokenRole::Value},
};

}  // namespace

std::span<const EnumToken> enumTokens() {
    return kEnumTokens;
}

QString numberNormalize(const QString& text, int width, bool* failed) {
    if (failed) {
        *failed = false;
    }
    if (text.isEmpty()) {
        return QString();
    }
    const QString trimmed = engine::trimBlanks(text);
    const auto fail = [&](const ErrorInfo& error) {
        logFailure(error, QStringLiteral("Number Normalize: ") + trimmed + QStringLiteral(" @ ") +
                              QString::number(width));
        if (failed) {
            *failed = true;
        }
        return trimmed;
    };
    if (width < 0) {
        return fail(kInvalidArgument);
    }
    if (width > kLargestWidth) {
        return fail(kOverflow);
    }
    try {
        QString result;
        result.reserve(trimmed.size());
        qsizetype runStart = -1;
        for (qsizetype i = 0; i < trimmed.size(); ++i) {
            const QChar c = trimmed.at(i);
            if (isDigit(c)) {
                if (runStart < 0) {
                    runStart = i;
                }
                continue;
            }
            if (runStart >= 0) {
                appendRun(result, QStringView(trimmed).mid(runStart, i - runStart), width);
                runStart = -1;
            }
            result.append(c);
        }
        if (runStart >= 0) {
            appendRun(result, QStringView(trimmed).mid(runStart), width);
        }
        return result;
    } catch (const std::bad_alloc&) {
        return fail(kOutOfMemory);
    }
}

platform::Result<QString> enumFilename(const QString& name, qint64 index,
                                       const EnumOptions& options, qint64 rowCount,
                                       qint64 selectedCount, bool onlySelectedInForce) {
    const QString& pattern = options.format;
    if (pattern.isEmpty()) {
        return QString();
    }
    const auto fail = [&](const ErrorInfo& error) {
        const QString context = QStringLiteral("Enum Filename: ") + name + QStringLiteral(" @ ") +
                                QString::number(index) + QStringLiteral(" START=") + options.start +
                                QStringLiteral(" STEP=") + options.step +
                                QStringLiteral(" ZEROS=") + options.zeros;
        return platform::Status::failure(errorLine(error, context).toStdString());
    };

    qint64 start = 0;
    qint64 step = 0;
    if (const ErrorInfo* error = readWholeNumber(options.start, start)) {
        return fail(*error);
    }
    if (const ErrorInfo* error = readWholeNumber(options.step, step)) {
        return fail(*error);
    }
    qint64 number = 0;
    if (__builtin_sub_overflow(index, 1, &number) ||
        __builtin_mul_overflow(number, step, &number) ||
        __builtin_add_overflow(number, start, &number)) {
        return fail(kOverflow);
    }

    int width = 0;
    if (options.autoZeros) {
        const qint64 count = onlySelectedInForce ? selectedCount : rowCount;
        qint64 top = 0;
        if (__builtin_mul_overflow(count, step, &top) || __builtin_add_overflow(top, start, &top)) {
            return fail(kOverflow);
        }
        width = autoWidth(top);
    } else {
        qint64 zeros = 0;
        if (const ErrorInfo* error = readWholeNumber(options.zeros, zeros)) {
            return fail(*error);
        }
        // Out-of-range widths reach numberNormalize, which reports them.
        width = static_cast<int>(std::clamp<qint64>(zeros, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()));
    }
    const QString numberText = paddedNumber(number, width);

    EnumValues values{name, numberText, std::nullopt};
    ExpandedName result;
    result.reserve(pattern.size() + name.size());
    const QStringView view(pattern);
    qsizetype i = 0;
    while (i < view.size()) {
        bool expanded = false;
        if (view.at(i) == u'<') {
            const QStringView rest = view.mid(i);
            for (const EnumToken& token : kEnumTokens) {
                if (tokenAt(rest, token.token)) {
                    result.appendValue(*token.expand(values));
                    i += static_cast<qsizetype>(std::char_traits<char>::length(token.token));
                    expanded = true;
                    break;
                }
            }
        }
        if (!expanded) {
            i += result.appendPatternText(view, i);
        }
    }
    return result.take(name);
}

}  // namespace engine
