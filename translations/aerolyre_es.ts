<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>CommandLine</name>
    <message>
        <source>
No tunings that ship with the program were found in
%1.
</source>
        <translation>
No se encontraron afinaciones incluidas con el programa en
%1.
</translation>
    </message>
    <message>
        <source>
The tunings that ship with the program, for --tuning, are in
%1:
</source>
        <translation>
Las afinaciones incluidas con el programa, para --tuning, están en
%1:
</translation>
    </message>
    <message>
        <source>
The presets that ship with the program, for --preset:
</source>
        <translation>
Los preajustes incluidos con el programa, para --preset:
</translation>
    </message>
    <message>
        <source>
The settings are kept in %1.
</source>
        <translation>
Los ajustes se guardan en %1.
</translation>
    </message>
    <message>
        <source>Aerolyre: the mouse as a continuous-pitch MIDI instrument.</source>
        <translation>Aerolyre: el ratón como instrumento MIDI de altura continua.</translation>
    </message>
    <message>
        <source>Usage: aerolyre [options]</source>
        <translation>Uso: aerolyre [opciones]</translation>
    </message>
    <message>
        <source>
Options:
</source>
        <translation>
Opciones:
</translation>
    </message>
    <message>
        <source>
Qt&apos;s own options are passed on to Qt: -platform NAME, -display
DISPLAY, -style STYLE, -geometry WxH+X+Y, -reverse and the others
that Qt documents.
</source>
        <translation>
Las opciones propias de Qt se pasan a Qt: -platform NAME, -display
DISPLAY, -style STYLE, -geometry WxH+X+Y, -reverse y las demás
que Qt documenta.
</translation>
    </message>
</context>
<context>
    <name>FormMain</name>
    <message>
        <source>Note</source>
        <translation>Nota</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Voz</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Rango</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>Dibujar</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>MidiOut</source>
        <translation>Salida</translation>
    </message>
    <message>
        <source>CH</source>
        <translation>CH</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Guardar imagen</translation>
    </message>
    <message>
        <source>Voice name</source>
        <translation>Nombre de la voz</translation>
    </message>
</context>
<context>
    <name>SoundNotice</name>
    <message>
        <source>No sound: %1</source>
        <translation>Sin sonido: %1</translation>
    </message>
</context>
<context>
    <name>TakeDialogs</name>
    <message>
        <source>MIDI File:  %1  was saved.</source>
        <translation>Archivo MIDI:  %1  se ha guardado.</translation>
    </message>
    <message>
        <source>The take recorded from the Options menu has not been saved.

Save it as a MIDI file?</source>
        <translation>La toma grabada desde el menú Opciones no se ha guardado.

¿Guardarla como archivo MIDI?</translation>
    </message>
</context>
<context>
    <name>aerolyre</name>
    <message>
        <source>Start on the first MIDI output whose name contains TEXT, ignoring case (see --list-ports). Default: the built-in synth, &quot;%1&quot;.</source>
        <translation>Empezar en la primera salida MIDI cuyo nombre contenga TEXT, sin distinguir mayúsculas (véase --list-ports). Por defecto: el sintetizador integrado, «%1».</translation>
    </message>
    <message>
        <source>Show the notes of a scale; the others&apos; lines are drawn faint. ROOT is one of %1; MODE one of %2. Default: C-chromatic.</source>
        <translation>Mostrar las notas de una escala; las líneas de las demás se dibujan tenues. ROOT es una de %1; MODE uno de %2. Por defecto: C-chromatic.</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Escala</translation>
    </message>
    <message>
        <source>Root</source>
        <translation>Tónica</translation>
    </message>
    <message>
        <source>Pull each pitch towards the nearest note of the scale (or degree of the tuning): 0 (off, the default) to %1 (from note to note).</source>
        <translation>Atraer cada altura hacia la nota más cercana de la escala (o grado de la afinación): de 0 (desactivado, por defecto) a %1 (de nota en nota).</translation>
    </message>
    <message>
        <source>Snap</source>
        <translation>Atracción</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Desactivado</translation>
    </message>
    <message>
        <source>Where the vertical position&apos;s loudness goes: cc11 (expression, the default), cc7 (volume), cc74 (brightness), pressure (channel pressure), velocity (the note-on&apos;s, at the press only) or none.</source>
        <translation>Adónde va la intensidad de la posición vertical: cc11 (expresión, por defecto), cc7 (volumen), cc74 (brillo), pressure (presión de canal), velocity (la del note-on, solo al pulsar) o none.</translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation>Intensidad</translation>
    </message>
    <message>
        <source>Record everything sent to the output, from start to exit, into FILE as a Standard MIDI File (&quot;.mid&quot; is added to a name without a suffix).</source>
        <translation>Grabar todo lo que se envía a la salida, desde el inicio hasta el final, en FILE como archivo MIDI estándar (a un nombre sin sufijo se le añade «.mid»).</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Grabar</translation>
    </message>
    <message>
        <source>Save MIDI File</source>
        <translation>Guardar archivo MIDI</translation>
    </message>
    <message>
        <source>Play the built-in synth with this SoundFont (.sf2 or .sf3) instead of the one it finds.</source>
        <translation>Tocar el sintetizador integrado con esta SoundFont (.sf2 o .sf3) en lugar de la que encuentra.</translation>
    </message>
    <message>
        <source>SoundFont…</source>
        <translation>SoundFont…</translation>
    </message>
    <message>
        <source>SoundFonts (*.sf2 *.sf3);;All files (*)</source>
        <translation>SoundFonts (*.sf2 *.sf3);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>While a note is held, round it to the nearest note of the scale (or degree of the tuning) over time, keeping its vibrato: the centre of what is played drifts to the note with this time constant in milliseconds, 0 (off, the default) or 1 to %1. Slides pass through every pitch. Applies from the next note.</source>
        <translation>Mientras se mantiene una nota, redondearla con el tiempo a la nota más cercana de la escala (o grado de la afinación) conservando su vibrato: el centro de lo que se toca se desplaza hacia la nota con esta constante de tiempo en milisegundos, 0 (desactivado, por defecto) o de 1 a %1. Los glisandos pasan por todas las alturas. Se aplica desde la nota siguiente.</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>Redondeo</translation>
    </message>
    <message>
        <source>Play in the tuning of a Scala file (.scl): the board shows its degrees and the snap aims at them. Degree 0 lies on MIDI note 60 (see --kbm). Default: twelve-tone equal.</source>
        <translation>Tocar en la afinación de un archivo Scala (.scl): el tablero muestra sus grados y la atracción apunta a ellos. El grado 0 está en la nota MIDI 60 (véase --kbm). Por defecto: temperamento igual de doce notas.</translation>
    </message>
    <message>
        <source>Tuning</source>
        <translation>Afinación</translation>
    </message>
    <message>
        <source>From file…</source>
        <translation>Desde archivo…</translation>
    </message>
    <message>
        <source>Scala tunings (*.scl);;All files (*)</source>
        <translation>Afinaciones Scala (*.scl);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>12-tone equal</source>
        <translation>Temperamento igual de 12 notas</translation>
    </message>
    <message>
        <source>With --tuning, a Scala keyboard mapping (.kbm): its reference key sounds at its reference frequency, counting degrees from its middle key.</source>
        <translation>Con --tuning, un mapa de teclado Scala (.kbm): su tecla de referencia suena en su frecuencia de referencia, contando los grados desde su tecla central.</translation>
    </message>
    <message>
        <source>Keyboard mapping…</source>
        <translation>Mapa de teclado…</translation>
    </message>
    <message>
        <source>Scala keyboard mappings (*.kbm);;All files (*)</source>
        <translation>Mapas de teclado Scala (*.kbm);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>Send this pitch-bend range, %1 to %2, for synths that keep their own (many bend 2 whatever they are sent): a note bends at most a quarter semitone less, then is struck again on the key nearest to its pitch. Default: off, half of Range.</source>
        <translation>Enviar este rango de pitch-bend, de %1 a %2, para sintetizadores que mantienen el suyo (muchos desafinan 2 se les envíe lo que se les envíe): una nota se desvía como mucho un cuarto de semitono menos y luego se vuelve a tocar en la tecla más cercana a su altura. Por defecto: desactivado, la mitad del ámbito.</translation>
    </message>
    <message>
        <source>Bend range</source>
        <translation>Rango de pitch-bend</translation>
    </message>
    <message>
        <source>Off (half of Range)</source>
        <translation>Desactivado (mitad del ámbito)</translation>
    </message>
    <message>
        <source>Start with the settings of a preset, by its name in any case: one saved from Options &gt; Presets, or one that ships (see below); or a preset&apos;s FILE (a path with a &quot;/&quot; or ending in .conf). Options given beside it override it.</source>
        <translation>Empezar con los ajustes de un preajuste, por su nombre sin distinguir mayúsculas: uno guardado desde Opciones &gt; Preajustes, o uno incluido (véase abajo); o el archivo FILE de un preajuste (una ruta con «/» o que termine en .conf). Las opciones dadas junto a él tienen prioridad.</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Preajustes</translation>
    </message>
    <message>
        <source>Open file…</source>
        <translation>Abrir archivo…</translation>
    </message>
    <message>
        <source>Presets (*.conf);;All files (*)</source>
        <translation>Preajustes (*.conf);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>Play with the computer&apos;s keys while the board has the keyboard focus (it has it at the start, after a click on it, and after Esc): A W S E D F T G Y H U J K O L P ; are the semitones up from the C of Note&apos;s octave, Z and X move them an octave down and up, Space is the sustain pedal. The pointer over the board bends the newest key&apos;s note and sets its loudness.</source>
        <translation>Tocar con las teclas del ordenador mientras el tablero tiene el foco del teclado (lo tiene al inicio, tras un clic en él y tras Esc): A W S E D F T G Y H U J K O L P ; son los semitonos hacia arriba desde el do de la octava de la nota, Z y X los mueven una octava abajo y arriba, Espacio es el pedal de resonancia. El puntero sobre el tablero desvía la nota de la tecla más reciente y fija su intensidad.</translation>
    </message>
    <message>
        <source>Computer keys</source>
        <translation>Teclas del ordenador</translation>
    </message>
    <message>
        <source>Play from a MIDI keyboard: Aerolyre&apos;s MIDI input connects to the first MIDI source (a keyboard&apos;s port, another program&apos;s output) whose name contains TEXT, ignoring case. Default: no input.</source>
        <translation>Tocar desde un teclado MIDI: la entrada MIDI de Aerolyre se conecta a la primera fuente MIDI (el puerto de un teclado, la salida de otro programa) cuyo nombre contenga TEXT, sin distinguir mayúsculas. Por defecto: sin entrada.</translation>
    </message>
    <message>
        <source>MIDI input</source>
        <translation>Entrada MIDI</translation>
    </message>
    <message>
        <source>Print the MIDI outputs, one per line, and exit.</source>
        <translation>Mostrar las salidas MIDI, una por línea, y salir.</translation>
    </message>
    <message>
        <source>Name the semitone lines at the top of the board (C4 = MIDI note 60).</source>
        <translation>Nombrar las líneas de los semitonos en la parte superior del tablero (C4 = nota MIDI 60).</translation>
    </message>
    <message>
        <source>Note labels</source>
        <translation>Nombres de notas</translation>
    </message>
    <message>
        <source>With a tablet&apos;s pen, its pressure sets the loudness in the place of the vertical position; the position still sets the pitch.</source>
        <translation>Con el lápiz de una tableta, su presión fija la intensidad en lugar de la posición vertical; la posición sigue fijando la altura.</translation>
    </message>
    <message>
        <source>Pen pressure</source>
        <translation>Presión del lápiz</translation>
    </message>
    <message>
        <source>Play an MPE lower zone: manager channel 1, each note on a member channel 2-16 of its own with its own bend, and on a touch screen one note per finger.</source>
        <translation>Tocar una zona MPE inferior: canal gestor 1, cada nota en un canal miembro 2-16 propio con su propio pitch-bend, y en una pantalla táctil una nota por dedo.</translation>
    </message>
    <message>
        <source>MPE</source>
        <translation>MPE</translation>
    </message>
    <message>
        <source>Start each note exactly on the nearest note of the scale to where it is pressed. With --round the note stays there until it moves; without it, the note keeps that correction as it moves and lets it go in a slide.</source>
        <translation>Empezar cada nota exactamente en la nota de la escala más cercana a donde se pulsa. Con --round la nota se queda allí hasta que se mueve; sin él, la nota conserva esa corrección al moverse y la suelta en un glisando.</translation>
    </message>
    <message>
        <source>Round initial</source>
        <translation>Redondeo inicial</translation>
    </message>
    <message>
        <source>Start with this base note, the Note box&apos;s %1 to %2, kept within the range&apos;s bounds as a typed one. Default: %3.</source>
        <translation>Empezar con esta nota base, de %1 a %2 como en la casilla Nota, mantenida dentro de los límites del ámbito como una tecleada. Por defecto: %3.</translation>
    </message>
    <message>
        <source>Start with this voice, %1 to %2 (the General MIDI program plus 1). Default: %3.</source>
        <translation>Empezar con este timbre, de %1 a %2 (el programa General MIDI más 1). Por defecto: %3.</translation>
    </message>
    <message>
        <source>Start with this range, the board&apos;s span: an even number of semitones from %1 to %2. Default: %3.</source>
        <translation>Empezar con este ámbito, la extensión del tablero: un número par de semitonos de %1 a %2. Por defecto: %3.</translation>
    </message>
    <message>
        <source>Start on this MIDI channel, %1 to %2. Default: %3.</source>
        <translation>Empezar en este canal MIDI, de %1 a %2. Por defecto: %3.</translation>
    </message>
    <message>
        <source>Start with Draw unticked: playing leaves no trail on the board.</source>
        <translation>Empezar con Dibujar desmarcado: tocar no deja rastro en el tablero.</translation>
    </message>
    <message>
        <source>Start as the window alone does, and read and write no settings file (see below).</source>
        <translation>Empezar como lo hace la ventana sola, sin leer ni escribir ningún archivo de ajustes (véase abajo).</translation>
    </message>
    <message>
        <source>a tuning shows its own degrees, so the scale must stay chromatic</source>
        <translation>una afinación muestra sus propios grados, así que la escala debe seguir cromática</translation>
    </message>
    <message>
        <source>a keyboard mapping places the degrees of a tuning, so it needs one</source>
        <translation>un mapa de teclado coloca los grados de una afinación, así que necesita una</translation>
    </message>
    <message>
        <source>chromatic</source>
        <translation>cromática</translation>
    </message>
    <message>
        <source>major</source>
        <translation>mayor</translation>
    </message>
    <message>
        <source>minor</source>
        <translation>menor</translation>
    </message>
    <message>
        <source>harmonic-minor</source>
        <translation>menor armónica</translation>
    </message>
    <message>
        <source>melodic-minor</source>
        <translation>menor melódica</translation>
    </message>
    <message>
        <source>dorian</source>
        <translation>dórica</translation>
    </message>
    <message>
        <source>phrygian</source>
        <translation>frigia</translation>
    </message>
    <message>
        <source>lydian</source>
        <translation>lidia</translation>
    </message>
    <message>
        <source>mixolydian</source>
        <translation>mixolidia</translation>
    </message>
    <message>
        <source>locrian</source>
        <translation>locria</translation>
    </message>
    <message>
        <source>major-pentatonic</source>
        <translation>pentatónica mayor</translation>
    </message>
    <message>
        <source>minor-pentatonic</source>
        <translation>pentatónica menor</translation>
    </message>
    <message>
        <source>blues</source>
        <translation>blues</translation>
    </message>
    <message>
        <source>whole-tone</source>
        <translation>de tonos enteros</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Mostrar esta ayuda y salir.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Mostrar la versión y salir.</translation>
    </message>
</context>
<context>
    <name>aerolyre::OptionsButton</name>
    <message>
        <source>Options</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>Save as…</source>
        <translation>Guardar como…</translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation>Eliminar…</translation>
    </message>
    <message>
        <source>Save as preset</source>
        <translation>Guardar como preajuste</translation>
    </message>
    <message>
        <source>The preset&apos;s name (one of yours of that name is replaced):</source>
        <translation>El nombre del preajuste (se reemplaza uno suyo con ese nombre):</translation>
    </message>
    <message>
        <source>There is no preset of yours to delete; those that ship with the program stay.</source>
        <translation>No tiene ningún preajuste propio que eliminar; los incluidos con el programa se quedan.</translation>
    </message>
    <message>
        <source>Delete preset</source>
        <translation>Eliminar preajuste</translation>
    </message>
    <message>
        <source>The preset to delete:</source>
        <translation>El preajuste que eliminar:</translation>
    </message>
</context>
<context>
    <name>aerolyre::TFormMain</name>
    <message>
        <source>Bitmap File:  %1  was saved.</source>
        <translation>Archivo de imagen:  %1  se ha guardado.</translation>
    </message>
</context>
</TS>
