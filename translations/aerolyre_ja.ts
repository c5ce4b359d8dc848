<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>CommandLine</name>
    <message>
        <source>
No tunings that ship with the program were found in
%1.
</source>
        <translation>
プログラム付属の音律が見つかりませんでした:
%1
</translation>
    </message>
    <message>
        <source>
The tunings that ship with the program, for --tuning, are in
%1:
</source>
        <translation>
プログラム付属の音律（--tuning 用）の場所:
%1:
</translation>
    </message>
    <message>
        <source>
The presets that ship with the program, for --preset:
</source>
        <translation>
プログラム付属のプリセット（--preset 用）:
</translation>
    </message>
    <message>
        <source>
The settings are kept in %1.
</source>
        <translation>
設定の保存先: %1
</translation>
    </message>
    <message>
        <source>Aerolyre: the mouse as a continuous-pitch MIDI instrument.</source>
        <translation>Aerolyre: マウスを連続した音高の MIDI 楽器にします。</translation>
    </message>
    <message>
        <source>Usage: aerolyre [options]</source>
        <translation>使い方: aerolyre [オプション]</translation>
    </message>
    <message>
        <source>
Options:
</source>
        <translation>
オプション:
</translation>
    </message>
    <message>
        <source>
Qt&apos;s own options are passed on to Qt: -platform NAME, -display
DISPLAY, -style STYLE, -geometry WxH+X+Y, -reverse and the others
that Qt documents.
</source>
        <translation>
Qt 自身のオプションは Qt に渡されます: -platform NAME、-display
DISPLAY、-style STYLE、-geometry WxH+X+Y、-reverse ほか
Qt の文書にあるもの。
</translation>
    </message>
</context>
<context>
    <name>FormMain</name>
    <message>
        <source>Note</source>
        <translation>基音</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>音色</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>音域</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>描画</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>消去</translation>
    </message>
    <message>
        <source>MidiOut</source>
        <translation>出力</translation>
    </message>
    <message>
        <source>CH</source>
        <translation>CH</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>画像を保存</translation>
    </message>
    <message>
        <source>Voice name</source>
        <translation>音色名</translation>
    </message>
</context>
<context>
    <name>SoundNotice</name>
    <message>
        <source>No sound: %1</source>
        <translation>音が出ません: %1</translation>
    </message>
</context>
<context>
    <name>TakeDialogs</name>
    <message>
        <source>MIDI File:  %1  was saved.</source>
        <translation>MIDI ファイル  %1  を保存しました。</translation>
    </message>
    <message>
        <source>The take recorded from the Options menu has not been saved.

Save it as a MIDI file?</source>
        <translation>オプションメニューから録音したテイクは保存されていません。

MIDI ファイルとして保存しますか？</translation>
    </message>
</context>
<context>
    <name>aerolyre</name>
    <message>
        <source>Start on the first MIDI output whose name contains TEXT, ignoring case (see --list-ports). Default: the built-in synth, &quot;%1&quot;.</source>
        <translation>名前に TEXT を含む最初の MIDI 出力で開始します（大文字と小文字は区別しません。--list-ports を参照）。既定: 内蔵シンセ「%1」。</translation>
    </message>
    <message>
        <source>Show the notes of a scale; the others&apos; lines are drawn faint. ROOT is one of %1; MODE one of %2. Default: C-chromatic.</source>
        <translation>音階の音を表示し、それ以外の線は薄く描きます。ROOT は %1 のいずれか、MODE は %2 のいずれか。既定: C-chromatic。</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>音階</translation>
    </message>
    <message>
        <source>Root</source>
        <translation>主音</translation>
    </message>
    <message>
        <source>Pull each pitch towards the nearest note of the scale (or degree of the tuning): 0 (off, the default) to %1 (from note to note).</source>
        <translation>各音高を音階の最も近い音（または音律の最も近い音度）へ引き寄せます: 0（オフ、既定）から %1（音から音へ）まで。</translation>
    </message>
    <message>
        <source>Snap</source>
        <translation>スナップ</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>オフ</translation>
    </message>
    <message>
        <source>Where the vertical position&apos;s loudness goes: cc11 (expression, the default), cc7 (volume), cc74 (brightness), pressure (channel pressure), velocity (the note-on&apos;s, at the press only) or none.</source>
        <translation>縦の位置による音量の送り先: cc11（エクスプレッション、既定）、cc7（ボリューム）、cc74（明るさ）、pressure（チャンネルプレッシャー）、velocity（ノートオンのベロシティ、押した時のみ）、none のいずれか。</translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>Record everything sent to the output, from start to exit, into FILE as a Standard MIDI File (&quot;.mid&quot; is added to a name without a suffix).</source>
        <translation>出力に送られるすべてを、開始から終了まで FILE にスタンダード MIDI ファイルとして録音します（拡張子のない名前には「.mid」を付けます）。</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>録音</translation>
    </message>
    <message>
        <source>Save MIDI File</source>
        <translation>MIDI ファイルを保存</translation>
    </message>
    <message>
        <source>Play the built-in synth with this SoundFont (.sf2 or .sf3) instead of the one it finds.</source>
        <translation>内蔵シンセを、自動で見つけたものの代わりにこの SoundFont（.sf2 または .sf3）で鳴らします。</translation>
    </message>
    <message>
        <source>SoundFont…</source>
        <translation>SoundFont…</translation>
    </message>
    <message>
        <source>SoundFonts (*.sf2 *.sf3);;All files (*)</source>
        <translation>SoundFont (*.sf2 *.sf3);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>While a note is held, round it to the nearest note of the scale (or degree of the tuning) over time, keeping its vibrato: the centre of what is played drifts to the note with this time constant in milliseconds, 0 (off, the default) or 1 to %1. Slides pass through every pitch. Applies from the next note.</source>
        <translation>音を保持している間、ビブラートを残したまま、時間をかけて音階の最も近い音（または音律の最も近い音度）へ丸めます: 演奏の中心がこのミリ秒単位の時定数で音へ移ります。0（オフ、既定）または 1 から %1。グリッサンドはすべての音高を通ります。次の音から有効です。</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>丸め</translation>
    </message>
    <message>
        <source>Play in the tuning of a Scala file (.scl): the board shows its degrees and the snap aims at them. Degree 0 lies on MIDI note 60 (see --kbm). Default: twelve-tone equal.</source>
        <translation>Scala ファイル（.scl）の音律で演奏します: ボードはその音度を表示し、スナップはそこを目指します。音度 0 は MIDI ノート 60 にあります（--kbm を参照）。既定: 12 平均律。</translation>
    </message>
    <message>
        <source>Tuning</source>
        <translation>音律</translation>
    </message>
    <message>
        <source>From file…</source>
        <translation>ファイルから…</translation>
    </message>
    <message>
        <source>Scala tunings (*.scl);;All files (*)</source>
        <translation>Scala 音律 (*.scl);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>12-tone equal</source>
        <translation>12 平均律</translation>
    </message>
    <message>
        <source>With --tuning, a Scala keyboard mapping (.kbm): its reference key sounds at its reference frequency, counting degrees from its middle key.</source>
        <translation>--tuning と共に使う Scala キーボードマッピング（.kbm）: 基準キーが基準周波数で鳴り、音度は中央キーから数えます。</translation>
    </message>
    <message>
        <source>Keyboard mapping…</source>
        <translation>キーボードマッピング…</translation>
    </message>
    <message>
        <source>Scala keyboard mappings (*.kbm);;All files (*)</source>
        <translation>Scala キーボードマッピング (*.kbm);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>Send this pitch-bend range, %1 to %2, for synths that keep their own (many bend 2 whatever they are sent): a note bends at most a quarter semitone less, then is struck again on the key nearest to its pitch. Default: off, half of Range.</source>
        <translation>独自のベンド幅を保つシンセ向けに、このピッチベンド幅（%1 から %2）を送ります（多くは何を送っても 2 でベンドします）: 音は最大で 4 分の 1 半音少なくベンドし、その後その音高に最も近いキーで弾き直されます。既定: オフ、音域の半分。</translation>
    </message>
    <message>
        <source>Bend range</source>
        <translation>ベンド幅</translation>
    </message>
    <message>
        <source>Off (half of Range)</source>
        <translation>オフ（音域の半分）</translation>
    </message>
    <message>
        <source>Start with the settings of a preset, by its name in any case: one saved from Options &gt; Presets, or one that ships (see below); or a preset&apos;s FILE (a path with a &quot;/&quot; or ending in .conf). Options given beside it override it.</source>
        <translation>プリセットの設定で開始します。名前は大文字と小文字を区別しません: オプション &gt; プリセットから保存したもの、または付属のもの（下記参照）。またはプリセットのファイル FILE（「/」を含むパス、または .conf で終わるもの）。一緒に指定したオプションが優先されます。</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>プリセット</translation>
    </message>
    <message>
        <source>Open file…</source>
        <translation>ファイルを開く…</translation>
    </message>
    <message>
        <source>Presets (*.conf);;All files (*)</source>
        <translation>プリセット (*.conf);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>Play with the computer&apos;s keys while the board has the keyboard focus (it has it at the start, after a click on it, and after Esc): A W S E D F T G Y H U J K O L P ; are the semitones up from the C of Note&apos;s octave, Z and X move them an octave down and up, Space is the sustain pedal. The pointer over the board bends the newest key&apos;s note and sets its loudness.</source>
        <translation>ボードにキーボードフォーカスがある間（開始時、ボードのクリック後、Esc の後）、コンピューターのキーで演奏します: A W S E D F T G Y H U J K O L P ; は基音のオクターブの C から上の半音、Z と X で 1 オクターブ下げ・上げ、スペースはサステインペダルです。ボード上のポインターが最新のキーの音をベンドし、音量を決めます。</translation>
    </message>
    <message>
        <source>Computer keys</source>
        <translation>コンピューターのキー</translation>
    </message>
    <message>
        <source>Play from a MIDI keyboard: Aerolyre&apos;s MIDI input connects to the first MIDI source (a keyboard&apos;s port, another program&apos;s output) whose name contains TEXT, ignoring case. Default: no input.</source>
        <translation>MIDI キーボードから演奏します: Aerolyre の MIDI 入力は、名前に TEXT を含む最初の MIDI ソース（キーボードのポート、他のプログラムの出力）に接続します（大文字と小文字は区別しません）。既定: 入力なし。</translation>
    </message>
    <message>
        <source>MIDI input</source>
        <translation>MIDI 入力</translation>
    </message>
    <message>
        <source>Print the MIDI outputs, one per line, and exit.</source>
        <translation>MIDI 出力を 1 行に 1 つずつ表示して終了します。</translation>
    </message>
    <message>
        <source>Name the semitone lines at the top of the board (C4 = MIDI note 60).</source>
        <translation>ボード上部の半音の線に音名を表示します（C4 = MIDI ノート 60）。</translation>
    </message>
    <message>
        <source>Note labels</source>
        <translation>音名表示</translation>
    </message>
    <message>
        <source>With a tablet&apos;s pen, its pressure sets the loudness in the place of the vertical position; the position still sets the pitch.</source>
        <translation>タブレットのペンでは、縦の位置の代わりに筆圧で音量を決めます。位置は引き続き音高を決めます。</translation>
    </message>
    <message>
        <source>Pen pressure</source>
        <translation>筆圧</translation>
    </message>
    <message>
        <source>Play an MPE lower zone: manager channel 1, each note on a member channel 2-16 of its own with its own bend, and on a touch screen one note per finger.</source>
        <translation>MPE ロワーゾーンで演奏します: マネージャーチャンネル 1、各音はそれぞれのベンドを持つ専用のメンバーチャンネル 2-16 で、タッチスクリーンでは指 1 本につき 1 音。</translation>
    </message>
    <message>
        <source>MPE</source>
        <translation>MPE</translation>
    </message>
    <message>
        <source>Start each note exactly on the nearest note of the scale to where it is pressed. With --round the note stays there until it moves; without it, the note keeps that correction as it moves and lets it go in a slide.</source>
        <translation>各音を押した位置に最も近い音階の音から正確に始めます。--round があれば音は動くまでそこに留まり、なければ動く間その補正を保ち、グリッサンドで手放します。</translation>
    </message>
    <message>
        <source>Round initial</source>
        <translation>発音時に丸める</translation>
    </message>
    <message>
        <source>Start with this base note, the Note box&apos;s %1 to %2, kept within the range&apos;s bounds as a typed one. Default: %3.</source>
        <translation>この基音で開始します。基音欄と同じ %1 から %2 で、入力した値と同様に音域の範囲内に保たれます。既定: %3。</translation>
    </message>
    <message>
        <source>Start with this voice, %1 to %2 (the General MIDI program plus 1). Default: %3.</source>
        <translation>この音色で開始します。%1 から %2（General MIDI のプログラム番号 + 1）。既定: %3。</translation>
    </message>
    <message>
        <source>Start with this range, the board&apos;s span: an even number of semitones from %1 to %2. Default: %3.</source>
        <translation>この音域（ボードの幅）で開始します: %1 から %2 の偶数の半音数。既定: %3。</translation>
    </message>
    <message>
        <source>Start on this MIDI channel, %1 to %2. Default: %3.</source>
        <translation>この MIDI チャンネルで開始します。%1 から %2。既定: %3。</translation>
    </message>
    <message>
        <source>Start with Draw unticked: playing leaves no trail on the board.</source>
        <translation>描画をオフにして開始します: 演奏してもボードに軌跡が残りません。</translation>
    </message>
    <message>
        <source>Start as the window alone does, and read and write no settings file (see below).</source>
        <translation>ウィンドウ単独と同じ状態で開始し、設定ファイルを読み書きしません（下記参照）。</translation>
    </message>
    <message>
        <source>a tuning shows its own degrees, so the scale must stay chromatic</source>
        <translation>音律は独自の音度を表示するため、音階は半音階のままにする必要があります</translation>
    </message>
    <message>
        <source>a keyboard mapping places the degrees of a tuning, so it needs one</source>
        <translation>キーボードマッピングは音律の音度を配置するため、音律が必要です</translation>
    </message>
    <message>
        <source>chromatic</source>
        <translation>半音階</translation>
    </message>
    <message>
        <source>major</source>
        <translation>長音階</translation>
    </message>
    <message>
        <source>minor</source>
        <translation>自然短音階</translation>
    </message>
    <message>
        <source>harmonic-minor</source>
        <translation>和声的短音階</translation>
    </message>
    <message>
        <source>melodic-minor</source>
        <translation>旋律的短音階</translation>
    </message>
    <message>
        <source>dorian</source>
        <translation>ドリア</translation>
    </message>
    <message>
        <source>phrygian</source>
        <translation>フリギア</translation>
    </message>
    <message>
        <source>lydian</source>
        <translation>リディア</translation>
    </message>
    <message>
        <source>mixolydian</source>
        <translation>ミクソリディア</translation>
    </message>
    <message>
        <source>locrian</source>
        <translation>ロクリア</translation>
    </message>
    <message>
        <source>major-pentatonic</source>
        <translation>長調ペンタトニック</translation>
    </message>
    <message>
        <source>minor-pentatonic</source>
        <translation>短調ペンタトニック</translation>
    </message>
    <message>
        <source>blues</source>
        <translation>ブルース</translation>
    </message>
    <message>
        <source>whole-tone</source>
        <translation>全音音階</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>このヘルプを表示して終了します。</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>バージョンを表示して終了します。</translation>
    </message>
</context>
<context>
    <name>aerolyre::OptionsButton</name>
    <message>
        <source>Options</source>
        <translation>オプション</translation>
    </message>
    <message>
        <source>Save as…</source>
        <translation>名前を付けて保存…</translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation>削除…</translation>
    </message>
    <message>
        <source>Save as preset</source>
        <translation>プリセットとして保存</translation>
    </message>
    <message>
        <source>The preset&apos;s name (one of yours of that name is replaced):</source>
        <translation>プリセットの名前（同じ名前の自分のプリセットは置き換えられます）:</translation>
    </message>
    <message>
        <source>There is no preset of yours to delete; those that ship with the program stay.</source>
        <translation>削除できる自分のプリセットはありません。プログラム付属のものは残ります。</translation>
    </message>
    <message>
        <source>Delete preset</source>
        <translation>プリセットを削除</translation>
    </message>
    <message>
        <source>The preset to delete:</source>
        <translation>削除するプリセット:</translation>
    </message>
</context>
<context>
    <name>aerolyre::TFormMain</name>
    <message>
        <source>Bitmap File:  %1  was saved.</source>
        <translation>ビットマップファイル  %1  を保存しました。</translation>
    </message>
</context>
</TS>
