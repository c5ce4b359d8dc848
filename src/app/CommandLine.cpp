#include "app/CommandLine.h"

#include "app/ShippedTunings.h"
#include "app/TakeFileCheck.h"
#include "base/OptionTable.h"
#include "devices/synth/BuiltinSynth.h"
#include "midi/MidiRecorder.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace aerolyre {

std::string UnreadableFileReason(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return std::strerror(EISDIR);
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    const bool read = std::fgetc(file) != EOF || std::feof(file) != 0;
    const int readError = errno;
    std::fclose(file);
    return read ? std::string() : std::strerror(readError);
}

std::string SoundFontProblem(const std::string& file) {
    if (const std::string why = UnreadableFileReason(file); !why.empty()) {
        return "cannot read \"" + file + "\": " + why;
    }
    if (!BuiltinSynth::TakesSoundFont(file)) {
        return "FluidSynth does not take \"" + file + "\" as a SoundFont (.sf2 or .sf3)";
    }
    return {};
}

namespace {

// The options that Qt's application object takes itself (QGuiApplication, QApplication, the X11
// platform), with one dash or two: every Qt program accepts them.
struct QtOption {
    const char* name;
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
        if (i == 0 || !argument.startsWith(u'-') || argument == QStringLiteral("--")) {
            ours << argument;
            if (argument == QStringLiteral("--")) {
                ours << arguments.mid(i + 1);
                break;
            }
            continue;
        }
        const QString option = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        const QString name = option.section(u'=', 0, 0);
        const auto qt = std::find_if(
            std::begin(QtOptions), std::end(QtOptions),
            [&name](const QtOption& known) { return name == QLatin1String(known.name); });
        if (qt == std::end(QtOptions)) {
            ours << argument;
        } else if (qt->takesValue && !option.contains(u'=')) {
            ++i; // its value
        }
    }
    return ours;
}

// Empty when a take can be recorded into name, else why not, after "--record".
std::string RecordFileProblem(const std::string& name) {
    // A folder's name is refused as it is given, before a suffix could make a file of it.
    std::error_code error;
    const std::string file =
        std::filesystem::is_directory(name, error) ? name : WithMidSuffix(name);
    if (const std::string why = UnwritableTakeReason(file); !why.empty()) {
        return " takes a file that can be written; cannot write \"" + file + "\": " + why;
    }
    return {};
}

// Words in lines of at most 80 characters, as the rest of --help.
std::string Wrapped(const std::vector<std::string>& words) {
    std::string text;
    std::size_t line = 0;
    for (const std::string& word : words) {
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

// Where --help says the shipped tunings are.
std::string ShippedTuningsHelp() {
    const std::string folder = ShippedTuningFolder();
    const std::vector<ShippedTuning>& tunings = ShippedTunings();
    if (tunings.empty()) {
        return "\nNo tunings that ship with the program were found in\n" + folder + ".\n";
    }
    std::vector<std::string> words;
    for (const ShippedTuning& tuning : tunings) {
        words.push_back(std::filesystem::path(tuning.file).filename().string() + ",");
    }
    words.back().back() = '.';
    return "\nThe tunings that ship with the program, for --tuning, are in\n" + folder + ":\n" +
           Wrapped(words);
}

CommandLine Failed(const std::string& line) {
    CommandLine result;
    result.exits = true;
    result.exitStatus = BadCommandLineStatus;
    result.error = "aerolyre: " + line + "\n";
    return result;
}

} // namespace

void InstallValueChecks() {
    ValueChecks().soundFont = [](const std::string& file) -> std::string {
        const std::string why = SoundFontProblem(file);
        return why.empty() ? why : ": " + why;
    };
    ValueChecks().record = &RecordFileProblem;
    ValueChecks().shippedTunings = [] { return ShippedTunings(); };
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    InstallValueChecks();
    QCommandLineParser parser;
    // "-platformx" is one unknown option, as Qt's own options are single-dash words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Aerolyre: the mouse as a continuous-pitch MIDI instrument."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    for (const OptionRow& row : OptionTable()) {
        parser.addOption(QCommandLineOption(QString::fromStdString(row.name),
                                            QString::fromStdString(row.help),
                                            QString::fromStdString(row.valueName)));
    }

    if (!parser.parse(WithoutQtOptions(arguments))) {
        return Failed(parser.errorText().toStdString() + " (see --help)");
    }
    if (!parser.positionalArguments().isEmpty()) {
        return Failed("unexpected argument \"" +
                      parser.positionalArguments().first().toStdString() + "\" (see --help)");
    }
    CommandLine result;
    if (parser.isSet(help)) {
        result.exits = true;
        // The usage line names the program, also where Qt does not know it yet.
        QString text = parser.helpText();
        text.replace(0, text.indexOf(u'\n'), QStringLiteral("Usage: aerolyre [options]"));
        text += QStringLiteral("\nQt's own options are passed on to Qt: -platform NAME, -display\n"
                               "DISPLAY, -style STYLE, -geometry WxH+X+Y, -reverse and the others\n"
                               "that Qt documents.\n");
        text += QString::fromStdString(ShippedTuningsHelp());
        result.output = text.toStdString();
        return result;
    }
    if (parser.isSet(version)) {
        result.exits = true;
        result.output = std::string("aerolyre ") + AEROLYRE_VERSION + "\n";
        return result;
    }
    for (const OptionRow& row : OptionTable()) {
        const QString name = QString::fromStdString(row.name);
        if (!parser.isSet(name)) {
            continue;
        }
        if (row.valueName.empty()) {
            row.turn(result.options, true);
        } else if (const std::string why =
                       row.read(result.options, parser.value(name).toStdString());
                   !why.empty()) {
            return Failed("--" + row.name + why);
        }
    }
    if (const OptionConflict* conflict = ConflictIn(result.options)) {
        return Failed("--" + conflict->first + " and --" + conflict->second + ": " + conflict->why);
    }
    return result;
}

} // namespace aerolyre
