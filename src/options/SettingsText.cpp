/*
 * Turns options into the text of a settings file and back, one option at a time, with the option
 * table deciding which keys exist and how each value is written and read. Writing collects the
 * remembered rows as key and value and hands them to the INI writer. Reading parses the text,
 * groups its entries by key, then tries each one on a copy of the options, so that a refused line
 * leaves no trace. Nothing is kept between calls; the caller owns the options and gets the
 * complaints back as lines.
 */
#include "options/SettingsText.h"

#include "base/AsciiCase.h"
#include "base/PlainText.h"
#include "options/IniText.h"

#include <algorithm>
#include <map>
#include <optional>

namespace aerolyre {

namespace {

// Text outside both lists gives no value rather than false, so a switch with an empty value is
// refused and not turned off.
std::optional<bool> TruthOf(std::string_view text) {
    for (const char* yes : {"true", "yes", "on", "1"}) {
        if (EqualsIgnoringAsciiCase(text, yes)) {
            return true;
        }
    }
    for (const char* no : {"false", "no", "off", "0"}) {
        if (EqualsIgnoringAsciiCase(text, no)) {
            return false;
        }
    }
    return std::nullopt;
}

struct Problem {
    int line;
    std::string reason;
};

} // namespace

std::string KeptValue(const OptionRow& row, const StartOptions& options) {
    // An empty valueName marks a switch, which has no text of its own to write.
    if (row.valueName.empty()) {
        return row.isOn(options) ? "true" : "false";
    }
    return row.write(options);
}

std::string ReadKeptValue(const OptionRow& row, const std::string& value, StartOptions& options) {
    if (row.valueName.empty()) {
        const std::optional<bool> on = TruthOf(value);
        if (!on) {
            return " takes true or false, not " + Quoted(value);
        }
        row.turn(options, *on);
        return {};
    }
    // Empty is how an option that is off is kept. A row without turn has no off state, so its own
    // read judges the empty text.
    if (value.empty() && row.turn) {
        row.turn(options, false);
        return {};
    }
    return row.read(options, value);
}

// The value travels as text, so the copy passes the same checks as a line of a file and can fail
// in the same way.
std::string CopyOption(const OptionRow& row, const StartOptions& from, StartOptions& to) {
    return ReadKeptValue(row, KeptValue(row, from), to);
}

std::vector<std::pair<std::string, std::string>> KeptSettings(const std::vector<OptionRow>& rows,
                                                              const StartOptions& options) {
    std::vector<std::pair<std::string, std::string>> settings;
    for (const OptionRow& row : rows) {
        if (row.remembered) {
            settings.emplace_back(row.name, KeptValue(row, options));
        }
    }
    return settings;
}

std::string SettingsFileText(const std::vector<OptionRow>& rows, const StartOptions& options) {
    return WriteIni(KeptSettings(rows, options));
}

std::vector<std::string> ReadSettingsText(const std::vector<OptionRow>& rows,
                                          const std::string& file, std::string_view text,
                                          StartOptions& options) {
    const IniText ini = ReadIni(text);
    std::vector<Problem> problems;
    for (const IniProblem& problem : ini.problems) {
        problems.push_back({problem.line, problem.reason});
    }
    std::map<std::string, std::vector<const IniEntry*>> named;
    for (const IniEntry& entry : ini.entries) {
        if (entry.key == "name") {
            continue;
        }
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&entry](const OptionRow& r) { return r.name == entry.key; });
        if (row == rows.end()) {
            problems.push_back({entry.line, "unknown setting " + Quoted(entry.key)});
        } else if (!row->remembered) {
            problems.push_back({entry.line, entry.key + " runs once and is no setting"});
        } else {
            named[entry.key].push_back(&entry);
        }
    }
    for (const OptionRow& row : rows) {
        // A key given again: the last line that reads holds, as QSettings takes the last.
        const IniEntry* held = nullptr;
        // Every entry of a row is tried against the options as they stood before that row, not on
        // top of an earlier entry. A row that the text does not name leaves them as they are.
        StartOptions result = options;
        for (const IniEntry* entry : named[row.name]) {
            StartOptions changed = options;
            if (const std::string why = ReadKeptValue(row, entry->value, changed); !why.empty()) {
                problems.push_back({entry->line, row.name + why});
                continue;
            }
            // Only a conflict that this value brings in is refused. If the options already held
            // one, every later row would otherwise be refused because of it.
            if (const OptionConflict* conflict = ConflictIn(changed);
                conflict != nullptr && ConflictIn(options) == nullptr) {
                problems.push_back({entry->line, conflict->first + " and " + conflict->second +
                                                     ": " + conflict->why});
                continue;
            }
            if (held != nullptr) {
                problems.push_back({held->line, row.name + " is set again on line " +
                                                    std::to_string(entry->line) + ", which holds"});
            }
            held = entry;
            result = std::move(changed);
        }
        options = std::move(result);
    }
    // Problems were gathered by kind and then by row; sorting puts them in the order of the file,
    // and those of one line stay as found.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    std::vector<std::string> lines;
    for (const Problem& problem : problems) {
        // With 25 problems, 20 are listed and the last line counts 5 more; with exactly 20 there
        // is no such line.
        if (lines.size() == MostLinesReported) {
            lines.push_back(file + ": " + std::to_string(problems.size() - MostLinesReported) +
                            " more lines that do not read were skipped");
            break;
        }
        lines.push_back(file + ":" + std::to_string(problem.line) + ": " + problem.reason);
    }
    return lines;
}

} // namespace aerolyre
