// The system service's own rules, on the built-in synth rendered offline: handles, message
// checks, header flags, the reset and the names of devices.
#include "devices/SystemMidiOutService.h"
#include "base/PlatformLog.h"
#include "devices/alsa/AlsaMidiPorts.h"
#include "support/OfflineOptions.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>
#include <utility>
#include <vector>

namespace aerolyre {

namespace {

using namespace std::chrono_literals;

class SystemMidiOutServiceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(FService.Open(FHandle, MIDI_MAPPER, 0), MMSYSERR_NOERROR);
        ASSERT_NE(FHandle, 0u);
        ASSERT_NE(FService.SynthOf(FHandle), nullptr);
    }

    SystemMidiOutService FService{OfflineSynthOptions()};
    HMIDIOUT FHandle = 0;
};

TEST_F(SystemMidiOutServiceTest, UnknownHandlesAreRefused) {
    MIDIHDR header;
    const HMIDIOUT unknown = FHandle + 1000;
    EXPECT_EQ(FService.ShortMsg(unknown, 0x7F4890), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(FService.Reset(unknown), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(FService.PrepareHeader(unknown, header), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(FService.LongMsg(unknown, header), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(FService.Close(unknown), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(FService.Close(FHandle), MMSYSERR_NOERROR);
    EXPECT_EQ(FService.ShortMsg(FHandle, 0x7F4890), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(FService.SynthOf(FHandle), nullptr);
}

TEST_F(SystemMidiOutServiceTest, ShortMessagesMustBeCompleteMidiMessages) {
    struct Case {
        std::uint32_t msg;
        MMRESULT result;
    };
    for (const Case c : {Case{0x7F4890, MMSYSERR_NOERROR}, Case{0x004FC0, MMSYSERR_NOERROR},
                         Case{0xAB004FC0, MMSYSERR_NOERROR},  // bits 24-31 are no part of it
                         Case{0x00FF4FC0, MMSYSERR_NOERROR},  // data 2 of a 2-byte message
                         Case{0x0000FF, MMSYSERR_NOERROR},    // system reset, one byte
                         Case{0x7F4848, MMSYSERR_INVALPARAM}, // no status byte
                         Case{0x7FC890, MMSYSERR_INVALPARAM}, // note 200
                         Case{0x80407B, MMSYSERR_INVALPARAM}, // no status byte
                         Case{0x80B0, MMSYSERR_INVALPARAM},   // value 80h
                         Case{0x0000F0, MMSYSERR_INVALPARAM}, // exclusive: long messages only
                         Case{0x0000F7, MMSYSERR_INVALPARAM}}) {
        EXPECT_EQ(FService.ShortMsg(FHandle, c.msg), c.result) << std::hex << c.msg;
    }
}

TEST_F(SystemMidiOutServiceTest, HeadersArePreparedSentAndUnprepared) {
    const std::uint8_t gmReset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    MIDIHDR header;
    header.lpData = gmReset;
    header.dwBufferLength = sizeof gmReset;
    EXPECT_EQ(FService.LongMsg(FHandle, header), MIDIERR_UNPREPARED);
    EXPECT_EQ(FService.PrepareHeader(FHandle, header), MMSYSERR_NOERROR);
    EXPECT_EQ(header.dwFlags & MHDR_PREPARED, MHDR_PREPARED);
    const std::size_t waiting = FService.SynthOf(FHandle)->WaitingMessages();
    EXPECT_EQ(FService.LongMsg(FHandle, header), MMSYSERR_NOERROR);
    EXPECT_EQ(header.dwFlags & MHDR_DONE, MHDR_DONE);
    EXPECT_EQ(FService.SynthOf(FHandle)->WaitingMessages(), waiting + 1);
    EXPECT_EQ(FService.UnprepareHeader(FHandle, header), MMSYSERR_NOERROR);
    EXPECT_EQ(header.dwFlags & (MHDR_PREPARED | MHDR_DONE), 0u);

    MIDIHDR noData;
    noData.dwBufferLength = 4;
    EXPECT_EQ(FService.PrepareHeader(FHandle, noData), MMSYSERR_INVALPARAM);
}

TEST_F(SystemMidiOutServiceTest, LongMessagesThatAreNoMidiAreRefusedWhole) {
    using Bytes = std::vector<std::uint8_t>;
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"the last byte has no status", {0x90, 0x48, 0x7F, 0x48}},
        {"exclusive without its F7", {0xF0, 0x7E, 0x7F, 0x09, 0x01}},
        {"the rest of an exclusive message", {0x09, 0x01, 0xF7}},
    };
    for (const auto& [name, bytes] : cases) {
        MIDIHDR header;
        header.lpData = bytes.data();
        header.dwBufferLength = static_cast<std::uint32_t>(bytes.size());
        ASSERT_EQ(FService.PrepareHeader(FHandle, header), MMSYSERR_NOERROR) << name;
        const std::size_t waiting = FService.SynthOf(FHandle)->WaitingMessages();
        EXPECT_EQ(FService.LongMsg(FHandle, header), MMSYSERR_INVALPARAM) << name;
        EXPECT_EQ(FService.SynthOf(FHandle)->WaitingMessages(), waiting) << name;
        EXPECT_EQ(header.dwFlags & MHDR_DONE, 0u) << name;
        EXPECT_EQ(FService.UnprepareHeader(FHandle, header), MMSYSERR_NOERROR) << name;
    }
}

TEST_F(SystemMidiOutServiceTest, ResetEndsSoundingNotesThenEveryChannel) {
    BuiltinSynth* synth = FService.SynthOf(FHandle);
    ASSERT_EQ(FService.ShortMsg(FHandle, 0x7F4890), MMSYSERR_NOERROR);
    ASSERT_EQ(FService.ShortMsg(FHandle, 0x7F3C93), MMSYSERR_NOERROR);
    ASSERT_EQ(FService.ShortMsg(FHandle, 0x003C83), MMSYSERR_NOERROR);
    const std::size_t before = synth->WaitingMessages();
    EXPECT_EQ(FService.Reset(FHandle), MMSYSERR_NOERROR);
    // One note-off (note 48h on channel 0), then all-sound-off and all-notes-off on 16 channels.
    EXPECT_EQ(synth->WaitingMessages(), before + 1 + 32);
    // A second reset while the first still waits adds nothing: its offs merge.
    EXPECT_EQ(FService.Reset(FHandle), MMSYSERR_NOERROR);
    EXPECT_EQ(synth->WaitingMessages(), before + 1 + 32);
}

TEST(SystemMidiOutService, DefaultDeviceHasAName) {
    SystemMidiOutService service;
    MIDIOUTCAPS caps;
    EXPECT_EQ(service.GetDevCaps(MIDI_MAPPER, caps), MMSYSERR_NOERROR);
    EXPECT_FALSE(caps.szPname.empty());
    EXPECT_LE(caps.szPname.size(), SystemMidiOutService::MaxNameChars);
    EXPECT_EQ(service.GetDevCaps(service.GetNumDevs(), caps), MMSYSERR_BADDEVICEID);
    HMIDIOUT handle = 123;
    EXPECT_EQ(service.Open(handle, service.GetNumDevs(), 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(handle, 0u);
}

// This machine, like many containers and servers, has no ALSA sequencer: RtMidi cannot
// create a client there, and that simply means no ALSA ports, without noise.
TEST(AlsaMidiPorts, WithoutASequencerThereAreNoPortsAndNoNoise) {
    if (access("/dev/snd/seq", F_OK) == 0) {
        GTEST_SKIP() << "this machine has an ALSA sequencer (/dev/snd/seq)";
    }
    AlsaMidiPorts alsa;
    alsa.PrepareLibrary();
    EXPECT_TRUE(alsa.List().empty());
    std::unique_ptr<MidiOutDevice> device;
    EXPECT_EQ(alsa.Open("Midi Through:Midi Through Port-0 14:0", device), MIDIERR_NODEVICE);
    EXPECT_EQ(device, nullptr);
    EXPECT_FALSE(PlatformLog::Contains("ALSA lib"));
    EXPECT_FALSE(PlatformLog::Contains("MidiOutAlsa"));
}

// The virtual port is always the last device; it opens on every backend that has one. This
// machine has no ALSA sequencer: there the ALSA side is left to a machine that has one, and
// with no JACK server either, opening it fails and says so.
TEST(SystemMidiOutService, TheVirtualPortIsTheLastDevice) {
    SystemMidiOutService service;
    const std::uint32_t count = service.GetNumDevs();
    ASSERT_GE(count, 1u);
    MIDIOUTCAPS caps;
    ASSERT_EQ(service.GetDevCaps(count - 1, caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.szPname, "Virtual Port");
    if (access("/dev/snd/seq", F_OK) == 0) {
        GTEST_SKIP() << "this machine has an ALSA sequencer: the virtual port opens there";
    }
    const ScopedEnv jack("JACK_DEFAULT_SERVER", "aerolyre-no-such-server");
    HMIDIOUT handle = 0;
    EXPECT_EQ(service.Open(handle, count - 1, 0), MIDIERR_NODEVICE);
    EXPECT_EQ(handle, 0u);
    EXPECT_TRUE(PlatformLog::Contains("no virtual port opens"));
}

} // namespace

} // namespace aerolyre
