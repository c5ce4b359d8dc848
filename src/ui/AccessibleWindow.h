// What a screen reader (through AT-SPI) and a keyboard user get of the main window: the window
// reads as a frame; each control that a label names (the label's buddy) takes the label's
// text as its name; the board is a canvas named "Board" whose description says how to play
// and, while a note sounds, names the note; Esc anywhere in the window gives the board the
// focus, which Tab reaches too (a click does not take it, so playing leaves the focus alone).
#pragma once

#include <QObject>
#include <QString>

class QTimer;
class QWidget;

namespace aerolyre {

class AccessibleWindow : public QObject {
    Q_OBJECT
public:
    /// The board's description while no note sounds.
    static const QString BoardUsage;

    /// Sets up window and board (a child of window); the object is a child of window.
    AccessibleWindow(QWidget& window, QWidget& board);

    /// A note sounds at pitch (MIDI note numbers with fractions) and loudness 0-127: the
    /// board's description names it, at most ten times a second, the newest last.
    void NoteSounding(double pitch, int loudness);
    /// No note sounds: the board's description says how to play again.
    void Silent();

    /// The note as it is read out: "D#6 +39 cents, loudness 64" (the nearest semitone,
    /// rounded half upward, with its octave, C4 being 60; the distance from it in cents).
    static QString NoteText(double pitch, int loudness);

private:
    void Post(const QString& description);
    void Apply();

    QWidget& FBoard;
    QTimer* FThrottle;
    QString FPending;
};

} // namespace aerolyre
