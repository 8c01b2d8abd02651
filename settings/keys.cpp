/*
 * Defines the table of settings keys and the way their values are written and read back as text.
 * Each entry gives a key's name, its value kind, its default, and where its value lives: a
 * ProgramSettings field, a control, an option group, the mode tabs, a column width or the path
 * history. Some entries also carry a load rule or an action to run after the key. The table's
 * order is the load order, so a default can rely on keys loaded before it. Saves use three
 * separate name lists, which set their own order. Dates and times are written in one fixed form,
 * and read back by trying that form first, then the locale's forms.
 */
#include "settings/keys.h"

#include <QLocale>
#include <QRegularExpression>

#include <span>

#include "platform/localetext.h"
#include "settings/conversions.h"

namespace settings {

namespace {

using PS = ProgramSettings;
using enum KeyKind;

// Builds the entries in load order. A default is a fixed text, a centring rule that reads a size
// field loaded earlier (centredOnHeight, centredOnWidth), or today's date or the current time
// (kToday, kNow). findKey returns the first entry of a name, so a second entry with the same name
// could never be reached by name. dtDate and dtDateChk share one control but have different kinds,
// so each needs its own entry.
QList<KeyDef> buildTable() {
    // clang-format off
    return {
        // Window geometry. Sizes come before positions: the position defaults centre the
        // window with the size just loaded.
        {"Main_Height",                   Integer16, "7920",  &PS::Main_Height},
        {"Main_Width",                    Integer16, "11000", &PS::Main_Width},
        {"Main_Top",                      Integer16, centredOnHeight(&PS::Main_Height), &PS::Main_Top},
        {"Main_Left",                     Integer16, centredOnWidth(&PS::Main_Width),   &PS::Main_Left},
        {"Main_Maximized",                Integer16, "0",     &PS::Main_Maximized},
        {"Execute_Width",                 Integer16, "5960",  &PS::Execute_Width},
        {"Execute_Height",                Integer16, "5000",  &PS::Execute_Height},
        {"Execute_Top",                   Integer16, centredOnHeight(&PS::Execute_Height), &PS::Execute_Top},
        {"Execute_Left",                  Integer16, centredOnWidth(&PS::Execute_Width),   &PS::Execute_Left},
        {"frmexecute_maximized",          Integer16, "0",     &PS::frmexecute_maximized},
        {"frmSettings_Top",               Integer16, "0",     &PS::frmSettings_Top},
        {"frmSettings_Left",              Integer16, "0",     &PS::frmSettings_Left},

        // Start-up and selection.
        {"chkShowTreeview",               Check01,   "0",     Control{"chkShowTreeview"}},
        {"chkOnlyRenameSelected",         Check01,   "1",     Control{"chkOnlyRenameSelected"}},
        {"enableRenameAllIfNoneSelected", Boolean,   "True",  &PS::enableRenameAllIfNoneSelected},
        {"startupInLastDir",              Integer16, "1",     &PS::startupInLastDir},
        {"tabStripFilemode",              Integer16, "1",     &PS::tabStripFilemode},
        {"txtPath",                       Text,      "",      Control{"txtPath"}, LoadRule::StartFolder},
        {"txtPattern",                    Text,      "*.*",   Control{"txtPattern"}, LoadRule::PatternUnlessCommandLine},

        // Mode tab options: Mp3, Replace, Attrib, Case, AddCrop, then the file source and the
        // selected tab.
        {"txtMp3Format",                  Text,      "<ARTIST> - <TITLE>", Control{"txtMp3Format"}},
        {"chkMp3AddExtension",            Check01,   "1",     Control{"chkMp3AddExtension"}},
        {"chkMp3OnlyFilledTags",          Check01,   "1",     Control{"chkMp3OnlyFilledTags"}},
        {"chkMp3OnlyMp3Files",            Check01,   "1",     Control{"chkMp3OnlyMp3Files"}},
        {"chkMp3UseID3v2",                Check01,   "1",     Control{"chkMp3UseID3v2"}},
        {"txtFind",                       Text,      "",      Control{"txtFind"}},
        {"txtReplace",                    Text,      "",      Control{"txtReplace"}},
        {"chkCaseSensitive",              Check01,   "0",     Control{"chkCaseSensitive"}},
        {"txtReplaceCount",               Text,      "0",     Control{"txtReplaceCount"}},
        {"txtReplaceStart",               Text,      "0",     Control{"txtReplaceStart"}},
        {"optReplace",                    Option,    "0",     OptionGroup{{"optReplaceSingle", "optReplaceBatch"}}},
        {"chkR",                          Check012,  "2",     Control{"chkR"}},
        {"chkH",                          Check012,  "2",     Control{"chkH"}},
        {"chkS",                          Check012,  "2",     Control{"chkS"}},
        {"chkA",                          Check012,  "2",     Control{"chkA"}},
        {"dtDate",                        Date,      kToday,  Control{"dtDate"}},
        {"dtTime",                        Time,      kNow,    Control{"dtTime"}},
        {"chkDateCreated",                Check01,   "0",     Control{"chkDateCreated"}},
        {"chkDateAccessed",               Check01,   "0",     Control{"chkDateAccessed"}},
        {"chkDateModified",               Check01,   "1",     Control{"chkDateModified"}},
        {"chkDateDate",                   Check01,   "1",     Control{"chkDateDate"}},
        {"chkDateTime",                   Check01,   "1",     Control{"chkDateTime"}},
        {"optAttrib",                     Option,    "0",     OptionGroup{{"optAttrib_Attributes", "optAttrib_Date"}}},
        {"Case1",                         Option,    "4",     OptionGroup{{"Case1_0", "Case1_1", "Case1_2", "Case1_3", "Case1_4", "Case1_5", "Case1_6"}}},
        {"Case2",                         Option,    "2",     OptionGroup{{"Case2_0", "Case2_1", "Case2_2", "Case2_3", "Case2_4", "Case2_5"}}},
        {"optAddBegEnd",                  Option,    "0",     OptionGroup{{"optAddBeginning", "optAddEnding"}}},
        {"optCropBegEnd",                 Option,    "0",     OptionGroup{{"optCropBeginning", "optCropEnding"}}},
        {"txtAdd",                        Text,      "",      Control{"txtAdd"}},
        {"txtCropNumber",                 Text,      "1",     Control{"txtCropNumber"}},
        {"txtAddPos",                     Text,      "0",     Control{"txtAddPos"}},
        {"txtCropPos",                    Text,      "0",     Control{"txtCropPos"}},
        {"optAddCrop",                    Option,    "0",     OptionGroup{{"optAdd", "optCrop"}}},
        {"chkFiles",                      Check01,   "1",     Control{"chkFiles"}},
        {"chkDirs",                       Check01,   "0",     Control{"chkDirs"}},
        {"chkSimulation",                 Check01,   "0",     Control{"chkSimulation"}},
        {"chkSub",                        Check01,   "0",     Control{"chkSub"}},
        {"tabStrip",                      Tab,       "2",     ModeTabs{}},
        {"chkProcessFilename",            Check01,   "1",     Control{"chkProcessFilename"}},
        {"chkProcessFileExt",             Check01,   "1",     Control{"chkProcessFileExt"}},
        {"chkRealtimePreview",            Check01,   "1",     Control{"chkPreview"}},

        // Lifetime totals.
        {"totNumberOfFilesRenamedNew",    Long32,    "0",     &PS::totNumberOfFilesRenamedNew},
        {"totNumberOfDirsRenamedNew",     Long32,    "0",     &PS::totNumberOfDirsRenamedNew},

        // Format, Enum and misc tab options.
        {"txtFormat",                     Text,      "<NAME> (<SIZE>).<EXT>", Control{"txtFormat"}},
        {"txtFormatParts",                Text,      "<%1> - <%2>", Control{"txtFormatParts"}},
        {"chkFormatAllMustBeAvailable",   Check01,   "1",     Control{"chkFormatAllMustBeAvailable"}},
        {"chkFileDetect_TryMp3",          Check01,   "0",     Control{"chkFileDetect_TryMp3"}},
        {"chkFileDetect_TryText",         Check01,   "0",     Control{"chkFileDetect_TryText"}},
        {"chkFileDetect_KeepExt",         Check01,   "0",     Control{"chkFileDetect_KeepExt"}},
        {"chkFormatTab",                  Option,    "0",     OptionGroup{{"chkFormatTab_Format", "chkFormatTab_Detect"}}},
        {"txtNormalize",                  Text,      "2",     Control{"txtNormalize"}},
        {"txtEnumFormat",                 Text,      "<ENUM>_<FULLNAME>", Control{"txtEnumFormat"}},
        {"txtEnumZeros",                  Text,      "2",     Control{"txtEnumZeros"}},
        {"txtEnumStart",                  Text,      "1",     Control{"txtEnumStart"}},
        {"txtEnumStep",                   Text,      "1",     Control{"txtEnumStep"}},
        {"chkEnumAutoZeros",              Check01,   "1",     Control{"chkEnumAutoZeros"}},
        {"chkEnumResetBetweenDirs",       Check01,   "0",     Control{"chkEnumResetBetweenDirs"}},
        {"chkEnumTab",                    Option,    "0",     OptionGroup{{"chkEnumTab_Enum", "chkEnumTab_Normalize"}}},

        // Settings of the settings dialog.
        {"processHidden",                 Integer16, "0",     &PS::processHidden},
        {"processSystem",                 Integer16, "0",     &PS::processSystem},
        {"processWriteProtected",         Integer16, "1",     &PS::processWriteProtected},
        {"showFullPath",                  Integer16, "0",     &PS::showFullPath},
        {"alwaysShowDirs",                Integer16, "0",     &PS::alwaysShowDirs},
        {"shellShowQuenza",               Integer16, "1",     &PS::shellShowQuenza},
        {"shellShowAuto",                 Integer16, "1",     &PS::shellShowAuto},
        {"usePatternForFiles",            Integer16, "1",     &PS::usePatternForFiles},
        {"usePatternForDirs",             Integer16, "0",     &PS::usePatternForDirs, LoadRule::Plain, AfterKey::EnablePatternBox},
        {"exceptionsEnabled",             Check01,   "0",     Control{"chkExceptionsEnabled"}},
        {"uncheckSubsdirsAtStartup",      Integer16, "1",     &PS::uncheckSubsdirsAtStartup, LoadRule::Plain, AfterKey::ClearSubfolders},
        {"hideSystemFolders",             Integer16, "1",     &PS::hideSystemFolders},
        {"useSysIcons",                   Integer16, "1",     &PS::useSysIcons},
        {"enableTreeview",                Integer16, "0",     &PS::enableTreeview},
        {"showAllColumns",                Integer16, "0",     &PS::showAllColumns},
        {"lwShowGuidelines",              Integer16, "0",     &PS::lwShowGuidelines},
        {"lwFullRowSelect",               Integer16, "0",     &PS::lwFullRowSelect},
        {"cacheIcons",                    Integer16, "0",     &PS::cacheIcons},
        {"alwaysKeepOrder",               Integer16, "0",     &PS::alwaysKeepOrder},
        {"thumbsBorder",                  Integer16, "1",     &PS::thumbsBorder},
        {"thumbsAspect",                  Integer16, "1",     &PS::thumbsAspect},
        {"thumbsWidth",                   Integer16, "64",    &PS::thumbsWidth},
        {"thumbsHeight",                  Integer16, "64",    &PS::thumbsHeight, LoadRule::Plain, AfterKey::ReadFirstLists},

        // After exceptions.txt and filetypes.txt.
        {"chkSpaceBeginning",             Check01,   "1",     Control{"chkSpaceBeginning"}},
        {"chkSpaceEnd",                   Check01,   "1",     Control{"chkSpaceEnd"}},
        {"chkSpaceShrink",                Check01,   "1",     Control{"chkSpaceShrink"}},
        {"getHtmlTitle_ReadSize",         Integer16, "2048",  &PS::getHtmlTitle_ReadSize},
        {"dirColWidth1",                  Integer16, "3030",  ColumnWidth{&PS::dirColWidth, 0}},
        {"dirColWidth2",                  Integer16, "3020",  ColumnWidth{&PS::dirColWidth, 1}},
        {"dirColWidth3",                  Integer16, "3030",  ColumnWidth{&PS::dirColWidth, 2}},
        {"dirColWidth4",                  Integer16, "1000",  ColumnWidth{&PS::dirColWidth, 3}},
        {"dirColWidth5",                  Integer16, "1800",  ColumnWidth{&PS::dirColWidth, 4}},
        {"dirColWidth6",                  Integer16, "720",   ColumnWidth{&PS::dirColWidth, 5}},
        {"dirColWidth7",                  Integer16, "600",   ColumnWidth{&PS::dirColWidth, 6}},
        {"dirColWidth8",                  Integer16, "600",   ColumnWidth{&PS::dirColWidth, 7}},
        {"dragColWidth1",                 Integer16, "3030",  ColumnWidth{&PS::dragColWidth, 0}},
        {"dragColWidth2",                 Integer16, "3020",  ColumnWidth{&PS::dragColWidth, 1}},
        {"dragColWidth3",                 Integer16, "3030",  ColumnWidth{&PS::dragColWidth, 2}},
        {"dragColWidth4",                 Integer16, "1000",  ColumnWidth{&PS::dragColWidth, 3}},
        {"dragColWidth5",                 Integer16, "1800",  ColumnWidth{&PS::dragColWidth, 4}},
        {"dragColWidth6",                 Integer16, "720",   ColumnWidth{&PS::dragColWidth, 5}},
        {"dragColWidth7",                 Integer16, "600",   ColumnWidth{&PS::dragColWidth, 6}},
        {"dragColWidth8",                 Integer16, "600",   ColumnWidth{&PS::dragColWidth, 7}},
        {"mpegBytesToRead",               Long32,    "8192",  &PS::mpegBytesToRead},
        {"mpegFakeBitrate",               Long32,    "128000", &PS::mpegFakeBitrate},
        {"dragDropAddPath",               Text,      "",      &PS::dragDropAddPath, LoadRule::Plain, AfterKey::ReadLaterLists},

        // Last the folder history: its size, then that many texts.
        {"pathHistorySize",               Integer16, "32",    &PS::pathHistorySize},
        {"pathHistory",                   Text,      "",      PathHistory{}},

        // Written only, from a Boolean property of each picker; never read, so no default.
        {"dtDateChk",                     Boolean,   "",      Control{"dtDate"}, LoadRule::NotLoaded},
        {"dtTimeChk",                     Boolean,   "",      Control{"dtTime"}, LoadRule::NotLoaded},
    };
    // clang-format on
}

}  // namespace

const QList<KeyDef>& settingsKeys() {
    // A function-local static, so the table is built once, on first use, and that first use is
    // thread-safe under the language rules. The list is const and lives to program end. Pointers
    // that findKey and keysSavedIn return into it therefore stay valid.
    static const QList<KeyDef> table = buildTable();
    return table;
}

namespace {

// The keys in the order a save writes them, by stretch.
// clang-format off
const char* const kFirstKeys[] = {
    "Main_Top", "Main_Left", "Main_Height", "Main_Width", "Main_Maximized",
    "txtPath", "txtPattern",
    "usePatternForFiles", "usePatternForDirs", "Execute_Top", "Execute_Left", "Execute_Width",
    "Execute_Height", "frmexecute_maximized", "frmSettings_Top", "frmSettings_Left",
    "chkShowTreeview", "chkOnlyRenameSelected", "enableRenameAllIfNoneSelected",
    "chkRealtimePreview", "txtMp3Format",
    "chkMp3AddExtension", "chkMp3OnlyFilledTags", "chkMp3OnlyMp3Files", "chkMp3UseID3v2",
    "chkFiles", "chkDirs", "chkSimulation", "chkSub",
    "tabStrip", "chkProcessFilename", "chkProcessFileExt", "showAllColumns",
    "txtFind", "txtReplace", "chkCaseSensitive", "txtReplaceCount", "txtReplaceStart",
    "optReplace", "Case1", "Case2",
    "chkR", "chkH", "chkS", "chkA", "chkDateCreated", "chkDateAccessed", "chkDateModified",
    "dtDateChk", "dtTimeChk", "dtDate", "dtTime", "chkDateDate", "chkDateTime",
    "optAttrib", "optAddCrop", "optAddBegEnd", "optCropBegEnd",
    "txtAdd", "txtCropNumber", "txtAddPos", "txtCropPos",
    "totNumberOfFilesRenamedNew", "totNumberOfDirsRenamedNew",
    "processHidden", "processSystem", "processWriteProtected", "showFullPath", "alwaysShowDirs",
    "shellShowQuenza", "shellShowAuto", "startupInLastDir", "uncheckSubsdirsAtStartup",
    "hideSystemFolders", "useSysIcons", "enableTreeview",
};
// This second stretch ends with tabStripFilemode, which loads early, near the start of the table.
// Save order and load order are kept apart on purpose, so moving a key in one list does not move
// it in the other.
const char* const kSecondKeys[] = {
    "lwShowGuidelines", "lwFullRowSelect", "cacheIcons", "alwaysKeepOrder", "thumbsBorder",
    "thumbsAspect", "thumbsWidth", "thumbsHeight",
    "chkFormatTab", "txtFormat", "txtFormatParts", "chkFormatAllMustBeAvailable",
    "chkFileDetect_TryMp3", "chkFileDetect_TryText", "chkFileDetect_KeepExt",
    "chkEnumTab", "txtNormalize", "txtEnumFormat", "txtEnumZeros", "txtEnumStart", "txtEnumStep",
    "chkEnumAutoZeros", "chkEnumResetBetweenDirs", "chkSpaceBeginning", "chkSpaceEnd",
    "chkSpaceShrink", "getHtmlTitle_ReadSize",
    "dirColWidth1", "dirColWidth2", "dirColWidth3", "dirColWidth4", "dirColWidth5",
    "dirColWidth6", "dirColWidth7", "dirColWidth8",
    "dragColWidth1", "dragColWidth2", "dragColWidth3", "dragColWidth4", "dragColWidth5",
    "dragColWidth6", "dragColWidth7", "dragColWidth8",
    "mpegBytesToRead", "mpegFakeBitrate", "dragDropAddPath", "tabStripFilemode",
};
// clang-format on

const char* const kLastKeys[] = {"pathHistorySize", "pathHistory", "exceptionsEnabled"};

}  // namespace

// Turns each name of the chosen stretch into its table entry, keeping the stretch's order. Each
// name costs one linear scan through findKey. A name with no table entry adds a null pointer at
// its place, so every name in the three arrays must match a table name exactly. exceptionsEnabled
// is saved last, after the path history, although it loads among the settings-dialog keys.
QList<const KeyDef*> keysSavedIn(SaveStretch stretch) {
    // Takes a std::span, so each fixed array passes in with its own length and needs no separate
    // count.
    const auto keys = [](std::span<const char* const> names) {
        QList<const KeyDef*> found;
        for (const char* name : names) {
            found.append(findKey(QString::fromLatin1(name)));
        }
        return found;
    };
    switch (stretch) {
        case SaveStretch::First:
            return keys(kFirstKeys);
        case SaveStretch::Second:
            return keys(kSecondKeys);
        case SaveStretch::Last:
            return keys(kLastKeys);
    }
    // Reached only for a SaveStretch value outside the three cases above; such a value gives an
    // empty list.
    return {};
}

// A linear scan with exact, case-sensitive comparison. It returns the first entry whose name
// matches, or nullptr when none does.
const KeyDef* findKey(const QString& name) {
    for (const KeyDef& key : settingsKeys()) {
        if (key.name == name) {
            return &key;
        }
    }
    return nullptr;
}

// Makes the name of one stored history entry by appending the decimal index: index 3 gives
// "pathHistory3". No range check is done here.
QString pathHistoryKey(int index) {
    return QStringLiteral("pathHistory") + QString::number(index);
}

// Gives the text a key takes when the store has no value for it. `loaded` must already hold the
// size fields that the centring rules read. `today` and `now` come from the caller, so all date
// and time defaults in one load share the same moment.
QString defaultText(const KeyDef& key, const ProgramSettings& loaded, QSize screenTwips,
                    const QDate& today, const QTime& now) {
    const KeyDefault& fallback = key.fallback;
    switch (fallback.rule) {
        case KeyDefault::Rule::Fixed:
            return fallback.text;
        case KeyDefault::Rule::CentreOnScreenHeight:
        case KeyDefault::Rule::CentreOnScreenWidth: {
            const int screen = fallback.rule == KeyDefault::Rule::CentreOnScreenHeight
                                   ? screenTwips.height()
                                   : screenTwips.width();
            // Centring works in twips: half of the screen left over beside the window. With a
            // screen height of 11520 and Main_Height 7920, this gives (11520 - 7920) / 2 = 1800.
            // When the window is larger than the screen, the result goes negative: 5000 - 11000
            // gives -3000.
            const double half = (double(screen) - double(loaded.*fallback.size)) / 2.0;
            // Rounding is half-to-even, so an odd leftover such as (15361 - 11000) / 2 = 2180.5
            // gives 2180, not 2181. The result then passes through clampToInt16, because these
            // keys are stored as Integer16.
            return QString::number(
                clampToInt16(static_cast<long long>(platform::roundHalfEven(half))));
        }
        case KeyDefault::Rule::Today:
            return storedDateText(today);
        case KeyDefault::Rule::Now:
            return storedTimeText(now);
    }
    // Reached only for a Rule value outside the enum; it falls back to the stored fixed text.
    return fallback.text;
}

QString storedDateText(const QDate& date) {
    // The form every date is written in: a four-digit year, then month and day, each two digits
    // with leading zeros, joined by hyphens. parseStoredDate tries this form first.
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString storedTimeText(const QTime& time) {
    // The form every time is written in: 24-hour clock, each field two digits. A quarter past nine
    // in the evening is written "21:15:00".
    return time.toString(QStringLiteral("HH:mm:ss"));
}

namespace {

// A date format of the locale that writes the year with two digits ("yy" but not "yyyy").
bool hasTwoDigitYear(const QString& format) {
    // Any "yyyy" also contains "yy", so the second test is what rules out four-digit formats.
    // "d/M/yy" gives true; "dd.MM.yyyy" gives false.
    return format.contains(QStringLiteral("yy")) && !format.contains(QStringLiteral("yyyy"));
}

// Qt reads a two-digit year into 1900 .. 1999; a date written by the locale's short form
// years ago or today belongs to the 100 years that end 20 years from now.
QDate withinCentury(const QDate& date) {
    // The accepted years are last - 99 through last. A year at or below last - 100 is moved up by
    // centuries; a year above last is moved down. If last were 2045, then 1940 becomes 2040, while
    // 1950 stays 1950 because it is already inside the window.
    const int last = QDate::currentDate().year() + 20;
    int year = date.year();
    while (year <= last - 100) {
        year += 100;
    }
    while (year > last) {
        year -= 100;
    }
    const QDate moved(year, date.month(), date.day());
    // Day and month stay the same. A 29 February can be invalid in the moved year, since century
    // years are leap years only when divisible by 400. In that case the date is returned unmoved.
    return moved.isValid() ? moved : date;
}

// The locale's long time format without its time-zone field, which the time texts never show.
QString withoutZone(QString format) {
    // The pattern takes the field with the spaces before it and optional brackets around it. It
    // matches "t" runs only as whole words, so the "t" letters inside other fields are left alone.
    // For example, "HH:mm:ss t" becomes "HH:mm:ss" and "h:mm:ss AP (t)" becomes "h:mm:ss AP". The
    // expression is static, so it is compiled once.
    static const QRegularExpression zone(QStringLiteral(R"(\s*\(?\bt+\b\)?)"));
    return format.remove(zone).trimmed();
}

}  // namespace

// Tries forms in a fixed order: the written form first, then the default locale's short and long
// date formats, then two fixed fallbacks. The first valid date wins. Blank text, or text that no
// form accepts, gives std::nullopt, and callers then fall back to a default.
std::optional<QDate> parseStoredDate(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QLocale locale;
    QDate date = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) {
        return date;
    }
    for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QString format = locale.dateFormat(type);
        // For a two-digit locale format, the four-digit version is tried before the format itself.
        // That way a full year is kept as written, and only a year read from two digits is moved
        // into the century window.
        if (hasTwoDigitYear(format)) {
            // A store written by hand may carry all four digits in the locale's order.
            QString fourDigits = format;
            // replace changes every "yy" in the format. Since the format holds no "yyyy", each
            // two-digit year field becomes a four-digit one: "d/M/yy" becomes "d/M/yyyy".
            fourDigits.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
            date = locale.toDate(trimmed, fourDigits);
            if (date.isValid()) {
                return date;
            }
            date = locale.toDate(trimmed, format);
            if (date.isValid()) {
                return withinCentury(date);
            }
        } else {
            date = locale.toDate(trimmed, format);
            if (date.isValid()) {
                return date;
            }
        }
    }
    // Last resorts, independent of locale: year/month/day with slashes, and day.month.year with
    // dots. Each accepts a month and day of one or two digits.
    for (const char* format : {"yyyy/M/d", "d.M.yyyy"}) {
        date = QDate::fromString(trimmed, QString::fromLatin1(format));
        if (date.isValid()) {
            return date;
        }
    }
    return std::nullopt;
}

// Tries, in order: the written 24-hour form, the locale's long format without its zone field, the
// locale's short format, then two fixed forms that allow a one-digit hour. The first valid time
// wins. "H:mm" gives zero seconds, so "9:05" reads as 09:05:00. Blank or unreadable text gives
// std::nullopt.
std::optional<QTime> parseStoredTime(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QLocale locale;
    const QStringList formats = {
        QStringLiteral("HH:mm:ss"),
        withoutZone(locale.timeFormat(QLocale::LongFormat)),
        locale.timeFormat(QLocale::ShortFormat),
        QStringLiteral("H:mm:ss"),
        QStringLiteral("H:mm"),
    };
    for (const QString& format : formats) {
        // A time is read through the default locale, so locale-specific AM/PM texts in the locale
        // formats are recognised.
        const QTime time = locale.toTime(trimmed, format);
        if (time.isValid()) {
            return time;
        }
    }
    return std::nullopt;
}

}  // namespace settings
