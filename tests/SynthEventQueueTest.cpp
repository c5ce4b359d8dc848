/*
 * Pushes raw MIDI messages into a SynthEventQueue and checks which ones come out, in what order
 * and with what times. A push is queued as a new message, merged into one still waiting, or
 * refused because the queue is full. Merging lets a newer bend or controller value replace a
 * waiting one in its place, so the tests look both at the result of a push and at what is popped
 * later. Tests of time call the queue directly with a time in nanoseconds; the others go through
 * Push and Drain, which leave time out.
 */
#include "devices/synth/SynthEventQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace aerolyre {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Result = SynthEventQueue::PushResult;

// Sends a message without a time. Unless a test sets a merge window, a waiting value then merges
// however long ago it was pushed. Taking Bytes lets callers write a message as a brace list.
Result Push(SynthEventQueue& queue, const Bytes& message) {
    return queue.Push(message);
}

// Empties the queue and turns its events back into plain messages, so a test can compare them with
// what it pushed. Asking for one more than Size() shows that Pop copes with a request above what
// waits.
std::vector<Bytes> Drain(SynthEventQueue& queue) {
    std::vector<SynthEventQueue::Event> events;
    queue.Pop(events, queue.Size() + 1);
    std::vector<Bytes> messages;
    for (const auto& event : events) {
        // A length of 0 marks a message kept in sysex; otherwise only the first length bytes
        // count, so a program change comes back as two bytes, not three.
        if (event.length == 0) {
            messages.push_back(event.sysex);
        } else {
            messages.emplace_back(event.bytes, event.bytes + event.length);
        }
    }
    return messages;
}

// The controllers 65h, 64h and 06h choose a parameter and then set it, so they mean something only
// in this order. No value is sent twice, so nothing may merge.
TEST(SynthEventQueue, KeepsNotesAndSettingsInOrder) {
    SynthEventQueue queue;
    const std::vector<Bytes> sequence = {{0xB0, 0x7B, 0x00}, {0xC0, 0x4F},       {0xB0, 0x65, 0x00},
                                         {0xB0, 0x64, 0x00}, {0xB0, 0x06, 0x12}, {0xE0, 0x00, 0x40},
                                         {0x90, 0x48, 0x7F}, {0x80, 0x48, 0x00}};
    for (const Bytes& message : sequence) {
        EXPECT_EQ(Push(queue, message), Result::Queued);
    }
    EXPECT_EQ(Drain(queue), sequence);
}

TEST(SynthEventQueue, AFloodOfBendsAndExpressionTakesBoundedRoom) {
    SynthEventQueue queue;
    Push(queue, {0x90, 0x48, 0x7F});
    // 200000 pushes must leave just two waiting messages. The last value is 99999 & 0x7F = 31.
    // ASSERT stops at the first refusal, where EXPECT would report each one.
    for (int i = 0; i < 100000; ++i) {
        const auto low = static_cast<std::uint8_t>(i & 0x7F);
        ASSERT_NE(Push(queue, {0xE0, low, 0x40}), Result::Full);
        ASSERT_NE(Push(queue, {0xB0, 0x0B, low}), Result::Full);
    }
    Push(queue, {0x80, 0x48, 0x00});
    // The note-on, one bend and one expression (each with its latest value), the note-off.
    const std::vector<Bytes> expected = {{0x90, 0x48, 0x7F},
                                         {0xE0, 99999 & 0x7F, 0x40},
                                         {0xB0, 0x0B, 99999 & 0x7F},
                                         {0x80, 0x48, 0x00}};
    EXPECT_EQ(Drain(queue), expected);
}

// Once Pop has taken a bend, the queue must no longer treat it as a place to merge into, or the
// next value would be lost. So 0x01 is queued afresh, and 0x02 merges into that one.
TEST(SynthEventQueue, ValuesMergeOnlyWhileTheEarlierOneWaits) {
    SynthEventQueue queue;
    Push(queue, {0xE0, 0x00, 0x40});
    std::vector<SynthEventQueue::Event> taken;
    queue.Pop(taken, 1);
    EXPECT_EQ(Push(queue, {0xE0, 0x01, 0x40}), Result::Queued);
    EXPECT_EQ(Push(queue, {0xE0, 0x02, 0x40}), Result::Merged);
    EXPECT_EQ(Drain(queue), (std::vector<Bytes>{{0xE0, 0x02, 0x40}}));
}

// With a merge window (a sub-block, while the synth plays in time), values sent further apart
// each keep their own place and time, until the oldest waiting message is older than the
// stall limit: then rendering has fallen behind and values merge again.
TEST(SynthEventQueue, ValuesSentFurtherApartThanTheWindowKeepTheirTimes) {
    constexpr std::int64_t Window = 1'000'000;
    constexpr std::int64_t Stall = 10'000'000;
    SynthEventQueue queue;
    queue.SetMergeWindow(Window, Stall);
    EXPECT_EQ(queue.Push(Bytes{0x90, 0x48, 0x7F}, 0), Result::Queued);
    EXPECT_EQ(queue.Push(Bytes{0xE0, 0x00, 0x40}, 100), Result::Queued);
    // The window counts from the time the waiting bend keeps, 100, not from the last merge. Window
    // + 99 is 1 ns short of a full window and merges; Window + 100 is exactly one window later and
    // gets its own place.
    EXPECT_EQ(queue.Push(Bytes{0xE0, 0x01, 0x40}, Window + 99), Result::Merged);
    EXPECT_EQ(queue.Push(Bytes{0xE0, 0x02, 0x40}, Window + 100), Result::Queued);
    EXPECT_EQ(queue.Push(Bytes{0xE0, 0x03, 0x40}, 3 * Window), Result::Queued);
    // The note-on at 0 is still 1 ns younger than the stall limit, so this bend is queued. One
    // nanosecond later the limit is reached, and bends merge whatever their distance from the
    // waiting one.
    EXPECT_EQ(queue.Push(Bytes{0xE0, 0x04, 0x40}, Stall - 1), Result::Queued);
    EXPECT_EQ(queue.Push(Bytes{0xE0, 0x05, 0x40}, Stall), Result::Merged); // the note-on is stale
    EXPECT_EQ(queue.Push(Bytes{0xE0, 0x06, 0x40}, 100 * Stall), Result::Merged);

    std::vector<SynthEventQueue::Event> events;
    queue.Pop(events, 100);
    ASSERT_EQ(events.size(), 5u);
    // The last event keeps the time Stall - 1 of the bend that was queued, but carries 0x06, the
    // value merged into it last.
    const std::int64_t times[] = {0, 100, Window + 100, 3 * Window, Stall - 1};
    const int values[] = {0x7F, 0x01, 0x02, 0x03, 0x06};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].timeNs, times[i]) << i;
        // The note-on is told by its velocity, the bends by their low byte, as their high byte is
        // 0x40 throughout.
        EXPECT_EQ(i == 0 ? events[i].bytes[2] : events[i].bytes[1], values[i]) << i;
    }
}

// A value merges only with one of the same status byte and, for controllers, the same controller
// number. Eight pushes therefore leave four messages, each in the place of its first value.
TEST(SynthEventQueue, ChannelsAndControllersMergeSeparately) {
    SynthEventQueue queue;
    Push(queue, {0xE0, 0x00, 0x10});
    Push(queue, {0xE1, 0x00, 0x20});
    Push(queue, {0xB0, 0x0B, 0x01});
    Push(queue, {0xB0, 0x07, 0x02});
    Push(queue, {0xE0, 0x00, 0x11});
    Push(queue, {0xE1, 0x00, 0x21});
    Push(queue, {0xB0, 0x0B, 0x03});
    Push(queue, {0xB0, 0x07, 0x04});
    const std::vector<Bytes> expected = {
        {0xE0, 0x00, 0x11}, {0xE1, 0x00, 0x21}, {0xB0, 0x0B, 0x03}, {0xB0, 0x07, 0x04}};
    EXPECT_EQ(Drain(queue), expected);
}

TEST(SynthEventQueue, OrderDependentControllersNeverMerge) {
    // Parameter numbers, data entry, bank select and the sustain pedal take effect in order.
    for (const std::uint8_t controller : {0, 6, 32, 38, 64, 98, 99, 100, 101, 120, 121, 123}) {
        // Each controller gets a queue of its own, so that nothing left from the previous one can
        // affect the count. A merge would leave two messages, and would move the second value
        // ahead of the note-on.
        SynthEventQueue queue;
        Push(queue, {0xB0, controller, 0x01});
        Push(queue, {0x90, 0x40, 0x40});
        Push(queue, {0xB0, controller, 0x02});
        EXPECT_EQ(queue.Size(), 3u) << "controller " << int(controller);
    }
}

// Were the second expression value merged into the first, it would come before the reset and be
// undone by it. After a reset, a value must therefore take a new place even though an older one
// still waits.
TEST(SynthEventQueue, ResetsStopValuesFromMovingBeforeThem) {
    const std::vector<Bytes> resets = {
        {0xB0, 0x79, 0x00}, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {0xFF}};
    for (const Bytes& reset : resets) {
        SynthEventQueue queue;
        Push(queue, {0xB0, 0x0B, 0x10});
        Push(queue, reset);
        EXPECT_EQ(Push(queue, {0xB0, 0x0B, 0x20}), Result::Queued);
        const std::vector<Bytes> expected = {{0xB0, 0x0B, 0x10}, reset, {0xB0, 0x0B, 0x20}};
        EXPECT_EQ(Drain(queue), expected);
    }
}

TEST(SynthEventQueue, AFullQueueRefusesNewMessagesButKeepsNoteOffs) {
    // Room for four messages, filled by the next four pushes. Merging needs no room, so the bend
    // still gets through, but an expression value with none waiting is refused. Messages that end
    // notes go beyond the limit, since a lost one would leave a note sounding: eight wait at the
    // end.
    SynthEventQueue queue(4);
    EXPECT_EQ(Push(queue, {0x90, 0x40, 0x7F}), Result::Queued);
    EXPECT_EQ(Push(queue, {0x90, 0x41, 0x7F}), Result::Queued);
    EXPECT_EQ(Push(queue, {0xE0, 0x00, 0x40}), Result::Queued);
    EXPECT_EQ(Push(queue, {0xC0, 0x01}), Result::Queued);
    EXPECT_EQ(Push(queue, {0x90, 0x42, 0x7F}), Result::Full);
    EXPECT_EQ(Push(queue, {0xC0, 0x02}), Result::Full);
    EXPECT_EQ(Push(queue, {0xB0, 0x0B, 0x10}), Result::Full);
    EXPECT_EQ(Push(queue, {0xE0, 0x7F, 0x7F}), Result::Merged); // waiting bend takes the value
    EXPECT_EQ(Push(queue, {0x80, 0x40, 0x00}), Result::Queued);
    // A note-on with velocity 0 is a note-off in MIDI, so it too is let in.
    EXPECT_EQ(Push(queue, {0x90, 0x41, 0x00}), Result::Queued);
    EXPECT_EQ(Push(queue, {0xB0, 0x7B, 0x00}), Result::Queued);
    EXPECT_EQ(Push(queue, {0xB0, 0x78, 0x00}), Result::Queued);
    const std::vector<Bytes> expected = {{0x90, 0x40, 0x7F}, {0x90, 0x41, 0x7F}, {0xE0, 0x7F, 0x7F},
                                         {0xC0, 0x01},       {0x80, 0x40, 0x00}, {0x90, 0x41, 0x00},
                                         {0xB0, 0x7B, 0x00}, {0xB0, 0x78, 0x00}};
    EXPECT_EQ(Drain(queue), expected);
}

// Note-offs may exceed the capacity, so repeats have to merge or the queue could grow without end.
// Here 2000 pushes add just two messages to the two note-ons: one note-off and one all-notes-off
// on channel 1.
TEST(SynthEventQueue, RepeatedNoteOffsMergeUntilTheNoteStartsAgain) {
    SynthEventQueue queue(2);
    Push(queue, {0x90, 0x40, 0x7F});
    Push(queue, {0x91, 0x40, 0x7F});
    // Full now: note-offs still come in, but a second identical one adds nothing.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_NE(Push(queue, {0x80, 0x40, 0x00}), Result::Full);
        EXPECT_NE(Push(queue, {0xB1, 0x7B, 0x00}), Result::Full);
    }
    EXPECT_EQ(queue.Size(), 4u);

    // Merging the last note-off into the first would put it before the note-on, and the new note
    // would never end.
    SynthEventQueue open;
    Push(open, {0x80, 0x40, 0x00});
    Push(open, {0x90, 0x40, 0x7F});
    EXPECT_EQ(Push(open, {0x80, 0x40, 0x00}), Result::Queued); // ends the new note
    EXPECT_EQ(open.Size(), 3u);
}

// Pop returns how many messages it took, which may be fewer than asked: 4 of 10, then the
// remaining 6, then 0 from an empty queue.
TEST(SynthEventQueue, PopTakesAtMostTheAskedNumberOldestFirst) {
    SynthEventQueue queue;
    for (std::uint8_t note = 0; note < 10; ++note) {
        Push(queue, {0x90, note, 0x7F});
    }
    std::vector<SynthEventQueue::Event> events;
    EXPECT_EQ(queue.Pop(events, 4), 4u);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].bytes[1], 0);
    EXPECT_EQ(events[3].bytes[1], 3);
    EXPECT_EQ(queue.Size(), 6u);
    EXPECT_EQ(queue.Pop(events, 100), 6u);
    EXPECT_EQ(events.back().bytes[1], 9);
    EXPECT_EQ(queue.Pop(events, 100), 0u);
}

// Messages sent at or after the period's start wait for the next one, and so does everything
// behind them; a bend merged into a waiting one keeps the waiting one's time.
TEST(SynthEventQueue, PopStopsAtTheFirstMessageSentAtOrAfterTheLimit) {
    SynthEventQueue queue;
    // Without a stall limit, only the window decides whether values merge, however old the first
    // note-on is.
    queue.SetMergeWindow(1000, SynthEventQueue::NoLimit);
    queue.Push(Bytes{0x90, 60, 0x7F}, 100);
    queue.Push(Bytes{0xE0, 0, 0x40}, 200);
    queue.Push(Bytes{0xE0, 5, 0x40}, 900); // merges: sent within the window
    queue.Push(Bytes{0x80, 60, 0}, 1200);
    queue.Push(Bytes{0x90, 62, 0x7F}, 1300);
    std::vector<SynthEventQueue::Event> events;
    // The limit is exclusive: the note-off sent at 1200 stays. The merged bend goes out because it
    // keeps the time 200, with the value 5 sent at 900.
    EXPECT_EQ(queue.Pop(events, 100, 1200), 2u);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].bytes[1], 5);
    EXPECT_EQ(queue.Pop(events, 100, 1200), 0u);
    // A limit of 1301 lets out both the note-off at 1200 and the note-on at 1300.
    EXPECT_EQ(queue.Pop(events, 100, 1301), 2u);
    EXPECT_EQ(events.back().bytes[1], 62);
}

} // namespace

} // namespace aerolyre
