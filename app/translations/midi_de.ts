<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CAboutDlg</name>
    <message>
        <location filename="../AboutDlg.cpp" line="17"/>
        <source>About Quavero</source>
        <translation>Über Quavero</translation>
    </message>
    <message>
        <location filename="../AboutDlg.cpp" line="30"/>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <location filename="../AboutDlg.cpp" line="35"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CAdd</name>
    <message>
        <location filename="../Add.cpp" line="111"/>
        <source>Add/Edit</source>
        <translation>Hinzufügen/Bearbeiten</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="149"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="151"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="140"/>
        <source>&amp;Browse</source>
        <translation>&amp;Durchsuchen</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="159"/>
        <source>&amp;Tune Title</source>
        <translation>&amp;Titel</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="161"/>
        <source>C&amp;omposer</source>
        <translation>&amp;Komponist</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="163"/>
        <source>&amp;Path/Filename</source>
        <translation>&amp;Pfad/Dateiname</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="168"/>
        <source>&amp;Genre</source>
        <translation>&amp;Genre</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="170"/>
        <source>&amp;Style</source>
        <translation>&amp;Stil</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="175"/>
        <source>Co&amp;mments</source>
        <translation>Ko&amp;mmentare</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="236"/>
        <source>Select a row first</source>
        <translation>Bitte zuerst eine Zeile auswählen</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="236"/>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="417"/>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="422"/>
        <source>MIDI Files (*.mid)</source>
        <translation>MIDI-Dateien (*.mid)</translation>
    </message>
    <message>
        <location filename="../Add.cpp" line="422"/>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>CDirTreeCtrl</name>
    <message>
        <location filename="../../searchui/DirTreeCtrl.cpp" line="29"/>
        <source>Nothing is selected</source>
        <translation>Nichts ausgewählt</translation>
    </message>
    <message>
        <location filename="../../searchui/DirTreeCtrl.cpp" line="30"/>
        <source>Searching the entire drive could take a long time.
The Status Bar Cancel Button will be inactive until search is completed.
Recommended: Break up the search by selecting groups of directories.
Do you wish to continue this operation?</source>
        <translation>Das ganze Laufwerk zu durchsuchen kann lange dauern.
Die Schaltfläche Abbrechen in der Statusleiste bleibt bis zum Ende der Suche inaktiv.
Empfohlen: Die Suche aufteilen und Gruppen von Ordnern auswählen.
Möchten Sie fortfahren?</translation>
    </message>
</context>
<context>
    <name>CGetDirDlg</name>
    <message>
        <location filename="../../searchui/GetDirDlg.cpp" line="25"/>
        <source>Search Directory</source>
        <translation>Ordner durchsuchen</translation>
    </message>
    <message>
        <location filename="../../searchui/GetDirDlg.cpp" line="29"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../../searchui/GetDirDlg.cpp" line="32"/>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <location filename="../../searchui/GetDirDlg.cpp" line="43"/>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
</context>
<context>
    <name>CMIDIApp</name>
    <message>
        <location filename="../MIDIApp.cpp" line="115"/>
        <source>The catalogue (data source %1) cannot be opened: %2
Check the data source in your odbc.ini.</source>
        <translation>Der Katalog (Datenquelle %1) kann nicht geöffnet werden: %2
Prüfen Sie die Datenquelle in Ihrer odbc.ini.</translation>
    </message>
    <message>
        <location filename="../MIDIApp.cpp" line="176"/>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <location filename="../MIDIApp.cpp" line="178"/>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <location filename="../MIDIApp.cpp" line="180"/>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
</context>
<context>
    <name>CMIDIView</name>
    <message>
        <location filename="../MIDIView.cpp" line="262"/>
        <source>%1.
Tunes cannot be added, changed, deleted or imported. Ask whoever keeps the catalogue for write access, or work on a copy of your own.</source>
        <translation>%1.
Stücke können nicht hinzugefügt, geändert, gelöscht oder importiert werden. Bitten Sie, wer den Katalog pflegt, um Schreibrechte, oder arbeiten Sie mit einer eigenen Kopie.</translation>
    </message>
    <message>
        <location filename="../MIDIView.cpp" line="371"/>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <location filename="../MIDIView.cpp" line="379"/>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <location filename="../MIDIView.cpp" line="121"/>
        <source>Filter: title, file, comments, composer</source>
        <translation>Filter: Titel, Datei, Kommentare, Komponist</translation>
    </message>
    <message>
        <location filename="../MIDIView.cpp" line="122"/>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <location filename="../MIDIView.cpp" line="391"/>
        <location filename="../MIDIViewPlay.cpp" line="36"/>
        <source>Select a row first</source>
        <translation>Bitte zuerst eine Zeile auswählen</translation>
    </message>
    <message>
        <location filename="../MIDIView.cpp" line="387"/>
        <location filename="../MIDIView.cpp" line="391"/>
        <location filename="../MIDIView.cpp" line="396"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location filename="../MIDIView.cpp" line="395"/>
        <source>Confirm Record Delete!
This doesn&apos;t delete the file.</source>
        <translation>Datensatz wirklich löschen?
Die Datei selbst wird nicht gelöscht.</translation>
    </message>
    <message>
        <location filename="../MIDIViewSearch.cpp" line="62"/>
        <source>No Matching Tunes</source>
        <translation>Keine passenden Stücke</translation>
    </message>
    <message>
        <location filename="../MIDIViewSearch.cpp" line="62"/>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <location filename="../MIDIViewImport.cpp" line="77"/>
        <location filename="../MIDIViewImport.cpp" line="85"/>
        <location filename="../MIDIViewImport.cpp" line="126"/>
        <location filename="../MIDIViewImport.cpp" line="132"/>
        <source>Import Folders</source>
        <translation>Ordner importieren</translation>
    </message>
    <message>
        <location filename="../MIDIViewImport.cpp" line="85"/>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <location filename="../MIDIViewImport.cpp" line="129"/>
        <source>The import stopped: 1 tune was added before the error.</source>
        <translation>Der Import wurde abgebrochen: 1 Stück wurde vor dem Fehler hinzugefügt.</translation>
    </message>
    <message>
        <location filename="../MIDIViewImport.cpp" line="130"/>
        <source>The import stopped: %1 tunes were added before the error.</source>
        <translation>Der Import wurde abgebrochen: %1 Stücke wurden vor dem Fehler hinzugefügt.</translation>
    </message>
    <message>
        <location filename="../MIDIViewPlay.cpp" line="36"/>
        <location filename="../MIDIViewPlay.cpp" line="57"/>
        <location filename="../MIDIViewPlay.cpp" line="69"/>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <location filename="../MIDIViewPlay.cpp" line="57"/>
        <source>This tune is no longer in the catalogue.</source>
        <translation>Dieses Stück ist nicht mehr im Katalog.</translation>
    </message>
    <message>
        <location filename="../MIDIViewPlay.cpp" line="66"/>
        <source>The tune &quot;%1&quot; has no file name.
Enter its file with Record &gt; Edit.</source>
        <translation>Das Stück „%1“ hat keinen Dateinamen.
Geben Sie seine Datei mit Datensatz &gt; Bearbeiten an.</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <location filename="../MainFrm.cpp" line="37"/>
        <source>Read-only catalogue</source>
        <translation>Katalog schreibgeschützt</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="45"/>
        <source>MIDI (read-only)</source>
        <translation>MIDI (schreibgeschützt)</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="53"/>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="139"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="145"/>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="149"/>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="150"/>
        <source>&amp;Resize Columns</source>
        <translation>Spalten&amp;breiten angleichen</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="153"/>
        <source>&amp;Record</source>
        <translation>Da&amp;tensatz</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="154"/>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="155"/>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="156"/>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="157"/>
        <source>&amp;Import Folders...</source>
        <translation>Ordner &amp;importieren...</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="159"/>
        <source>&amp;Play</source>
        <translation>&amp;Abspielen</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="162"/>
        <source>&amp;Stop</source>
        <translation>&amp;Stopp</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="167"/>
        <source>&amp;Search</source>
        <translation>&amp;Suche</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="168"/>
        <source>&amp;MelodyDatabase</source>
        <translation>Melodie in &amp;Datenbank</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="170"/>
        <source>Melody&amp;Directory</source>
        <translation>Melodie in &amp;Ordnern</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="175"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="176"/>
        <source>&amp;About MIDI...</source>
        <translation>Ü&amp;ber MIDI...</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="184"/>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="185"/>
        <source>Use Search &amp;Cache</source>
        <translation>Such&amp;cache verwenden</translation>
    </message>
    <message>
        <location filename="../MainFrm.cpp" line="191"/>
        <source>Choose &amp;SoundFont...</source>
        <translation>&amp;SoundFont wählen...</translation>
    </message>
</context>
<context>
    <name>CMelodySearchResultDirDlg</name>
    <message>
        <location filename="../../searchui/MelodySearchResultDirDlg.cpp" line="38"/>
        <source>Melody Search Results Directory</source>
        <translation>Ergebnisse der Melodiesuche in Ordnern</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDirDlg.cpp" line="42"/>
        <source>Matching files</source>
        <translation>Gefundene Dateien</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDirDlg.cpp" line="48"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDirDlg.cpp" line="80"/>
        <source>MIDI File Path</source>
        <translation>Pfad der MIDI-Datei</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDirDlg.cpp" line="91"/>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDirDlg.cpp" line="93"/>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDirDlg.cpp" line="170"/>
        <source>Select a row first</source>
        <translation>Bitte zuerst eine Zeile auswählen</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDirDlg.cpp" line="170"/>
        <source>No Input</source>
        <translation>Keine Auswahl</translation>
    </message>
</context>
<context>
    <name>CMelodySearchResultDlg</name>
    <message>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="92"/>
        <source>Melody Search Results Database</source>
        <translation>Ergebnisse der Melodiesuche in der Datenbank</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="96"/>
        <source>Matching tunes</source>
        <translation>Gefundene Stücke</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="101"/>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="318"/>
        <source>File Path</source>
        <translation>Dateipfad</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="104"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="139"/>
        <source>TuneTitle</source>
        <translation>Titel</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="139"/>
        <source>FileName</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="244"/>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="246"/>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="266"/>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="299"/>
        <source>Select a row first</source>
        <translation>Bitte zuerst eine Zeile auswählen</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="266"/>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="299"/>
        <source>No Input</source>
        <translation>Keine Auswahl</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="276"/>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="316"/>
        <source>No Path Information</source>
        <translation>Keine Pfadangabe</translation>
    </message>
    <message>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="276"/>
        <location filename="../../searchui/MelodySearchResultDlg.cpp" line="316"/>
        <source>Data</source>
        <translation>Daten</translation>
    </message>
</context>
<context>
    <name>CNoteEntry</name>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="532"/>
        <source>Enter a Melody</source>
        <translation>Bitte eine Melodie eingeben</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="532"/>
        <source>No Input</source>
        <translation>Keine Eingabe</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="533"/>
        <source>Only Two Characters Allowed</source>
        <translation>Nur zwei Zeichen erlaubt</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="533"/>
        <source>Invalid Note</source>
        <translation>Ungültige Note</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="534"/>
        <source>Input Error</source>
        <translation>Eingabefehler</translation>
    </message>
</context>
<context>
    <name>CNoteKeyboard</name>
    <message>
        <location filename="../../searchui/NoteKeyboard.cpp" line="27"/>
        <source>Click the notes of the melody; Backspace takes the last one back</source>
        <translation>Die Noten der Melodie anklicken; die Rücktaste nimmt die letzte zurück</translation>
    </message>
</context>
<context>
    <name>CSingDlg</name>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="28"/>
        <source>Press Record and sing, hum or whistle the tune (at most 20 seconds), or open a recording.</source>
        <translation>Aufnehmen drücken und die Melodie singen, summen oder pfeifen (höchstens 20 Sekunden) oder eine Aufnahme öffnen.</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="34"/>
        <source>Open Audio File</source>
        <translation>Audiodatei öffnen</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="35"/>
        <source>Recordings (*.wav *.flac *.ogg *.oga *.aiff *.aif);;All files (*)</source>
        <translation>Aufnahmen (*.wav *.flac *.ogg *.oga *.aiff *.aif);;Alle Dateien (*)</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="117"/>
        <location filename="../../searchui/SingDlg.cpp" line="196"/>
        <location filename="../../searchui/SingDlg.cpp" line="217"/>
        <location filename="../../searchui/SingDlg.cpp" line="287"/>
        <source>Sing or Hum</source>
        <translation>Singen oder Summen</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="130"/>
        <location filename="../../searchui/SingDlg.cpp" line="271"/>
        <source>&amp;Record</source>
        <translation>&amp;Aufnehmen</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="132"/>
        <source>&amp;Try again</source>
        <translation>&amp;Noch einmal</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="134"/>
        <source>&amp;Open Audio File...</source>
        <translation>Audiodatei ö&amp;ffnen...</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="136"/>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="138"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="193"/>
        <source>No sound input was found: connect a microphone (or check the desktop&apos;s sound settings), or open a recording with Open Audio File...</source>
        <translation>Es wurde kein Toneingang gefunden: Schließen Sie ein Mikrofon an (oder prüfen Sie die Toneinstellungen des Desktops) oder öffnen Sie eine Aufnahme mit Audiodatei öffnen...</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="216"/>
        <source>The sound input could not be opened: it may be in use by another program.</source>
        <translation>Der Toneingang konnte nicht geöffnet werden: Vielleicht benutzt ihn ein anderes Programm.</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="223"/>
        <source>Sto&amp;p</source>
        <translation>Sto&amp;pp</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="225"/>
        <source>Recording... press Stop at the end of the tune.</source>
        <translation>Aufnahme läuft... am Ende der Melodie Stopp drücken.</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="304"/>
        <source>No tune was heard: sing or hum a little louder, one note after another, and try again.</source>
        <translation>Es war keine Melodie zu hören: Etwas lauter singen oder summen, eine Note nach der anderen, und noch einmal versuchen.</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="306"/>
        <source>Too few notes were heard to search with: try again with a longer piece of the tune.</source>
        <translation>Für die Suche waren zu wenige Noten zu hören: Mit einem längeren Stück der Melodie noch einmal versuchen.</translation>
    </message>
    <message>
        <location filename="../../searchui/SingDlg.cpp" line="314"/>
        <source>Heard %1 notes: %2</source>
        <translation>%1 Noten gehört: %2</translation>
    </message>
</context>
<context>
    <name>CStatusControl</name>
    <message>
        <location filename="../../searchui/StatusControl.cpp" line="72"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>CTunePlayer</name>
    <message>
        <location filename="../../searchui/TunePlayer.cpp" line="66"/>
        <source>Stopped</source>
        <translation>Gestoppt</translation>
    </message>
    <message>
        <location filename="../../searchui/TunePlayer.cpp" line="108"/>
        <source>Starting: </source>
        <translation>Startet: </translation>
    </message>
    <message>
        <location filename="../../searchui/TunePlayer.cpp" line="110"/>
        <source>Playing: </source>
        <translation>Spielt: </translation>
    </message>
    <message>
        <location filename="../../searchui/TunePlayer.cpp" line="113"/>
        <source>Playing: %1  %2 / %3</source>
        <translation>Spielt: %1  %2 / %3</translation>
    </message>
    <message>
        <location filename="../../searchui/TunePlayer.cpp" line="136"/>
        <source>Ended</source>
        <translation>Beendet</translation>
    </message>
    <message>
        <location filename="../../searchui/TunePlayer.cpp" line="149"/>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
</context>
<context>
    <name>HitPlayback</name>
    <message>
        <location filename="../../searchui/HitPlayback.cpp" line="45"/>
        <source>%1
has changed since the search: the melody is no longer in it.
Search again to find where it is now.</source>
        <translation>%1
hat sich seit der Suche geändert: Die Melodie ist nicht mehr darin.
Suchen Sie erneut, um sie wiederzufinden.</translation>
    </message>
    <message>
        <location filename="../../searchui/HitPlayback.cpp" line="49"/>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
</context>
<context>
    <name>OptionsSoundFont</name>
    <message>
        <location filename="../OptionsSoundFont.cpp" line="24"/>
        <location filename="../OptionsSoundFont.cpp" line="37"/>
        <source>Choose SoundFont</source>
        <translation>SoundFont wählen</translation>
    </message>
    <message>
        <location filename="../OptionsSoundFont.cpp" line="28"/>
        <source>SoundFont files (*.sf2 *.sf3)</source>
        <translation>SoundFont-Dateien (*.sf2 *.sf3)</translation>
    </message>
    <message>
        <location filename="../OptionsSoundFont.cpp" line="29"/>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>PositionColumn</name>
    <message>
        <location filename="../../searchui/PositionColumn.cpp" line="18"/>
        <source>…</source>
        <translation>…</translation>
    </message>
</context>
<context>
    <name>ResultList</name>
    <message>
        <location filename="../../searchui/ResultList.cpp" line="124"/>
        <source>No Results Found</source>
        <translation>Keine Ergebnisse gefunden</translation>
    </message>
    <message>
        <location filename="../../searchui/ResultList.cpp" line="125"/>
        <source>Melody Results</source>
        <translation>Melodiesuche</translation>
    </message>
    <message>
        <location filename="../../searchui/ResultList.cpp" line="133"/>
        <source>Wrong Notes</source>
        <translation>Falsche Noten</translation>
    </message>
    <message>
        <location filename="../../searchui/ResultList.cpp" line="150"/>
        <source>Position</source>
        <translation>Position</translation>
    </message>
</context>
<context>
    <name>UserStringDlg</name>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="85"/>
        <location filename="../../searchui/UserStringDlg.cpp" line="203"/>
        <source>Search Melody</source>
        <translation>Melodie suchen</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="94"/>
        <source>&amp;Enter the Melody Notes to Search </source>
        <translation>Zu suchende &amp;Melodienoten eingeben </translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="106"/>
        <source>&amp;Try in every key signature</source>
        <translation>In &amp;jeder Tonart versuchen</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="110"/>
        <source>&amp;Ignore harmony notes</source>
        <translation>&amp;Begleitnoten ignorieren</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="117"/>
        <source>&amp;Wrong notes allowed</source>
        <translation>&amp;Falsche Noten erlaubt</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="137"/>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="140"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="145"/>
        <source>Sin&amp;g or Hum...</source>
        <translation>Sin&amp;gen oder Summen...</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="171"/>
        <source>Keyboard</source>
        <translation>Klaviatur</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="202"/>
        <source>The keyboard&apos;s notes cannot be heard: %1
The keys still enter their notes.</source>
        <translation>Die Noten der Klaviatur sind nicht zu hören: %1
Die Tasten geben ihre Noten trotzdem ein.</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="211"/>
        <source>Note %1</source>
        <translation>Note %1</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="150"/>
        <source>C&amp;ontour</source>
        <translation>K&amp;ontur</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="157"/>
        <source>How each note goes from the one before: U up, D down, R the same</source>
        <translation>Wie jede Note von der vorigen aus geht: U hinauf, D hinab, R gleich</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="158"/>
        <location filename="../../searchui/UserStringDlg.cpp" line="310"/>
        <source>Contour</source>
        <translation>Kontur</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="164"/>
        <source>Search Contour</source>
        <translation>Kontur suchen</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="179"/>
        <source>MIDI &amp;Keyboard...</source>
        <translation>MIDI-&amp;Klaviatur...</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="361"/>
        <source>The MIDI keyboard cannot be used: %1</source>
        <translation>Die MIDI-Klaviatur ist nicht zu benutzen: %1</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="362"/>
        <location filename="../../searchui/UserStringDlg.cpp" line="383"/>
        <source>MIDI Keyboard</source>
        <translation>MIDI-Klaviatur</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="369"/>
        <source>MIDI keyboard: %1</source>
        <translation>MIDI-Klaviatur: %1</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="370"/>
        <source>No MIDI keyboard</source>
        <translation>Keine MIDI-Klaviatur</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="380"/>
        <source>No MIDI keyboard was found: plug one in (or start the program that plays into the ALSA sequencer or JACK) and try again. The keys on screen work without one.</source>
        <translation>Es wurde keine MIDI-Klaviatur gefunden: Schließen Sie eine an (oder starten Sie das Programm, das in den ALSA-Sequencer oder JACK spielt) und versuchen Sie es noch einmal. Die Tasten auf dem Bildschirm gehen auch ohne.</translation>
    </message>
    <message>
        <location filename="../../searchui/UserStringDlg.cpp" line="396"/>
        <source>None</source>
        <translation>Keine</translation>
    </message>
</context>
</TS>
