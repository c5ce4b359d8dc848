#include "app/CommandLine.h"

#include "app/TakeFileCheck.h"
#include "devices/synth/BuiltinSynth.h"
#include "midi/DeviceNames.h"
#include "midi/MidiRecorder.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace aerolyre {

namespace {

std::string Join(const std::vector<std::string>& items, const char* separator) {
    std::string joined;
    for (const std::string& item : items) {
        joined += (joined.empty() ? "" : separator) + item;
    }
    return joined;
}

} // namespace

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

// Empty when a take can be recorded into name, else the error line's text.
std::string RecordFileProblem(const std::string& name) {
    if (name.empty()) {
        return "--record takes the name of the file to record into, not \"\"";
    }
    // A folder's name is refused as it is given, before a suffix could make a file of it.
    std::error_code error;
    const std::string file =
        std::filesystem::is_directory(name, error) ? name : WithMidSuffix(name);
    if (const std::string why = UnwritableTakeReason(file); !why.empty()) {
        return "--record takes a file that can be written; cannot write \"" + file + "\": " + why;
    }
    return {};
}

CommandLine Failed(const std::string& line) {
    CommandLine result;
    result.exits = true;
    result.exitStatus = BadCommandLineStatus;
    result.error = "aerolyre: " + line + "\n";
    return result;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    const QString roots = QString::fromStdString(Join(Scale::RootSpellings(), " "));
    const QString modes = QString::fromStdString(Join(Scale::ModeNames(), ", "));
    QCommandLineParser parser;
    // "-platformx" is one unknown option, as Qt's own options are single-dash words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Aerolyre: the mouse as a continuous-pitch MIDI instrument."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Start on the first MIDI output whose name contains TEXT, ignoring case "
                       "(see --list-ports). Default: the built-in synth, \"%1\".")
            .arg(QString::fromUtf8(DefaultPortName)),
        QStringLiteral("TEXT"));
    const QCommandLineOption listPorts(
        QStringLiteral("list-ports"),
        QStringLiteral("Print the MIDI outputs, one per line, and exit."));
    const QCommandLineOption soundFont(
        QStringLiteral("soundfont"),
        QStringLiteral("Play the built-in synth with this SoundFont (.sf2 or .sf3) instead of "
                       "the one it finds."),
        QStringLiteral("FILE"));
    const QCommandLineOption labels(
        QStringLiteral("labels"),
        QStringLiteral("Name the semitone lines at the top of the board (C4 = MIDI note 60)."));
    const QCommandLineOption scale(
        QStringLiteral("scale"),
        QStringLiteral("Show the notes of a scale; the others' lines are drawn faint. ROOT is "
                       "one of %1; MODE one of %2. Default: C-chromatic.")
            .arg(roots, modes),
        QStringLiteral("ROOT-MODE"));
    const QCommandLineOption snap(
        QStringLiteral("snap"),
        QStringLiteral("Pull each pitch towards the nearest note of the scale: 0 (off, the "
                       "default) to 100 (from note to note)."),
        QStringLiteral("PERCENT"));
    const QCommandLineOption loudness(
        QStringLiteral("loudness"),
        QStringLiteral("Where the vertical position's loudness goes: cc11 (expression, the "
                       "default), cc7 (volume), cc74 (brightness), pressure (channel "
                       "pressure), velocity (the note-on's, at the press only) or none."),
        QStringLiteral("TARGET"));
    const QCommandLineOption penPressure(
        QStringLiteral("pen-pressure"),
        QStringLiteral("With a tablet's pen, its pressure sets the loudness in the place of the "
                       "vertical position; the position still sets the pitch."));
    const QCommandLineOption mpe(
        QStringLiteral("mpe"),
        QStringLiteral("Play an MPE lower zone: manager channel 1, each note on a member channel "
                       "2-16 of its own with its own bend, and on a touch screen one note per "
                       "finger."));
    const QCommandLineOption record(
        QStringLiteral("record"),
        QStringLiteral("Record everything sent to the output, from start to exit, into FILE as "
                       "a Standard MIDI File (\".mid\" is added to a name without a suffix)."),
        QStringLiteral("FILE"));
    for (const QCommandLineOption* option :
         {&help, &version, &port, &listPorts, &soundFont, &labels, &scale, &snap, &loudness,
          &penPressure, &mpe, &record}) {
        parser.addOption(*option);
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
        text += QStringLiteral("\nQt's own options are passed on to Qt: -platform NAME, -display "
                               "DISPLAY, -style STYLE, -geometry WxH+X+Y, -reverse and the others "
                               "that Qt documents.\n");
        result.output = text.toStdString();
        return result;
    }
    if (parser.isSet(version)) {
        result.exits = true;
        result.output = std::string("aerolyre ") + AEROLYRE_VERSION + "\n";
        return result;
    }
    result.listPorts = parser.isSet(listPorts);
    if (parser.isSet(port)) {
        result.options.port = parser.value(port).toStdString();
        if (result.options.port.empty()) {
            return Failed("--port takes a part of a device's name (see --list-ports), not \"\"");
        }
    }
    if (parser.isSet(soundFont)) {
        const std::string file = parser.value(soundFont).toStdString();
        if (const std::string why = SoundFontProblem(file); !why.empty()) {
            return Failed("--soundfont: " + why);
        }
        result.options.soundFont = file;
    }
    result.options.labels = parser.isSet(labels);
    result.options.penPressure = parser.isSet(penPressure);
    result.options.mpe = parser.isSet(mpe);
    if (parser.isSet(record)) {
        result.options.record = parser.value(record).toStdString();
        if (const std::string why = RecordFileProblem(result.options.record); !why.empty()) {
            return Failed(why);
        }
    }
    if (parser.isSet(scale)) {
        const std::string text = parser.value(scale).toStdString();
        const std::optional<Scale> parsed = Scale::Parse(text);
        if (!parsed) {
            return Failed("--scale takes ROOT-MODE, such as C-major or F#-dorian (see --help), "
                          "not \"" +
                          text + "\"");
        }
        result.options.scale = *parsed;
    }
    if (parser.isSet(snap)) {
        bool ok = false;
        const QString text = parser.value(snap);
        const int percent = text.toInt(&ok, 10);
        if (!ok || percent < 0 || percent > 100 || text.trimmed() != text) {
            return Failed("--snap takes a whole number from 0 to 100, not \"" + text.toStdString() +
                          "\"");
        }
        result.options.snapPercent = percent;
    }
    if (parser.isSet(loudness)) {
        const std::string text = parser.value(loudness).toStdString();
        const std::optional<LoudnessTarget> target = ParseLoudnessTarget(text);
        if (!target) {
            return Failed("--loudness takes one of " + Join(LoudnessTargetNames(), ", ") +
                          ", not \"" + text + "\"");
        }
        result.options.loudness = *target;
    }
    return result;
}

} // namespace aerolyre
