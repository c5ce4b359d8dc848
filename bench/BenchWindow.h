// The main window on the recording MIDI service, shown on Qt's offscreen platform, with
// the board's mouse events delivered as the platform delivers them to the widget.
#pragma once

#include "FormMainU.h"
#include "support/RecordingMidiOutService.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

namespace aerolyre {

class BenchWindow {
public:
    /// The window with options; throws std::runtime_error when it does not show.
    explicit BenchWindow(StartOptions options = {});
    ~BenchWindow();
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    TFormMain& Form() { return *FForm; }
    RecordingMidiOutService& Service() { return FService; }

    /// A press with the left button, a move with it held, and its release, in board
    /// coordinates, sent through the application object to the board.
    void Press(QPoint at);
    void Move(QPoint at);
    void Release(QPoint at);
    /// A key down or up on the board (the keys' places by their XKB codes), sent through the
    /// application object as the platform sends it.
    void Key(bool down, int scanCode, int qtKey);

    /// Handles every pending event, the repaints that the handlers asked for among them.
    static void ProcessPending();

    /// Paint events the board and the status bar have received so far.
    long BoardPaints() const;
    long StatusPaints() const;

    /// Texts of the error boxes shown so far (an exception escaped a handler).
    const std::vector<QString>& Errors() const { return FErrors; }

private:
    class PaintCounter;

    RecordingMidiOutService FService;
    OptionTable FTable;
    std::vector<QString> FErrors;
    std::unique_ptr<TFormMain> FForm;
    std::unique_ptr<PaintCounter> FBoardPaints;
    std::unique_ptr<PaintCounter> FStatusPaints;
};

} // namespace aerolyre
