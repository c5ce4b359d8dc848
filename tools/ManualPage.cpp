/*
 * Writes the page as roff source in one string, from the header through NAME, SYNOPSIS,
 * DESCRIPTION and OPTIONS to the closing sections. Plain text passes through Roff exactly once, on
 * its way into the page, while macros and font changes are added around the result. Bold, Italic,
 * Usage and Section are layers over Roff, so callers hand them unescaped text.
 */
#include "ManualPage.h"

#include <cstdio>
#include <stdexcept>

namespace aerolyre {

namespace {

bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The character that starts at text[i] (UTF-8, beyond ASCII) as \[uXXXX]; i moves to its last
// byte.
std::string UnicodeEscape(const std::string& text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length. A continuation byte (0x80 to 0xBF) gives 0 and is refused,
    // as is a character cut off by the end of the text.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) {
        throw std::runtime_error("not UTF-8: " + text);
    }
    // The mask drops the length bits. For C3 A9 the length is 2 and the mask 0x1F, leaving 3; the
    // loop then makes (3 << 6) | 0x29 = 0xE9, written as \[u00E9].
    unsigned code = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            throw std::runtime_error("not UTF-8: " + text);
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    // Stops on the last byte, not after it, because the loop in Roff still adds one.
    i += length - 1;
    char escape[16];
    std::snprintf(escape, sizeof escape, "\\[u%04X]", code);
    return escape;
}

// The text is escaped before the font changes go around it; the other way round, Roff would turn
// their backslashes into printed ones.
std::string Bold(const std::string& text) {
    return "\\fB" + Roff(text) + "\\fR";
}

std::string Italic(const std::string& text) {
    return "\\fI" + Roff(text) + "\\fR";
}

// --name VALUE, bold and italic.
std::string Usage(const DocumentedOption& option) {
    std::string usage = Bold("--" + option.name);
    if (!option.valueName.empty()) {
        usage += " " + Italic(option.valueName);
    }
    return usage;
}

std::string Section(const ManualSection& section) {
    std::string roff = ".SH " + Roff(section.heading) + "\n";
    for (const ManualParagraph& paragraph : section.paragraphs) {
        // .TP takes the next input line as the tag and what follows as the indented paragraph, so
        // the tag needs a line of its own.
        roff += paragraph.tag.empty() ? ".PP\n" : ".TP\n" + Bold(paragraph.tag) + "\n";
        roff += Roff(paragraph.text) + "\n";
    }
    return roff;
}

} // namespace

std::string Roff(const std::string& text) {
    std::string roff;
    bool lineStart = true;
    bool dashWord = false; // in a word that starts with a dash: an option, -1
    char previous = ' ';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // In "--list-ports" the first dash follows a non-alphanumeric and sets dashWord, so the
        // dash before "ports" is escaped too. In "built-in" the dash follows a letter outside such
        // a word and stays a hyphen.
        if (c == '-' && (dashWord || !IsAlnum(previous))) {
            roff += "\\-";
            dashWord = true;
        } else if (c == '\\') {
            roff += "\\e";
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            roff += UnicodeEscape(text, i);
        } else {
            // roff reads a line that begins with a dot or a single quote as a request and would
            // not print it. The zero-width \& in front makes it text; the other branches need
            // none, as their output begins with a backslash.
            if (lineStart && (c == '.' || c == '\'')) {
                roff += "\\&";
            }
            roff += c;
        }
        // Any character but a letter, digit or dash ends the word, so in "--name=a-b" the dash
        // after the "=" is a plain hyphen again.
        if (!IsAlnum(c) && c != '-') {
            dashWord = false;
        }
        lineStart = c == '\n';
        previous = c;
    }
    return roff;
}

// The strings are plain text: dashes and paths are written as they should read, and the escaping
// happens when the page is built. Paragraphs with an empty tag become ordinary ones, the others
// tagged ones.
ManualText EnglishManualText() {
    ManualText text;
    text.summary = "continuous-pitch MIDI instrument played with the mouse";
    text.manual = "User Commands";
    text.name = "NAME";
    text.synopsis = "SYNOPSIS";
    text.options = "OPTIONS";
    text.description = {
        "DESCRIPTION",
        {{{},
          "Aerolyre turns the mouse into a continuous-pitch MIDI instrument. Press, drag and "
          "release on the board and one note sounds: its pitch glides with the horizontal "
          "position through pitch bend, and its loudness follows the vertical position through "
          "expression."},
         {{},
          "It sounds out of the box through a built-in General MIDI synthesizer and plays any "
          "ALSA or JACK MIDI output port. Most of the options below are in the window's Options "
          "menu too."},
         {{},
          "Qt's own options are passed on to Qt: -platform NAME, -display DISPLAY, -style STYLE, "
          "-geometry WxH+X+Y, -reverse and the others that Qt documents."}}};
    text.after = {
        {"FILES",
         {{"/usr/share/aerolyre/tunings/",
           "The tunings that ship with the program, for --tuning; installed under another "
           "prefix, in its share/aerolyre/tunings/. --help names the folder and its files."},
          {"/usr/share/sounds/sf2/",
           "The first of the folders where the built-in synth looks for a General MIDI "
           "SoundFont, unless --soundfont names one; /usr/share/soundfonts/ and others follow."}}},
        {"ENVIRONMENT",
         {{"DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM",
           "Where and how Qt shows the window, as for every Qt program."},
          {"JACK_DEFAULT_SERVER",
           "The JACK server whose MIDI ports are offered; the program never starts one."}}},
        {"EXIT STATUS",
         {{"0", "The window was closed, or --help, --version or --list-ports printed their text."},
          {"1", "An error ended the program, such as the loss of the display."},
          {"2", "A bad command line: an unknown option, a bad value, two options that cannot go "
                "together, or a --port that no device's name contains."}}},
        {"SEE ALSO", {{{}, "fluidsynth(1), jackd(1), aconnect(1)"}}},
    };
    return text;
}

std::string ManualPage(const std::vector<DocumentedOption>& options, const ManualText& text,
                       const std::string& version) {
    // .TH has to come before the sections. Its third argument, the date, is left empty, so the
    // page does not change with the day it is built.
    std::string roff =
        ".TH AEROLYRE 1 \"\" \"aerolyre " + Roff(version) + "\" \"" + Roff(text.manual) + "\"\n";
    // The "\\-" is added outside Roff, which would escape its backslash. It separates the name
    // from the summary, the form that whatis and apropos look for.
    roff += ".SH " + Roff(text.name) + "\naerolyre \\- " + Roff(text.summary) + "\n";

    roff += ".SH " + Roff(text.synopsis) + "\n.B aerolyre\n";
    for (const DocumentedOption& option : options) {
        // Gives "[-h | --help]" with a short name and "[--name VALUE]" without. The line breaks
        // are only in the source: roff fills these lines into one paragraph after the bold program
        // name.
        roff += "[" + (option.shortName ? Bold(std::string("-") + option.shortName) + " | " : "") +
                Usage(option) + "]\n";
    }

    roff += Section(text.description);

    roff += ".SH " + Roff(text.options) + "\n";
    for (const DocumentedOption& option : options) {
        roff += ".TP\n";
        // The short name shares the tag line with the long one, as "-h, --help"; the newline after
        // Usage ends the tag, and the help text becomes the indented body.
        if (option.shortName) {
            roff += Bold(std::string("-") + option.shortName) + ", ";
        }
        roff += Usage(option) + "\n" + Roff(option.help) + "\n";
    }

    for (const ManualSection& section : text.after) {
        roff += Section(section);
    }
    return roff;
}

} // namespace aerolyre
