<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>CommandLine</name>
    <message>
        <source>
No tunings that ship with the program were found in
%1.
</source>
        <translation>
Aucun accord livré avec le programme n’a été trouvé dans
%1.
</translation>
    </message>
    <message>
        <source>
The tunings that ship with the program, for --tuning, are in
%1:
</source>
        <translation>
Les accords livrés avec le programme, pour --tuning, sont dans
%1 :
</translation>
    </message>
    <message>
        <source>
The presets that ship with the program, for --preset:
</source>
        <translation>
Les préréglages livrés avec le programme, pour --preset :
</translation>
    </message>
    <message>
        <source>
The settings are kept in %1.
</source>
        <translation>
Les réglages sont conservés dans %1.
</translation>
    </message>
    <message>
        <source>Aerolyre: the mouse as a continuous-pitch MIDI instrument.</source>
        <translation>Aerolyre : la souris comme instrument MIDI à hauteur continue.</translation>
    </message>
    <message>
        <source>Usage: aerolyre [options]</source>
        <translation>Usage : aerolyre [options]</translation>
    </message>
    <message>
        <source>
Options:
</source>
        <translation>
Options :
</translation>
    </message>
    <message>
        <source>
Qt&apos;s own options are passed on to Qt: -platform NAME, -display
DISPLAY, -style STYLE, -geometry WxH+X+Y, -reverse and the others
that Qt documents.
</source>
        <translation>
Les options propres à Qt lui sont transmises : -platform NAME, -display
DISPLAY, -style STYLE, -geometry WxH+X+Y, -reverse et les autres
que Qt documente.
</translation>
    </message>
</context>
<context>
    <name>FormMain</name>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Son</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Plage</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>Tracer</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
    <message>
        <source>MidiOut</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <source>CH</source>
        <translation>CH</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Sauver l’image</translation>
    </message>
    <message>
        <source>Voice name</source>
        <translation>Nom du son</translation>
    </message>
</context>
<context>
    <name>SoundNotice</name>
    <message>
        <source>No sound: %1</source>
        <translation>Pas de son : %1</translation>
    </message>
</context>
<context>
    <name>TakeDialogs</name>
    <message>
        <source>MIDI File:  %1  was saved.</source>
        <translation>Fichier MIDI :  %1  a été enregistré.</translation>
    </message>
    <message>
        <source>The take recorded from the Options menu has not been saved.

Save it as a MIDI file?</source>
        <translation>La prise enregistrée depuis le menu Options n’a pas été sauvegardée.

L’enregistrer comme fichier MIDI ?</translation>
    </message>
</context>
<context>
    <name>aerolyre</name>
    <message>
        <source>Start on the first MIDI output whose name contains TEXT, ignoring case (see --list-ports). Default: the built-in synth, &quot;%1&quot;.</source>
        <translation>Démarrer sur la première sortie MIDI dont le nom contient TEXT, sans tenir compte de la casse (voir --list-ports). Par défaut : le synthétiseur intégré, « %1 ».</translation>
    </message>
    <message>
        <source>Show the notes of a scale; the others&apos; lines are drawn faint. ROOT is one of %1; MODE one of %2. Default: C-chromatic.</source>
        <translation>Montrer les notes d’une gamme ; les lignes des autres sont tracées pâles. ROOT est l’une de %1 ; MODE l’un de %2. Par défaut : C-chromatic.</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Gamme</translation>
    </message>
    <message>
        <source>Root</source>
        <translation>Tonique</translation>
    </message>
    <message>
        <source>Pull each pitch towards the nearest note of the scale (or degree of the tuning): 0 (off, the default) to %1 (from note to note).</source>
        <translation>Attirer chaque hauteur vers la note la plus proche de la gamme (ou le degré de l’accord) : de 0 (désactivé, par défaut) à %1 (de note en note).</translation>
    </message>
    <message>
        <source>Snap</source>
        <translation>Aimantation</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Désactivé</translation>
    </message>
    <message>
        <source>Where the vertical position&apos;s loudness goes: cc11 (expression, the default), cc7 (volume), cc74 (brightness), pressure (channel pressure), velocity (the note-on&apos;s, at the press only) or none.</source>
        <translation>Où va le volume de la position verticale : cc11 (expression, par défaut), cc7 (volume), cc74 (brillance), pressure (pression du canal), velocity (celle du note-on, à l’appui seulement) ou none.</translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Record everything sent to the output, from start to exit, into FILE as a Standard MIDI File (&quot;.mid&quot; is added to a name without a suffix).</source>
        <translation>Enregistrer tout ce qui est envoyé à la sortie, du démarrage à la fin, dans FILE en fichier MIDI standard (« .mid » est ajouté à un nom sans suffixe).</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Save MIDI File</source>
        <translation>Sauvegarder le fichier MIDI</translation>
    </message>
    <message>
        <source>Play the built-in synth with this SoundFont (.sf2 or .sf3) instead of the one it finds.</source>
        <translation>Jouer le synthétiseur intégré avec cette SoundFont (.sf2 ou .sf3) au lieu de celle qu’il trouve.</translation>
    </message>
    <message>
        <source>SoundFont…</source>
        <translation>SoundFont…</translation>
    </message>
    <message>
        <source>SoundFonts (*.sf2 *.sf3);;All files (*)</source>
        <translation>SoundFonts (*.sf2 *.sf3);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>While a note is held, round it to the nearest note of the scale (or degree of the tuning) over time, keeping its vibrato: the centre of what is played drifts to the note with this time constant in milliseconds, 0 (off, the default) or 1 to %1. Slides pass through every pitch. Applies from the next note.</source>
        <translation>Tant qu’une note est tenue, l’arrondir avec le temps à la note la plus proche de la gamme (ou au degré de l’accord) en gardant son vibrato : le centre de ce qui est joué glisse vers la note avec cette constante de temps en millisecondes, 0 (désactivé, par défaut) ou de 1 à %1. Les glissandos passent par chaque hauteur. S’applique à partir de la note suivante.</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>Arrondi</translation>
    </message>
    <message>
        <source>Play in the tuning of a Scala file (.scl): the board shows its degrees and the snap aims at them. Degree 0 lies on MIDI note 60 (see --kbm). Default: twelve-tone equal.</source>
        <translation>Jouer dans l’accord d’un fichier Scala (.scl) : la planche montre ses degrés et l’aimantation les vise. Le degré 0 est sur la note MIDI 60 (voir --kbm). Par défaut : tempérament égal à douze notes.</translation>
    </message>
    <message>
        <source>Tuning</source>
        <translation>Accord</translation>
    </message>
    <message>
        <source>From file…</source>
        <translation>Depuis un fichier…</translation>
    </message>
    <message>
        <source>Scala tunings (*.scl);;All files (*)</source>
        <translation>Accords Scala (*.scl);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>12-tone equal</source>
        <translation>Tempérament égal à 12 notes</translation>
    </message>
    <message>
        <source>With --tuning, a Scala keyboard mapping (.kbm): its reference key sounds at its reference frequency, counting degrees from its middle key.</source>
        <translation>Avec --tuning, un mappage de clavier Scala (.kbm) : sa touche de référence sonne à sa fréquence de référence, en comptant les degrés depuis sa touche centrale.</translation>
    </message>
    <message>
        <source>Keyboard mapping…</source>
        <translation>Mappage du clavier…</translation>
    </message>
    <message>
        <source>Scala keyboard mappings (*.kbm);;All files (*)</source>
        <translation>Mappages de clavier Scala (*.kbm);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Send this pitch-bend range, %1 to %2, for synths that keep their own (many bend 2 whatever they are sent): a note bends at most a quarter semitone less, then is struck again on the key nearest to its pitch. Default: off, half of Range.</source>
        <translation>Envoyer cette étendue de pitch-bend, de %1 à %2, pour les synthétiseurs qui gardent la leur (beaucoup infléchissent de 2 quoi qu’on leur envoie) : une note s’infléchit au plus d’un quart de demi-ton de moins, puis est rejouée sur la touche la plus proche de sa hauteur. Par défaut : désactivé, la moitié de l’étendue.</translation>
    </message>
    <message>
        <source>Bend range</source>
        <translation>Étendue du pitch-bend</translation>
    </message>
    <message>
        <source>Off (half of Range)</source>
        <translation>Désactivée (moitié de l’étendue)</translation>
    </message>
    <message>
        <source>Start with the settings of a preset, by its name in any case: one saved from Options &gt; Presets, or one that ships (see below); or a preset&apos;s FILE (a path with a &quot;/&quot; or ending in .conf). Options given beside it override it.</source>
        <translation>Démarrer avec les réglages d’un préréglage, par son nom en toute casse : un préréglage sauvegardé depuis Options &gt; Préréglages, ou un préréglage livré (voir plus bas) ; ou le fichier FILE d’un préréglage (un chemin avec un « / » ou finissant par .conf). Les options données à côté ont priorité.</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Préréglages</translation>
    </message>
    <message>
        <source>Open file…</source>
        <translation>Ouvrir un fichier…</translation>
    </message>
    <message>
        <source>Presets (*.conf);;All files (*)</source>
        <translation>Préréglages (*.conf);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Play with the computer&apos;s keys while the board has the keyboard focus (it has it at the start, after a click on it, and after Esc): A W S E D F T G Y H U J K O L P ; are the semitones up from the C of Note&apos;s octave, Z and X move them an octave down and up, Space is the sustain pedal. The pointer over the board bends the newest key&apos;s note and sets its loudness.</source>
        <translation>Jouer avec les touches de l’ordinateur tant que la planche a le focus du clavier (elle l’a au démarrage, après un clic dessus et après Échap) : A W S E D F T G Y H U J K O L P ; sont les demi-tons en montant depuis le do de l’octave de la note, Z et X les déplacent d’une octave vers le bas et vers le haut, Espace est la pédale de maintien. Le pointeur au-dessus de la planche infléchit la note de la touche la plus récente et règle son volume.</translation>
    </message>
    <message>
        <source>Computer keys</source>
        <translation>Touches de l’ordinateur</translation>
    </message>
    <message>
        <source>Play from a MIDI keyboard: Aerolyre&apos;s MIDI input connects to the first MIDI source (a keyboard&apos;s port, another program&apos;s output) whose name contains TEXT, ignoring case. Default: no input.</source>
        <translation>Jouer depuis un clavier MIDI : l’entrée MIDI d’Aerolyre se connecte à la première source MIDI (le port d’un clavier, la sortie d’un autre programme) dont le nom contient TEXT, sans tenir compte de la casse. Par défaut : aucune entrée.</translation>
    </message>
    <message>
        <source>MIDI input</source>
        <translation>Entrée MIDI</translation>
    </message>
    <message>
        <source>Print the MIDI outputs, one per line, and exit.</source>
        <translation>Afficher les sorties MIDI, une par ligne, et quitter.</translation>
    </message>
    <message>
        <source>Name the semitone lines at the top of the board (C4 = MIDI note 60).</source>
        <translation>Nommer les lignes des demi-tons en haut de la planche (C4 = note MIDI 60).</translation>
    </message>
    <message>
        <source>Note labels</source>
        <translation>Noms des notes</translation>
    </message>
    <message>
        <source>With a tablet&apos;s pen, its pressure sets the loudness in the place of the vertical position; the position still sets the pitch.</source>
        <translation>Avec le stylet d’une tablette, sa pression règle le volume à la place de la position verticale ; la position règle toujours la hauteur.</translation>
    </message>
    <message>
        <source>Pen pressure</source>
        <translation>Pression du stylet</translation>
    </message>
    <message>
        <source>Play an MPE lower zone: manager channel 1, each note on a member channel 2-16 of its own with its own bend, and on a touch screen one note per finger.</source>
        <translation>Jouer une zone MPE inférieure : canal gestionnaire 1, chaque note sur son propre canal membre 2-16 avec son propre pitch-bend, et sur un écran tactile une note par doigt.</translation>
    </message>
    <message>
        <source>MPE</source>
        <translation>MPE</translation>
    </message>
    <message>
        <source>Start each note exactly on the nearest note of the scale to where it is pressed. With --round the note stays there until it moves; without it, the note keeps that correction as it moves and lets it go in a slide.</source>
        <translation>Commencer chaque note exactement sur la note de la gamme la plus proche de l’endroit appuyé. Avec --round la note y reste jusqu’à ce qu’elle bouge ; sans, la note garde cette correction en bougeant et la relâche dans un glissando.</translation>
    </message>
    <message>
        <source>Round initial</source>
        <translation>Arrondi initial</translation>
    </message>
    <message>
        <source>Start with this base note, the Note box&apos;s %1 to %2, kept within the range&apos;s bounds as a typed one. Default: %3.</source>
        <translation>Démarrer avec cette note de base, de %1 à %2 comme la case Note, gardée dans les bornes de l’étendue comme une note tapée. Par défaut : %3.</translation>
    </message>
    <message>
        <source>Start with this voice, %1 to %2 (the General MIDI program plus 1). Default: %3.</source>
        <translation>Démarrer avec ce timbre, de %1 à %2 (le programme General MIDI plus 1). Par défaut : %3.</translation>
    </message>
    <message>
        <source>Start with this range, the board&apos;s span: an even number of semitones from %1 to %2. Default: %3.</source>
        <translation>Démarrer avec cette étendue, l’envergure de la planche : un nombre pair de demi-tons de %1 à %2. Par défaut : %3.</translation>
    </message>
    <message>
        <source>Start on this MIDI channel, %1 to %2. Default: %3.</source>
        <translation>Démarrer sur ce canal MIDI, de %1 à %2. Par défaut : %3.</translation>
    </message>
    <message>
        <source>Start with Draw unticked: playing leaves no trail on the board.</source>
        <translation>Démarrer avec Tracer décoché : jouer ne laisse pas de trace sur la planche.</translation>
    </message>
    <message>
        <source>Start as the window alone does, and read and write no settings file (see below).</source>
        <translation>Démarrer comme la fenêtre seule le fait, sans lire ni écrire de fichier de réglages (voir plus bas).</translation>
    </message>
    <message>
        <source>a tuning shows its own degrees, so the scale must stay chromatic</source>
        <translation>un accord montre ses propres degrés, la gamme doit donc rester chromatique</translation>
    </message>
    <message>
        <source>a keyboard mapping places the degrees of a tuning, so it needs one</source>
        <translation>un mappage de clavier place les degrés d’un accord, il lui en faut donc un</translation>
    </message>
    <message>
        <source>chromatic</source>
        <translation>chromatique</translation>
    </message>
    <message>
        <source>major</source>
        <translation>majeur</translation>
    </message>
    <message>
        <source>minor</source>
        <translation>mineur</translation>
    </message>
    <message>
        <source>harmonic-minor</source>
        <translation>mineur harmonique</translation>
    </message>
    <message>
        <source>melodic-minor</source>
        <translation>mineur mélodique</translation>
    </message>
    <message>
        <source>dorian</source>
        <translation>dorien</translation>
    </message>
    <message>
        <source>phrygian</source>
        <translation>phrygien</translation>
    </message>
    <message>
        <source>lydian</source>
        <translation>lydien</translation>
    </message>
    <message>
        <source>mixolydian</source>
        <translation>mixolydien</translation>
    </message>
    <message>
        <source>locrian</source>
        <translation>locrien</translation>
    </message>
    <message>
        <source>major-pentatonic</source>
        <translation>pentatonique majeure</translation>
    </message>
    <message>
        <source>minor-pentatonic</source>
        <translation>pentatonique mineure</translation>
    </message>
    <message>
        <source>blues</source>
        <translation>blues</translation>
    </message>
    <message>
        <source>whole-tone</source>
        <translation>par tons</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Afficher cette aide et quitter.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Afficher la version et quitter.</translation>
    </message>
</context>
<context>
    <name>aerolyre::OptionsButton</name>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Save as…</source>
        <translation>Enregistrer sous…</translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation>Supprimer…</translation>
    </message>
    <message>
        <source>Save as preset</source>
        <translation>Enregistrer comme préréglage</translation>
    </message>
    <message>
        <source>The preset&apos;s name (one of yours of that name is replaced):</source>
        <translation>Le nom du préréglage (un des vôtres portant ce nom est remplacé) :</translation>
    </message>
    <message>
        <source>There is no preset of yours to delete; those that ship with the program stay.</source>
        <translation>Il n’y a aucun préréglage à vous à supprimer ; ceux livrés avec le programme restent.</translation>
    </message>
    <message>
        <source>Delete preset</source>
        <translation>Supprimer un préréglage</translation>
    </message>
    <message>
        <source>The preset to delete:</source>
        <translation>Le préréglage à supprimer :</translation>
    </message>
</context>
<context>
    <name>aerolyre::TFormMain</name>
    <message>
        <source>Bitmap File:  %1  was saved.</source>
        <translation>Fichier bitmap :  %1  a été enregistré.</translation>
    </message>
</context>
</TS>
