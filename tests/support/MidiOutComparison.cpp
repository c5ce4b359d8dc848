/*
 * Explains the first point where TMidiOut and the model disagree, and gives an empty string when
 * they agree. Small helpers do the wording: Differs for single values, DiffersTable for nested
 * arrays and DiffersList for recorded sequences. The three Compare functions chain them in a fixed
 * order and stop at the first text that is not empty, so a message names one difference even when
 * several exist.
 */
#include "support/MidiOutComparison.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <type_traits>
#include <vector>

namespace aerolyre {

namespace {

constexpr int Ports = TMidiOut::PortCount;

// Control bytes, quotes and backslashes become \xNN, so a line end shows as \x0D\x0A. The cast to
// unsigned matters where char is signed: without it a UTF-8 byte such as 0xE3 would be negative,
// count as below 0x20 and be escaped too.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

template <typename T> std::string Show(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return Quoted(value);
    } else {
        return std::to_string(value);
    }
}

template <typename T> std::string Differs(std::string_view what, const T& real, const T& model) {
    if (real == model) {
        return {};
    }
    return std::string(what) + ": TMidiOut has " + Show(real) + ", the model " + Show(model);
}

// Equal tables return at once; the cell search runs only to put the indices of the first unequal
// cell into the message.
template <typename T, std::size_t N, std::size_t M>
std::string DiffersTable(const char* name, const std::array<std::array<T, M>, N>& real,
                         const std::array<std::array<T, M>, N>& model) {
    if (real == model) {
        return {};
    }
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < M; ++j) {
            if (real[i][j] != model[i][j]) {
                // Unary plus promotes a narrow cell type, such as a byte or a bool, to int before
                // Differs formats both sides.
                return Differs(std::string(name) + "[" + std::to_string(i) + "][" +
                                   std::to_string(j) + "]",
                               +real[i][j], +model[i][j]);
            }
        }
    }
    return {};
}

// The two-level overload matches these tables as well, with T being the innermost array, but this
// one is more specialised and so is chosen. That matters because an array cell has no unary plus.
template <typename T, std::size_t N, std::size_t M, std::size_t K>
std::string DiffersTable(const char* name,
                         const std::array<std::array<std::array<T, K>, M>, N>& real,
                         const std::array<std::array<std::array<T, K>, M>, N>& model) {
    if (real == model) {
        return {};
    }
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < M; ++j) {
            for (std::size_t k = 0; k < K; ++k) {
                if (real[i][j][k] != model[i][j][k]) {
                    return Differs(std::string(name) + "[" + std::to_string(i) + "][" +
                                       std::to_string(j) + "][" + std::to_string(k) + "]",
                                   +real[i][j][k], +model[i][j][k]);
                }
            }
        }
    }
    return {};
}

template <typename T, typename Show>
std::string DiffersList(const char* name, const std::vector<T>& real, const std::vector<T>& model,
                        Show show) {
    if (real == model) {
        return {};
    }
    // The index stops at the first unequal entry or at the end of the shorter list. With real {a,
    // b} and model {a, b, c} it stops at 2, and the message shows "(nothing)" against c, with 2 vs
    // 3 entries.
    std::size_t i = 0;
    while (i < real.size() && i < model.size() && real[i] == model[i]) {
        ++i;
    }
    const auto at = [&](const std::vector<T>& list) {
        return i < list.size() ? show(list[i]) : std::string("(nothing)");
    };
    return std::string(name) + " entry " + std::to_string(i) + ": TMidiOut's service has " +
           at(real) + ", the model's " + at(model) + " (" + std::to_string(real.size()) + " vs " +
           std::to_string(model.size()) + " entries)";
}

} // namespace

std::string ShowExpect(const Expect& e) {
    // Appended piece by piece: GCC 12 takes "literal" + temporary for an overlapping copy at -O3.
    std::string shown = e.outcome != Outcome::Returned ? OutcomeName(e.outcome)
                                                       : "returned " + std::to_string(e.value);
    if (!e.text.empty()) {
        shown.append(" ").append(Quoted(e.text));
    }
    return shown;
}

// Value and text count only when both sides returned. Of the exceptions only RuntimeError has its
// text compared, because the model raises the others with an empty text.
std::string CompareResults(const Op& op, const Expect& real, const Expect& model) {
    bool same = real.outcome == model.outcome;
    if (same && real.outcome == Outcome::Returned) {
        same = real.value == model.value && real.text == model.text;
    }
    if (same && real.outcome == Outcome::RuntimeError) {
        same = real.text == model.text; // the service's text for its code
    }
    if (same) {
        return {};
    }
    return std::string(OpName(op.kind)) + " ended differently: TMidiOut " + ShowExpect(real) +
           ", the model " + ShowExpect(model);
}

std::string CompareObject(const ProbedMidiOut& m, const MidiOutModel& e) {
    std::string diff = Differs("IsOutDevOpen", m.IsOutDevOpen(), e.FIsOutDevOpen);
    // The handles are compared as a whole first; the loop then finds the port to name.
    if (diff.empty() && m.hMIDIOUT2 != e.hMIDIOUT2) {
        for (int port = 0; port < Ports && diff.empty(); ++port) {
            diff = Differs("hMIDIOUT2[" + std::to_string(port) + "]", m.hMIDIOUT2[port],
                           e.hMIDIOUT2[port]);
        }
    }
    // Each comparison is passed as a lambda, so it runs only while no difference has been found.
    // The order of the calls below therefore decides which difference is reported.
    const auto next = [&diff](auto compare) {
        if (diff.empty()) {
            diff = compare();
        }
    };
    next([&] { return Differs("LongMsgDone", m.LongMsgDone, e.LongMsgDone); });
    next([&] { return Differs("CurPORT", m.CurPORT, e.CurPORT); });
    next([&] { return Differs("UseLog", m.UseLog, e.UseLog); });
    next([&] {
        return Differs("CallBackWindowHandle", m.CallBackWindowHandle, e.CallBackWindowHandle);
    });
    next([&] { return Differs("ErrMsg", m.ErrMsg, e.ErrMsg); });
    next([&] { return Differs("LogStr", m.LogStr, e.LogStr); });
    next([&] { return DiffersTable("ChannelMute", m.ChannelMute, e.ChannelMute); });
    next([&] { return DiffersTable("NoteStatus", m.NoteStatus, e.NoteStatus); });
    next([&] { return DiffersTable("CCStatus", m.CCStatus, e.CCStatus); });
    next([&] { return DiffersTable("PBStatus", m.PBStatus, e.PBStatus); });
    next([&] { return DiffersTable("PCStatus", m.PCStatus, e.PCStatus); });
    return diff;
}

std::string CompareService(const RecordingMidiOutService& s, const RecordingServiceModel& e) {
    if (std::string diff = Differs("service.PreparedHeaders", s.PreparedHeaders, e.PreparedHeaders);
        !diff.empty()) {
        return diff;
    }
    if (std::string diff = DiffersList("service.Log", s.Log, e.Log, Quoted); !diff.empty()) {
        return diff;
    }
    const auto showSent = [](const std::pair<HMIDIOUT, std::uint32_t>& sent) {
        return RecordingMidiOutService::HexOf(sent.second) + " to handle " +
               std::to_string(sent.first);
    };
    if (std::string diff = DiffersList("service.Sent", s.Sent, e.Sent, showSent); !diff.empty()) {
        return diff;
    }
    // Both device collections are walked in step. Equal pairs are skipped, and the first unequal
    // pair is taken apart field by field and ends the comparison.
    auto real = s.Devices.begin();
    auto model = e.Devices.begin();
    for (; real != s.Devices.end() && model != e.Devices.end(); ++real, ++model) {
        const auto& r = real->second;
        const auto& m = model->second;
        if (real->first == model->first && r.id == m.id && r.callbackWindow == m.callbackWindow &&
            r.open == m.open && r.shortMsgs == m.shortMsgs && r.longMsgs == m.longMsgs) {
            continue;
        }
        const std::string handle = "service device " + std::to_string(real->first);
        // Unequal handles at the same position mean that the two sides do not hold the same
        // devices, so this is settled before fields are compared.
        std::string diff = Differs("service handle", real->first, model->first);
        if (diff.empty()) {
            diff = Differs(handle + " id", r.id, m.id);
        }
        if (diff.empty()) {
            diff = Differs(handle + " callback window", r.callbackWindow, m.callbackWindow);
        }
        if (diff.empty()) {
            diff = Differs(handle + " open", r.open, m.open);
        }
        if (diff.empty()) {
            diff = DiffersList((handle + " short messages").c_str(), r.shortMsgs, m.shortMsgs,
                               RecordingMidiOutService::HexOf);
        }
        if (diff.empty()) {
            diff =
                DiffersList((handle + " long messages").c_str(), r.longMsgs, m.longMsgs, HexBytes);
        }
        return diff;
    }
    // The loop ends with the shorter collection and all pairs so far were equal, so only the count
    // can still differ: 2 devices against 3 are reported here, while equal counts give the empty
    // string.
    return Differs("service device count", s.Devices.size(), e.Devices.size());
}

} // namespace aerolyre
