// The window and the Options menu's MIDI input, on an input that records what it is asked:
// the sources listed each time the submenu opens, the one chosen connected, a failure that
// leaves the input off, --midi-in at the start, and the window as the receiver while it lives.
#include "support/FormFixture.h"

#include "ui/OptionsButton.h"

#include <QAction>
#include <QMenu>

#include <stdexcept>
#include <string>
#include <vector>

namespace aerolyre {

namespace {

using Strings = std::vector<std::string>;

class RecordingInput final : public MidiInputControl {
public:
    std::vector<std::string> Sources() override { return sources; }
    void Choose(const std::string& text) override {
        chosen.push_back(text);
        if (!text.empty() && !refusal.empty()) {
            throw std::runtime_error(refusal);
        }
    }
    void SetReceiver(MidiInputReceiver* r) override { receiver = r; }

    Strings sources = {"Keystation 49:midi_out", "Oxygen 61:out"};
    Strings chosen;
    std::string refusal;
    MidiInputReceiver* receiver = nullptr;
};

class MidiInputMenuTest : public FormFixture {
protected:
    /// The sources the menu lists are the input's.
    static OptionChecks Checks(RecordingInput& input) {
        OptionChecks checks;
        checks.midiInputSources = [&input] { return input.Sources(); };
        return checks;
    }

    void Start(StartOptions options = {}) {
        Form.reset();
        Form = std::make_unique<TFormMain>(Service, InputTable, std::move(options), nullptr,
                                           nullptr, nullptr, &Input);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    // The entries of the MIDI input's submenu as it opens, the checked one marked with "*".
    Strings Opened() {
        QAction* entry = FindAction(Form->BtnOptions->Menu(), QStringLiteral("MIDI input"));
        EXPECT_NE(entry, nullptr);
        if (entry == nullptr || entry->menu() == nullptr) {
            return {};
        }
        emit entry->menu()->aboutToShow();
        Strings texts;
        for (const QAction* action : entry->menu()->actions()) {
            texts.push_back(action->text().toStdString() + (action->isChecked() ? "*" : ""));
        }
        return texts;
    }

    void Choose(const std::string& text) {
        QAction* entry = FindAction(Form->BtnOptions->Menu(), QStringLiteral("MIDI input"));
        ASSERT_NE(entry, nullptr);
        QAction* action = FindAction(entry->menu(), QString::fromStdString(text));
        ASSERT_NE(action, nullptr) << text;
        action->trigger();
    }

    RecordingInput Input;
    const OptionTable InputTable{Checks(Input)};
};

TEST_F(MidiInputMenuTest, TheMenuListsTheSourcesAsItOpensAndConnectsTheOneChosen) {
    Start();
    // Nothing is connected at the start, and the sources are listed only once the menu opens.
    EXPECT_EQ(Input.chosen, Strings{""});
    EXPECT_EQ(Input.receiver, static_cast<MidiInputReceiver*>(Form.get()));
    EXPECT_EQ(Opened(), (Strings{"Off*", "Keystation 49:midi_out", "Oxygen 61:out"}));

    Choose("Oxygen 61:out");
    EXPECT_EQ(Input.chosen.back(), "Oxygen 61:out");
    EXPECT_EQ(Form->BtnOptions->Options().midiIn, "Oxygen 61:out");
    Input.sources.push_back("Launchkey:in");
    EXPECT_EQ(Opened(),
              (Strings{"Off", "Keystation 49:midi_out", "Oxygen 61:out*", "Launchkey:in"}));
    // A source that has gone stays checked until another is chosen.
    Input.sources = {"Keystation 49:midi_out"};
    EXPECT_EQ(Opened(), (Strings{"Off", "Keystation 49:midi_out", "Oxygen 61:out*"}));

    // What the input hands the window goes to the core, and shows nothing.
    const std::uint8_t noteOn[] = {0x90, 0x3C, 0x64};
    Input.receiver->MidiIn(noteOn);
    EXPECT_TRUE(Boxes.empty());

    Choose("Off");
    EXPECT_EQ(Input.chosen.back(), "");
    EXPECT_TRUE(Form->BtnOptions->Options().midiIn.empty());
    EXPECT_EQ(Opened(), (Strings{"Off*", "Keystation 49:midi_out"}));

    Form.reset();
    EXPECT_EQ(Input.receiver, nullptr);
}

TEST_F(MidiInputMenuTest, ASourceThatCannotBeConnectedLeavesTheInputOffAndSaysWhy) {
    Start();
    const std::string why = "Cannot connect the MIDI source Oxygen 61:out: no JACK server runs";
    Input.refusal = why;
    Opened();
    Choose("Oxygen 61:out");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text.toStdString(), why);
    EXPECT_TRUE(Form->BtnOptions->Options().midiIn.empty());
    EXPECT_EQ(Opened(), (Strings{"Off*", "Keystation 49:midi_out", "Oxygen 61:out"}));
}

TEST_F(MidiInputMenuTest, TheOptionConnectsItsSourceAtTheStart) {
    StartOptions options;
    options.midiIn = "oxygen";
    Start(options);
    EXPECT_EQ(Input.chosen, Strings{"oxygen"});
    EXPECT_EQ(Opened(), (Strings{"Off", "Keystation 49:midi_out", "Oxygen 61:out*"}));
    EXPECT_TRUE(Boxes.empty());

    // One that cannot be connected: the window opens with the input off, and says why.
    Input.refusal = "Cannot connect the MIDI source Oxygen 61:out: it has gone";
    Start(options);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text.toStdString(), Input.refusal);
    EXPECT_TRUE(Form->BtnOptions->Options().midiIn.empty());
    EXPECT_EQ(Opened()[0], "Off*");
}

// A window that the program gives no input (the tests' windows): nothing to connect.
TEST_F(MidiInputMenuTest, AWindowWithoutAnInputCannotConnectASource) {
    Form.reset();
    Form = std::make_unique<TFormMain>(Service, InputTable);
    Opened();
    Choose("Keystation 49:midi_out");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, QStringLiteral("No MIDI input to connect Keystation 49:midi_out to"));
    EXPECT_TRUE(Form->BtnOptions->Options().midiIn.empty());
}

} // namespace

} // namespace aerolyre
