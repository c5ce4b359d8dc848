/*
 * Keeps the notes in a vector in the order they were added, so Find, OnChannel and Sounding, which
 * search from the front, return the oldest match. Adding or removing may move the records, so a
 * pointer or reference obtained earlier must not be used after either.
 */
#include "play/NoteTable.h"

#include <algorithm>

namespace aerolyre {

NoteRecord* NoteTable::Find(NoteSource source) {
    const auto found = std::find_if(FNotes.begin(), FNotes.end(),
                                    [source](const NoteRecord& n) { return n.source == source; });
    return found != FNotes.end() ? &*found : nullptr;
}

const NoteRecord* NoteTable::Find(NoteSource source) const {
    // The non-const Find must stay a pure search, since this calls it on a const table.
    return const_cast<NoteTable*>(this)->Find(source);
}

const NoteRecord* NoteTable::OnChannel(int channel) const {
    const auto found = std::find_if(FNotes.begin(), FNotes.end(), [channel](const NoteRecord& n) {
        return n.channel == channel;
    });
    return found != FNotes.end() ? &*found : nullptr;
}

NoteRecord* NoteTable::Sounding() {
    const auto found =
        std::find_if(FNotes.begin(), FNotes.end(), [](const NoteRecord& n) { return n.sounding; });
    return found != FNotes.end() ? &*found : nullptr;
}

NoteRecord& NoteTable::Add(NoteRecord note) {
    FNotes.push_back(std::move(note));
    return FNotes.back();
}

void NoteTable::Remove(NoteSource source) {
    // Erases every record of the source, not just the first one that Find would return.
    std::erase_if(FNotes, [source](const NoteRecord& n) { return n.source == source; });
}

bool NoteTable::Any(const std::function<bool(const NoteRecord&)>& matches) const {
    return std::any_of(FNotes.begin(), FNotes.end(), matches);
}

} // namespace aerolyre
