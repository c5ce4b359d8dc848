<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CommandLine</name>
    <message>
        <source>
No tunings that ship with the program were found in
%1.
</source>
        <translation>
Es wurden keine mit dem Programm gelieferten Stimmungen gefunden in
%1.
</translation>
    </message>
    <message>
        <source>
The tunings that ship with the program, for --tuning, are in
%1:
</source>
        <translation>
Die mit dem Programm gelieferten Stimmungen, für --tuning, liegen in
%1:
</translation>
    </message>
    <message>
        <source>
The presets that ship with the program, for --preset:
</source>
        <translation>
Die mit dem Programm gelieferten Presets, für --preset:
</translation>
    </message>
    <message>
        <source>
The settings are kept in %1.
</source>
        <translation>
Die Einstellungen werden in %1 gespeichert.
</translation>
    </message>
    <message>
        <source>Aerolyre: the mouse as a continuous-pitch MIDI instrument.</source>
        <translation>Aerolyre: die Maus als MIDI-Instrument mit stufenloser Tonhöhe.</translation>
    </message>
    <message>
        <source>Usage: aerolyre [options]</source>
        <translation>Aufruf: aerolyre [Optionen]</translation>
    </message>
    <message>
        <source>
Options:
</source>
        <translation>
Optionen:
</translation>
    </message>
    <message>
        <source>
Qt&apos;s own options are passed on to Qt: -platform NAME, -display
DISPLAY, -style STYLE, -geometry WxH+X+Y, -reverse and the others
that Qt documents.
</source>
        <translation>
Qts eigene Optionen werden an Qt weitergegeben: -platform NAME, -display
DISPLAY, -style STYLE, -geometry WxH+X+Y, -reverse und die übrigen,
die Qt beschreibt.
</translation>
    </message>
</context>
<context>
    <name>FormMain</name>
    <message>
        <source>Note</source>
        <translation>Basis</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Klang</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Umf.</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>Spur</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>MidiOut</source>
        <translation>Ausg.</translation>
    </message>
    <message>
        <source>CH</source>
        <translation>CH</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>Voice name</source>
        <translation>Klangname</translation>
    </message>
</context>
<context>
    <name>SoundNotice</name>
    <message>
        <source>No sound: %1</source>
        <translation>Kein Ton: %1</translation>
    </message>
</context>
<context>
    <name>TakeDialogs</name>
    <message>
        <source>MIDI File:  %1  was saved.</source>
        <translation>MIDI-Datei:  %1  wurde gespeichert.</translation>
    </message>
    <message>
        <source>The take recorded from the Options menu has not been saved.

Save it as a MIDI file?</source>
        <translation>Die über das Optionsmenü aufgenommene Aufnahme wurde nicht gespeichert.

Als MIDI-Datei speichern?</translation>
    </message>
</context>
<context>
    <name>aerolyre</name>
    <message>
        <source>Start on the first MIDI output whose name contains TEXT, ignoring case (see --list-ports). Default: the built-in synth, &quot;%1&quot;.</source>
        <translation>Auf dem ersten MIDI-Ausgang beginnen, dessen Name TEXT enthält, ohne Rücksicht auf Groß- und Kleinschreibung (siehe --list-ports). Vorgabe: der eingebaute Synthesizer, „%1“.</translation>
    </message>
    <message>
        <source>Show the notes of a scale; the others&apos; lines are drawn faint. ROOT is one of %1; MODE one of %2. Default: C-chromatic.</source>
        <translation>Die Töne einer Tonleiter zeigen; die Linien der übrigen werden blass gezeichnet. ROOT ist einer von %1; MODE einer von %2. Vorgabe: C-chromatic.</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Tonleiter</translation>
    </message>
    <message>
        <source>Root</source>
        <translation>Grundton</translation>
    </message>
    <message>
        <source>Pull each pitch towards the nearest note of the scale (or degree of the tuning): 0 (off, the default) to %1 (from note to note).</source>
        <translation>Jede Tonhöhe zum nächsten Ton der Tonleiter (oder zur nächsten Stufe der Stimmung) ziehen: 0 (aus, die Vorgabe) bis %1 (von Ton zu Ton).</translation>
    </message>
    <message>
        <source>Snap</source>
        <translation>Einrasten</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Where the vertical position&apos;s loudness goes: cc11 (expression, the default), cc7 (volume), cc74 (brightness), pressure (channel pressure), velocity (the note-on&apos;s, at the press only) or none.</source>
        <translation>Wohin die Lautstärke der senkrechten Position geht: cc11 (Expression, die Vorgabe), cc7 (Volume), cc74 (Helligkeit), pressure (Kanaldruck), velocity (die des Note-on, nur beim Drücken) oder none.</translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Record everything sent to the output, from start to exit, into FILE as a Standard MIDI File (&quot;.mid&quot; is added to a name without a suffix).</source>
        <translation>Alles, was an den Ausgang geht, vom Start bis zum Ende in FILE als Standard-MIDI-Datei aufnehmen (an einen Namen ohne Endung wird „.mid“ angehängt).</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>Save MIDI File</source>
        <translation>MIDI-Datei speichern</translation>
    </message>
    <message>
        <source>Play the built-in synth with this SoundFont (.sf2 or .sf3) instead of the one it finds.</source>
        <translation>Den eingebauten Synthesizer mit dieser SoundFont (.sf2 oder .sf3) spielen statt mit der, die er findet.</translation>
    </message>
    <message>
        <source>SoundFont…</source>
        <translation>SoundFont…</translation>
    </message>
    <message>
        <source>SoundFonts (*.sf2 *.sf3);;All files (*)</source>
        <translation>SoundFonts (*.sf2 *.sf3);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>While a note is held, round it to the nearest note of the scale (or degree of the tuning) over time, keeping its vibrato: the centre of what is played drifts to the note with this time constant in milliseconds, 0 (off, the default) or 1 to %1. Slides pass through every pitch. Applies from the next note.</source>
        <translation>Solange ein Ton gehalten wird, ihn mit der Zeit auf den nächsten Ton der Tonleiter (oder die nächste Stufe der Stimmung) runden und sein Vibrato behalten: die Mitte des Gespielten wandert mit dieser Zeitkonstante in Millisekunden zum Ton, 0 (aus, die Vorgabe) oder 1 bis %1. Glissandi gehen durch jede Tonhöhe. Gilt ab dem nächsten Ton.</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>Runden</translation>
    </message>
    <message>
        <source>Play in the tuning of a Scala file (.scl): the board shows its degrees and the snap aims at them. Degree 0 lies on MIDI note 60 (see --kbm). Default: twelve-tone equal.</source>
        <translation>In der Stimmung einer Scala-Datei (.scl) spielen: das Brett zeigt ihre Stufen, und das Einrasten zielt auf sie. Stufe 0 liegt auf MIDI-Note 60 (siehe --kbm). Vorgabe: gleichstufig mit zwölf Tönen.</translation>
    </message>
    <message>
        <source>Tuning</source>
        <translation>Stimmung</translation>
    </message>
    <message>
        <source>From file…</source>
        <translation>Aus Datei…</translation>
    </message>
    <message>
        <source>Scala tunings (*.scl);;All files (*)</source>
        <translation>Scala-Stimmungen (*.scl);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>12-tone equal</source>
        <translation>12-stufig gleichschwebend</translation>
    </message>
    <message>
        <source>With --tuning, a Scala keyboard mapping (.kbm): its reference key sounds at its reference frequency, counting degrees from its middle key.</source>
        <translation>Mit --tuning eine Scala-Tastaturzuordnung (.kbm): ihre Bezugstaste erklingt mit ihrer Bezugsfrequenz, die Stufen werden von ihrer mittleren Taste an gezählt.</translation>
    </message>
    <message>
        <source>Keyboard mapping…</source>
        <translation>Tastaturzuordnung…</translation>
    </message>
    <message>
        <source>Scala keyboard mappings (*.kbm);;All files (*)</source>
        <translation>Scala-Tastaturzuordnungen (*.kbm);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Send this pitch-bend range, %1 to %2, for synths that keep their own (many bend 2 whatever they are sent): a note bends at most a quarter semitone less, then is struck again on the key nearest to its pitch. Default: off, half of Range.</source>
        <translation>Diesen Pitch-Bend-Bereich senden, %1 bis %2, für Synthesizer, die ihren eigenen behalten (viele biegen um 2, was man ihnen auch sendet): ein Ton wird höchstens um einen Viertelhalbton weniger gebogen und dann auf der Taste neu angeschlagen, die seiner Tonhöhe am nächsten liegt. Vorgabe: aus, die Hälfte des Umfangs.</translation>
    </message>
    <message>
        <source>Bend range</source>
        <translation>Pitch-Bend-Bereich</translation>
    </message>
    <message>
        <source>Off (half of Range)</source>
        <translation>Aus (Hälfte des Umfangs)</translation>
    </message>
    <message>
        <source>Start with the settings of a preset, by its name in any case: one saved from Options &gt; Presets, or one that ships (see below); or a preset&apos;s FILE (a path with a &quot;/&quot; or ending in .conf). Options given beside it override it.</source>
        <translation>Mit den Einstellungen eines Presets beginnen, nach seinem Namen in beliebiger Schreibung: eines unter Optionen &gt; Presets gespeicherten oder eines mitgelieferten (siehe unten); oder die Datei FILE eines Presets (ein Pfad mit „/“ oder auf .conf endend). Daneben angegebene Optionen haben Vorrang.</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Presets</translation>
    </message>
    <message>
        <source>Open file…</source>
        <translation>Datei öffnen…</translation>
    </message>
    <message>
        <source>Presets (*.conf);;All files (*)</source>
        <translation>Presets (*.conf);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Play with the computer&apos;s keys while the board has the keyboard focus (it has it at the start, after a click on it, and after Esc): A W S E D F T G Y H U J K O L P ; are the semitones up from the C of Note&apos;s octave, Z and X move them an octave down and up, Space is the sustain pedal. The pointer over the board bends the newest key&apos;s note and sets its loudness.</source>
        <translation>Mit den Tasten des Computers spielen, solange das Brett den Tastaturfokus hat (es hat ihn beim Start, nach einem Klick darauf und nach Esc): A W S E D F T G Y H U J K O L P ; sind die Halbtöne aufwärts vom C der Oktave des Basistons, Z und X verschieben sie eine Oktave nach unten und oben, die Leertaste ist das Haltepedal. Der Zeiger über dem Brett biegt den Ton der jüngsten Taste und bestimmt seine Lautstärke.</translation>
    </message>
    <message>
        <source>Computer keys</source>
        <translation>Computertasten</translation>
    </message>
    <message>
        <source>Play from a MIDI keyboard: Aerolyre&apos;s MIDI input connects to the first MIDI source (a keyboard&apos;s port, another program&apos;s output) whose name contains TEXT, ignoring case. Default: no input.</source>
        <translation>Von einer MIDI-Tastatur spielen: Aerolyres MIDI-Eingang verbindet sich mit der ersten MIDI-Quelle (dem Anschluss einer Tastatur, der Ausgabe eines anderen Programms), deren Name TEXT enthält, ohne Rücksicht auf Groß- und Kleinschreibung. Vorgabe: kein Eingang.</translation>
    </message>
    <message>
        <source>MIDI input</source>
        <translation>MIDI-Eingang</translation>
    </message>
    <message>
        <source>Print the MIDI outputs, one per line, and exit.</source>
        <translation>Die MIDI-Ausgänge ausgeben, einen je Zeile, und beenden.</translation>
    </message>
    <message>
        <source>Name the semitone lines at the top of the board (C4 = MIDI note 60).</source>
        <translation>Die Halbtonlinien oben auf dem Brett benennen (C4 = MIDI-Note 60).</translation>
    </message>
    <message>
        <source>Note labels</source>
        <translation>Notennamen</translation>
    </message>
    <message>
        <source>With a tablet&apos;s pen, its pressure sets the loudness in the place of the vertical position; the position still sets the pitch.</source>
        <translation>Mit dem Stift eines Grafiktabletts bestimmt sein Druck die Lautstärke anstelle der senkrechten Position; die Position bestimmt weiter die Tonhöhe.</translation>
    </message>
    <message>
        <source>Pen pressure</source>
        <translation>Stiftdruck</translation>
    </message>
    <message>
        <source>Play an MPE lower zone: manager channel 1, each note on a member channel 2-16 of its own with its own bend, and on a touch screen one note per finger.</source>
        <translation>Eine untere MPE-Zone spielen: Manager-Kanal 1, jeder Ton auf einem eigenen Mitgliedskanal 2-16 mit eigenem Pitch-Bend, und auf einem Touchscreen ein Ton je Finger.</translation>
    </message>
    <message>
        <source>MPE</source>
        <translation>MPE</translation>
    </message>
    <message>
        <source>Start each note exactly on the nearest note of the scale to where it is pressed. With --round the note stays there until it moves; without it, the note keeps that correction as it moves and lets it go in a slide.</source>
        <translation>Jeden Ton genau auf dem Ton der Tonleiter beginnen, der der gedrückten Stelle am nächsten liegt. Mit --round bleibt der Ton dort, bis er sich bewegt; ohne behält er diese Korrektur beim Bewegen und gibt sie in einem Glissando auf.</translation>
    </message>
    <message>
        <source>Round initial</source>
        <translation>Anfang runden</translation>
    </message>
    <message>
        <source>Start with this base note, the Note box&apos;s %1 to %2, kept within the range&apos;s bounds as a typed one. Default: %3.</source>
        <translation>Mit diesem Basiston beginnen, %1 bis %2 wie im Feld Basiston, innerhalb der Grenzen des Umfangs gehalten wie ein eingetippter. Vorgabe: %3.</translation>
    </message>
    <message>
        <source>Start with this voice, %1 to %2 (the General MIDI program plus 1). Default: %3.</source>
        <translation>Mit diesem Klang beginnen, %1 bis %2 (das General-MIDI-Programm plus 1). Vorgabe: %3.</translation>
    </message>
    <message>
        <source>Start with this range, the board&apos;s span: an even number of semitones from %1 to %2. Default: %3.</source>
        <translation>Mit diesem Umfang beginnen, der Spanne des Bretts: eine gerade Zahl von Halbtönen von %1 bis %2. Vorgabe: %3.</translation>
    </message>
    <message>
        <source>Start on this MIDI channel, %1 to %2. Default: %3.</source>
        <translation>Auf diesem MIDI-Kanal beginnen, %1 bis %2. Vorgabe: %3.</translation>
    </message>
    <message>
        <source>Start with Draw unticked: playing leaves no trail on the board.</source>
        <translation>Mit abgewähltem Zeichnen beginnen: das Spiel hinterlässt keine Spur auf dem Brett.</translation>
    </message>
    <message>
        <source>Start as the window alone does, and read and write no settings file (see below).</source>
        <translation>So beginnen, wie das Fenster allein es tut, und keine Einstellungsdatei lesen oder schreiben (siehe unten).</translation>
    </message>
    <message>
        <source>a tuning shows its own degrees, so the scale must stay chromatic</source>
        <translation>eine Stimmung zeigt ihre eigenen Stufen, daher muss die Tonleiter chromatisch bleiben</translation>
    </message>
    <message>
        <source>a keyboard mapping places the degrees of a tuning, so it needs one</source>
        <translation>eine Tastaturzuordnung legt die Stufen einer Stimmung fest und braucht daher eine</translation>
    </message>
    <message>
        <source>chromatic</source>
        <translation>chromatisch</translation>
    </message>
    <message>
        <source>major</source>
        <translation>Dur</translation>
    </message>
    <message>
        <source>minor</source>
        <translation>Moll</translation>
    </message>
    <message>
        <source>harmonic-minor</source>
        <translation>harmonisch Moll</translation>
    </message>
    <message>
        <source>melodic-minor</source>
        <translation>melodisch Moll</translation>
    </message>
    <message>
        <source>dorian</source>
        <translation>dorisch</translation>
    </message>
    <message>
        <source>phrygian</source>
        <translation>phrygisch</translation>
    </message>
    <message>
        <source>lydian</source>
        <translation>lydisch</translation>
    </message>
    <message>
        <source>mixolydian</source>
        <translation>mixolydisch</translation>
    </message>
    <message>
        <source>locrian</source>
        <translation>lokrisch</translation>
    </message>
    <message>
        <source>major-pentatonic</source>
        <translation>Dur-Pentatonik</translation>
    </message>
    <message>
        <source>minor-pentatonic</source>
        <translation>Moll-Pentatonik</translation>
    </message>
    <message>
        <source>blues</source>
        <translation>Blues</translation>
    </message>
    <message>
        <source>whole-tone</source>
        <translation>Ganzton</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe zeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version zeigen und beenden.</translation>
    </message>
</context>
<context>
    <name>aerolyre::OptionsButton</name>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Save as…</source>
        <translation>Speichern unter…</translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation>Löschen…</translation>
    </message>
    <message>
        <source>Save as preset</source>
        <translation>Als Preset speichern</translation>
    </message>
    <message>
        <source>The preset&apos;s name (one of yours of that name is replaced):</source>
        <translation>Der Name des Presets (ein eigenes mit diesem Namen wird ersetzt):</translation>
    </message>
    <message>
        <source>There is no preset of yours to delete; those that ship with the program stay.</source>
        <translation>Es gibt kein eigenes Preset zum Löschen; die mitgelieferten bleiben.</translation>
    </message>
    <message>
        <source>Delete preset</source>
        <translation>Preset löschen</translation>
    </message>
    <message>
        <source>The preset to delete:</source>
        <translation>Das zu löschende Preset:</translation>
    </message>
</context>
<context>
    <name>aerolyre::TFormMain</name>
    <message>
        <source>Bitmap File:  %1  was saved.</source>
        <translation>Bilddatei:  %1  wurde gespeichert.</translation>
    </message>
</context>
</TS>
