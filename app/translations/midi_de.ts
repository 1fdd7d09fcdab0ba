<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CAboutDlg</name>
    <message>
        <location filename="../AboutDlg.cpp" line="15" />
        <source>About Quavero</source>
        <translation>Über Quavero</translation>
    </message>
    <message>
        <location filename="../AboutDlg.cpp" line="27" />
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <location filename="../AboutDlg.cpp" line="32" />
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CAdd</name>
    <message>
        <location filename="../Add.cpp" line="104" />
        <source>Add/Edit</source>
        <translation>Hinzufügen/Bearbeiten</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="130" />
        <source>Tune Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="132" />
        <source>Composer</source>
        <translation>Komponist</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="134" />
        <source>Path/Filename</source>
        <translation>Pfad/Dateiname</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="137" />
        <source>Comments</source>
        <translation>Kommentare</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="142" />
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="144" />
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="145" />
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="146" />
        <source>Genre</source>
        <translation>Genre</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="148" />
        <source>Style</source>
        <translation>Stil</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="190" />
        <source>Select a row first</source>
        <translation>Bitte zuerst eine Zeile auswählen</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="190" />
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="370" />
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="375" />
        <source>MIDI Files (*.mid)</source>
        <translation>MIDI-Dateien (*.mid)</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="375" />
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>CMIDIApp</name>
    <message>
        <location filename="../MIDIApp.cpp" line="171" />
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <location filename="../MIDIApp.cpp" line="173" />
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <location filename="../MIDIApp.cpp" line="175" />
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
</context>
<context>
    <name>CMIDIView</name>
    <message>
        <location filename="../MIDIView.cpp" line="116" />
        <source>Filter: title, file, comments, composer</source>
        <translation>Filter: Titel, Datei, Kommentare, Komponist</translation>
    </message>
    <message>
        <location filename="../MIDIView.cpp" line="117" />
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <location filename="../MIDIView.cpp" line="349" />
        <location filename="../MIDIViewPlay.cpp" line="34" />
        <source>Select a row first</source>
        <translation>Bitte zuerst eine Zeile auswählen</translation>
    </message>
    <message>
        <location filename="../MIDIView.cpp" line="349" />
        <location filename="../MIDIView.cpp" line="354" />
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location filename="../MIDIView.cpp" line="353" />
        <source>Confirm Record Delete!
This doesn't delete the file.</source>
        <translation>Datensatz wirklich löschen?
Die Datei selbst wird nicht gelöscht.</translation>
    </message>
    <message>
        <location filename="../MIDIViewSearch.cpp" line="58" />
        <source>No Matching Tunes</source>
        <translation>Keine passenden Stücke</translation>
    </message>
    <message>
        <location filename="../MIDIViewSearch.cpp" line="58" />
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <location filename="../MIDIViewImport.cpp" line="83" />
        <location filename="../MIDIViewImport.cpp" line="124" />
        <location filename="../MIDIViewImport.cpp" line="130" />
        <source>Import Folders</source>
        <translation>Ordner importieren</translation>
    </message>
    <message>
        <location filename="../MIDIViewImport.cpp" line="83" />
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <location filename="../MIDIViewImport.cpp" line="127" />
        <source>The import stopped: 1 tune was added before the error.</source>
        <translation>Der Import wurde abgebrochen: 1 Stück wurde vor dem Fehler hinzugefügt.</translation>
    </message>
    <message>
        <location filename="../MIDIViewImport.cpp" line="128" />
        <source>The import stopped: %1 tunes were added before the error.</source>
        <translation>Der Import wurde abgebrochen: %1 Stücke wurden vor dem Fehler hinzugefügt.</translation>
    </message>
    <message>
        <location filename="../MIDIViewPlay.cpp" line="34" />
        <location filename="../MIDIViewPlay.cpp" line="55" />
        <location filename="../MIDIViewPlay.cpp" line="67" />
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <location filename="../MIDIViewPlay.cpp" line="55" />
        <source>This tune is no longer in the catalogue.</source>
        <translation>Dieses Stück ist nicht mehr im Katalog.</translation>
    </message>
    <message>
        <location filename="../MIDIViewPlay.cpp" line="64" />
        <source>The tune "%1" has no file name.
Enter its file with Record &gt; Edit.</source>
        <translation>Das Stück „%1“ hat keinen Dateinamen.
Geben Sie seine Datei mit Datensatz &gt; Bearbeiten an.</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <location filename="../MainFrm.cpp" line="39" />
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="125" />
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="131" />
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="135" />
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="136" />
        <source>&amp;Resize Columns</source>
        <translation>Spalten&amp;breiten angleichen</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="139" />
        <source>&amp;Record</source>
        <translation>Da&amp;tensatz</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="140" />
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="141" />
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="142" />
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="143" />
        <source>&amp;Import Folders...</source>
        <translation>Ordner &amp;importieren...</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="145" />
        <source>&amp;Play</source>
        <translation>&amp;Abspielen</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="148" />
        <source>&amp;Stop</source>
        <translation>&amp;Stopp</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="153" />
        <source>&amp;Search</source>
        <translation>&amp;Suche</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="154" />
        <source>&amp;MelodyDatabase</source>
        <translation>Melodie in &amp;Datenbank</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="156" />
        <source>Melody&amp;Directory</source>
        <translation>Melodie in &amp;Ordnern</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="161" />
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="162" />
        <source>&amp;About MIDI...</source>
        <translation>Ü&amp;ber MIDI...</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="170" />
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="171" />
        <source>Use Search &amp;Cache</source>
        <translation>Such&amp;cache verwenden</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="177" />
        <source>Choose &amp;SoundFont...</source>
        <translation>&amp;SoundFont wählen...</translation>
    </message>
</context>
<context>
    <name>OptionsSoundFont</name>
    <message>
        <location filename="../OptionsSoundFont.cpp" line="22" />
        <location filename="../OptionsSoundFont.cpp" line="35" />
        <source>Choose SoundFont</source>
        <translation>SoundFont wählen</translation>
    </message>
    <message>
        <location filename="../OptionsSoundFont.cpp" line="26" />
        <source>SoundFont files (*.sf2 *.sf3)</source>
        <translation>SoundFont-Dateien (*.sf2 *.sf3)</translation>
    </message>
    <message>
        <location filename="../OptionsSoundFont.cpp" line="27" />
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
</TS>