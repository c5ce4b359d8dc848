/*
 * Turns the argument list into a CommandLine: an early end with text to print, or the start
 * options. Qt's own options are taken out first, then the parser is set up from the option table's
 * rows. Help and version return before the starting options are fetched. After that the options
 * given are read over them, and conflicts between options are settled last, when all the values
 * are known.
 */
#include "app/CommandLine.h"

#include "options/OptionText.h"
#include "options/SettingsText.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace aerolyre {

namespace {

// The options that Qt's application object takes itself (QGuiApplication, QApplication, the X11
// platform), with one dash or two: every Qt program accepts them.
struct QtOption {
    // Without its dashes, since WithoutQtOptions strips one or two before it compares.
    const char* name;
    // When true, the argument after the option belongs to it, unless the value came with an equals
    // sign.
    bool takesValue;
};
constexpr QtOption QtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"display", true},         {"geometry", true},
    {"style", true},           {"stylesheet", true},
    {"qmljsdebugger", true},   {"name", true},
    {"title", true},           {"dialogs", true},
    {"fontengine", true},      {"reverse", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},         {"sync", false},
};

// The arguments without Qt's own options and their values, which the application object
// takes from the same command line later.
QStringList WithoutQtOptions(const QStringList& arguments) {
    QStringList ours;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The program's name and plain words, such as the value after one of our own options, are
        // kept as they are.
        if (i == 0 || !argument.startsWith(u'-') || argument == QStringLiteral("--")) {
            ours << argument;
            if (argument == QStringLiteral("--")) {
                // Everything after a bare -- is copied unexamined, so even -style stays there; the
                // parser takes such words as positional arguments, which ParseCommandLine refuses.
                ours << arguments.mid(i + 1);
                break;
            }
            continue;
        }
        // Both spellings come down to one name: --style=fusion and -style=fusion give the option
        // style=fusion and the name style.
        const QString option = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        const QString name = option.section(u'=', 0, 0);
        const auto qt = std::find_if(
            std::begin(QtOptions), std::end(QtOptions),
            [&name](const QtOption& known) { return name == QLatin1String(known.name); });
        if (qt == std::end(QtOptions)) {
            // Options unknown to Qt stay, including misspelt ones, so that the parser can report
            // them.
            ours << argument;
        } else if (qt->takesValue && !option.contains(u'=')) {
            // With -style fusion both words go; with -style=fusion the next argument is not part
            // of the option and must stay. As the last argument, an option without its value just
            // ends the loop.
            ++i; // its value
        }
    }
    return ours;
}

// Words in lines of at most 80 characters, as the rest of --help.
std::string Wrapped(const std::vector<std::string>& words) {
    std::string text;
    std::size_t line = 0;
    for (const std::string& word : words) {
        // The 1 is the space before the word: after 70 characters a word of 9 still fits, making
        // 80, while one of 10 starts a new line. A word longer than 80 gets a line to itself, for
        // the test needs something on the line already. Sizes are counted in bytes.
        if (line > 0 && line + 1 + word.size() > 80) {
            text += "\n";
            line = 0;
        } else if (line > 0) {
            text += " ";
            ++line;
        }
        text += word;
        line += word.size();
    }
    return text + "\n";
}

// The text of --help in the language of translations (English when null), with args in its
// %1, %2...
QString HelpText(const Translations* translations, const char* context, const char* text,
                 const std::vector<std::string>& args = {}) {
    // The English text is both the key of the translation and what is shown without one.
    QString help =
        translations != nullptr ? translations->Translate(context, text) : QString::fromUtf8(text);
    for (const std::string& arg : args) {
        // Each call fills the lowest numbered marker left, so the order of args must follow %1, %2
        // in the text.
        help = help.arg(QString::fromStdString(arg));
    }
    return help;
}

// For texts marked with the CommandLine context; the options' own help uses OptionTextContext
// instead.
std::string HelpLine(const Translations* translations, const char* text,
                     const std::vector<std::string>& args = {}) {
    return HelpText(translations, "CommandLine", text, args).toStdString();
}

// Where --help says the shipped tunings are.
std::string ShippedTuningsHelp(const OptionTable& table, const Translations* translations) {
    const std::string& folder = table.ShippedTuningFolder();
    const std::vector<ShippedTuning> tunings = table.ShippedTunings();
    // Returning here also keeps words.back() below from being called on an empty list.
    if (tunings.empty()) {
        return HelpLine(translations,
                        QT_TRANSLATE_NOOP("CommandLine", "\nNo tunings that ship with the program "
                                                         "were found in\n%1.\n"),
                        {folder});
    }
    std::vector<std::string> words;
    for (const ShippedTuning& tuning : tunings) {
        // Only the file's name is listed, as the folder is named once in the line above the list.
        words.push_back(std::filesystem::path(tuning.file).filename().string() + ",");
    }
    // Each word was given a comma, so the last character to replace is the last word's comma.
    words.back().back() = '.';
    return HelpLine(translations,
                    QT_TRANSLATE_NOOP("CommandLine", "\nThe tunings that ship with the program, "
                                                     "for --tuning, are in\n%1:\n"),
                    {folder}) +
           Wrapped(words);
}

// The presets that ship, for --preset, and where the settings file lies.
std::string PresetsHelp(const OptionTable& table, const Translations* translations) {
    std::vector<std::string> words;
    for (const Preset& preset : table.Presets()) {
        // The player's own presets are left out, because the text speaks of those that ship.
        if (!preset.own) {
            words.push_back(preset.name + ",");
        }
    }
    // Each of the two parts is left out when there is nothing to tell, so the result may be empty.
    std::string help;
    if (!words.empty()) {
        words.back().back() = '.';
        help += HelpLine(translations,
                         QT_TRANSLATE_NOOP("CommandLine", "\nThe presets that ship with the "
                                                          "program, for --preset:\n")) +
                Wrapped(words);
    }
    if (!table.SettingsFile().empty()) {
        help += HelpLine(translations,
                         QT_TRANSLATE_NOOP("CommandLine", "\nThe settings are kept in %1.\n"),
                         {table.SettingsFile()});
    }
    return help;
}

// Gives nullptr for a name that no row has, which the conflict loop takes as a row that cannot
// give way.
const OptionRow* RowNamed(const OptionTable& table, const std::string& name) {
    for (const OptionRow& row : table.Rows()) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

// -h/--help or -v/--version, with its help line from the options layer in the language of
// translations.
QCommandLineOption Fixed(const FixedOption& option, const Translations* translations) {
    // Both names are registered for the one option, so isSet answers for the short and the long
    // form alike.
    return QCommandLineOption(
        QStringList{QString(QLatin1Char(option.shortName)), QString::fromLatin1(option.name)},
        HelpText(translations, OptionTextContext, option.help));
}

CommandLine Failed(const std::string& line) {
    // A fresh result, so the caller gets none of the options, names or warnings gathered before
    // the failure.
    CommandLine result;
    result.exits = true;
    result.exitStatus = BadCommandLineStatus;
    result.error = "aerolyre: " + line + "\n";
    return result;
}

} // namespace

CommandLine ParseCommandLine(const OptionTable& table, const QStringList& arguments,
                             const StartingOptions& start, const Translations* translations) {
    QCommandLineParser parser;
    // "-platformx" is one unknown option, as Qt's own options are single-dash words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        HelpText(translations, "CommandLine",
                 QT_TRANSLATE_NOOP("CommandLine",
                                   "Aerolyre: the mouse as a continuous-pitch MIDI instrument.")));
    const QCommandLineOption help = Fixed(HelpOption, translations);
    const QCommandLineOption version = Fixed(VersionOption, translations);
    parser.addOption(help);
    parser.addOption(version);
    for (const OptionRow& row : table.Rows()) {
        // An empty valueName makes the option a plain switch; otherwise the parser demands a value
        // after it.
        parser.addOption(QCommandLineOption(
            QString::fromStdString(row.name),
            HelpText(translations, OptionTextContext, row.help.c_str(), row.helpArgs),
            QString::fromStdString(row.valueName)));
    }

    // parse() only reports an unknown option or a lacking value, where process() would print and
    // exit by itself.
    if (!parser.parse(WithoutQtOptions(arguments))) {
        return Failed(parser.errorText().toStdString() + " (see --help)");
    }
    // Files are named only through options, so a word that belongs to none is an error.
    if (!parser.positionalArguments().isEmpty()) {
        return Failed("unexpected argument \"" +
                      parser.positionalArguments().first().toStdString() + "\" (see --help)");
    }
    CommandLine result;
    if (parser.isSet(help)) {
        result.exits = true;
        // The usage line names the program, also where Qt does not know it yet.
        QString text = parser.helpText();
        // Only the first line is replaced, up to its line break, which stays.
        text.replace(0, text.indexOf(u'\n'),
                     HelpText(translations, "CommandLine",
                              QT_TRANSLATE_NOOP("CommandLine", "Usage: aerolyre [options]")));
        // Qt's own heading, which it translates only once the application object exists.
        text.replace(QStringLiteral("\nOptions:\n"),
                     HelpText(translations, "CommandLine",
                              QT_TRANSLATE_NOOP("CommandLine", "\nOptions:\n")));
        text += HelpText(translations, "CommandLine",
                         QT_TRANSLATE_NOOP("CommandLine",
                                           "\nQt's own options are passed on to Qt: -platform "
                                           "NAME, -display\nDISPLAY, -style STYLE, -geometry "
                                           "WxH+X+Y, -reverse and the others\nthat Qt "
                                           "documents.\n"));
        text += QString::fromStdString(ShippedTuningsHelp(table, translations) +
                                       PresetsHelp(table, translations));
        result.output = text.toStdString();
        return result;
    }
    if (parser.isSet(version)) {
        result.exits = true;
        result.output = std::string("aerolyre ") + AEROLYRE_VERSION + "\n";
        return result;
    }
    if (start) {
        // Asked before the rows are read, because it decides what those rows are written onto.
        result.options = start(parser.isSet(QString::fromUtf8(NoSettingsOption)));
    }
    // A preset first: the options given beside it override it.
    for (const bool first : {true, false}) {
        // Rows come in the table's order, not the command line's: a preset typed last is still
        // read in the first pass, and the options beside it in the second.
        for (const OptionRow& row : table.Rows()) {
            const QString name = QString::fromStdString(row.name);
            if (row.setsOthers != first || !parser.isSet(name)) {
                continue;
            }
            result.given.push_back(row.name);
            // No value name means a switch, which is turned on. For an option given twice, value()
            // returns the last one. An empty answer from read means the value was accepted.
            if (row.valueName.empty()) {
                row.turn(result.options, true);
            } else if (const std::string why =
                           row.read(result.options, parser.value(name).toStdString());
                       !why.empty()) {
                return Failed("--" + row.name + why);
            }
        }
    }
    // What the settings or the preset set gives way to an option given; two options given
    // that cannot go together are a bad command line.
    const StartOptions defaults;
    // A row may give way only if it was not given on the command line and its value differs from
    // the default; resetting a row already at its default would settle nothing.
    const auto yields = [&result, &defaults](const OptionRow* row) {
        return row != nullptr &&
               std::find(result.given.begin(), result.given.end(), row->name) ==
                   result.given.end() &&
               KeptValue(*row, result.options) != KeptValue(*row, defaults);
    };
    // Asked again after each reset, since the options may hold more than one conflict.
    while (const OptionConflict* conflict = ConflictIn(result.options)) {
        const OptionRow* first = RowNamed(table, conflict->first);
        const OptionRow* second = RowNamed(table, conflict->second);
        // The first row is tried before the second. If the first was given and the second came
        // from a preset, the second gives way; if neither was given, the first does.
        const OptionRow* yielding = yields(first) ? first : yields(second) ? second : nullptr;
        // Nothing can be reset, so going on would meet the same conflict again.
        if (yielding == nullptr) {
            return Failed("--" + conflict->first + " and --" + conflict->second + ": " +
                          conflict->why);
        }
        const std::string& other = yielding == first ? conflict->second : conflict->first;
        // Written before CopyOption, while the options still hold the value that gives way.
        result.warnings += "aerolyre: " + yielding->name + "=" +
                           KeptValue(*yielding, result.options) + " gives way to --" + other +
                           ": " + conflict->why + "\n";
        // Only this row's setting goes back to its default; the rest of the settings or preset
        // stays in force.
        CopyOption(*yielding, defaults, result.options);
    }
    return result;
}

} // namespace aerolyre
